#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyDecoder.h"

namespace {

using Keys = std::vector<KeyCode>;

// Every key the bytes give while no time passes.
Keys decodeAll(KeyDecoder& decoder, int silentMs) {
  Keys keys;
  while (std::optional<KeyCode> key = decoder.next(silentMs)) keys.push_back(*key);
  return keys;
}

// The bytes with control and high bytes written out, to name a failing row.
std::string visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x ", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Case {
  std::string_view bytes;
  Keys want;
};

using namespace std::string_view_literals;

// clang-format off
const Case kCompleteCases[] = {
    // Ordinary keys and control characters.
    {"\r", {13}}, {"\x7f", {8}}, {"\b", {8}}, {"\t", {9}}, {"a", {'a'}}, {"A", {'A'}}, {" ", {32}},
    {"~", {126}}, {"\n", {10}}, {"\x01", {1}}, {"\0"sv, {}},
    // xterm, normal and application cursor keys.
    {"\x1b[A", {kKeyUp}}, {"\x1b[B", {kKeyDown}}, {"\x1b[C", {kKeyRight}}, {"\x1b[D", {kKeyLeft}},
    {"\x1b[H", {kKeyHome}}, {"\x1b[F", {kKeyEnd}}, {"\x1bOA", {kKeyUp}}, {"\x1bOB", {kKeyDown}},
    {"\x1bOC", {kKeyRight}}, {"\x1bOD", {kKeyLeft}}, {"\x1bOH", {kKeyHome}}, {"\x1bOF", {kKeyEnd}},
    // VT220 and Linux console editing keys.
    {"\x1b[1~", {kKeyHome}}, {"\x1b[2~", {kKeyInsert}}, {"\x1b[3~", {kKeyDelete}}, {"\x1b[4~", {kKeyEnd}},
    {"\x1b[5~", {kKeyPgUp}}, {"\x1b[6~", {kKeyPgDn}},
    // rxvt: Home and End, its modifier endings, Shift and Ctrl arrows.
    {"\x1b[7~", {kKeyHome}}, {"\x1b[8~", {kKeyEnd}}, {"\x1b[2^", {kKeyInsert}}, {"\x1b[3$", {kKeyDelete}},
    {"\x1b[5@", {kKeyPgUp}}, {"\x1b[a", {kKeyUp}}, {"\x1bOd", {kKeyLeft}},
    // Modifiers and the Alt prefix leave the key as it is.
    {"\x1b[1;5A", {kKeyUp}}, {"\x1b[1;2D", {kKeyLeft}}, {"\x1b[1;3H", {kKeyHome}}, {"\x1b[3;5~", {kKeyDelete}},
    {"\x1b[6;2~", {kKeyPgDn}}, {"\x1bO5C", {kKeyRight}}, {"\x1b\x1b[A", {kKeyUp}}, {"\x1b\x1bOB", {kKeyDown}},
    // Function keys F1 to F10 from each family.
    {"\x1bOP", {kKeyF1}}, {"\x1bOQ", {0x3C00}}, {"\x1bOR", {0x3D00}}, {"\x1bOS", {0x3E00}},
    {"\x1b[11~", {kKeyF1}}, {"\x1b[15~", {0x3F00}}, {"\x1b[17~", {0x4000}}, {"\x1b[20;5~", {0x4300}},
    {"\x1b[21~", {kKeyF10}}, {"\x1b[1;2P", {kKeyF1}}, {"\x1b[[A", {kKeyF1}}, {"\x1b[[E", {0x3F00}},
    // The keypad in application mode.
    {"\x1bOM", {13}}, {"\x1bOp", {'0'}}, {"\x1bOy", {'9'}}, {"\x1bOn", {'.'}}, {"\x1bOm", {'-'}},
    // Unknown sequences go whole, and only they.
    {"\x1b[23~", {}}, {"\x1b[24~a", {'a'}}, {"\x1b[Z", {}}, {"\x1b[<0;10;5M", {}}, {"\x1b[200~x", {'x'}},
    {"\x1b[99999999999~x", {'x'}}, {"\x1bx", {}}, {"\x1b[I", {}}, {"\x1b[[Z", {}},
    // A sequence broken off by another key keeps that key.
    {"\x1b[1\rz", {13, 'z'}}, {"\x1b\x1bx", {kKeyEsc}},
    // UTF-8 to code page 437, or nothing.
    {"\xc3\xa9", {0x82}}, {"\xc3\x84", {0x8E}}, {"\xc3\xbc", {0x81}}, {"\xc3\x9f", {0xE1}}, {"\xc2\xbd", {0xAB}},
    {"\xe2\x94\x82", {0xB3}}, {"\xe2\x82\xac", {}}, {"\xe2\x98\xba", {}}, {"\xf0\x9f\x98\x80", {}},
    {"\xff", {}}, {"\x80", {}}, {"\xc3" "A", {'A'}},
    // Runs of keys.
    {"ab\x1b[Ac", {'a', 'b', kKeyUp, 'c'}}, {"\x1b[A\x1b[6~\r", {kKeyUp, kKeyPgDn, 13}},
    // Mouse reports: X10 (three bytes of any value after "ESC [ M", even
    // ones that look like keys or high bytes) and SGR (press "M", release "m").
    {"\x1b[M !!", {}}, {"\x1b[Mabcd", {'d'}}, {"\x1b[M\x1b[A", {}}, {"\x1b[M\xc3\xa9\xff\r", {13}},
    {"\x1b[M\0\0\0x"sv, {'x'}}, {"\x1b[<35;120;40m", {}}, {"\x1b[<64;1;1Mq", {'q'}},
    {"\x1b[1;10;5M", {}},
    // Bracketed paste: the markers go, the pasted text is typed text.
    {"\x1b[200~hi\x1b[201~", {'h', 'i'}}, {"\x1b[201~\r", {13}},
    // Control strings up to ST, or BEL for an OSC; then the keys go on.
    {"\x1bP1$r0m\x1b\\x", {'x'}}, {"\x1bP\x1b\\", {}}, {"\x1bPab\ac\x1b\\x", {'x'}},
    {"\x1b]11;rgb:0000/0000/0000\ax", {'x'}}, {"\x1b]0;title\x1b\\y", {'y'}},
    {"\x1b]0;\xc3\xa9t\x1b[A", {kKeyUp}},
    {"\x1b_Gi=1;OK\x1b\\z", {'z'}}, {"\x1b^private\x1b\\a", {'a'}}, {"\x1bXsos\ab\x1b\\c", {'c'}},
    {"\x1b\x1b]0;t\a", {kKeyEsc}},
};
// clang-format on

TEST(KeyDecoderTest, CompleteBytesGiveTheirKeysAtOnce) {
  for (const Case& c : kCompleteCases) {
    SCOPED_TRACE(visible(c.bytes));
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_EQ(decodeAll(decoder, 0), c.want);
    EXPECT_FALSE(decoder.hasPending());
  }
}

struct TimedCase {
  std::string_view bytes;
  int silentMs;
  Keys want;
  bool pendingAfter;
};

// clang-format off
const TimedCase kTimedCases[] = {
    {"\x1b", 49, {}, true},
    {"\x1b", 50, {kKeyEsc}, false},
    {"\x1b\x1b", 50, {kKeyEsc, kKeyEsc}, false},
    {"a\x1b", 0, {'a'}, true},
    {"\x1b[", 50, {}, false},       // cut off: dropped, not Esc and "["
    {"\x1b[1;5", 49, {}, true},
    {"\x1bO", 50, {}, false},
    {"\xc3", 0, {}, true},
    {"\xc3", 50, {}, false},
    {"\x1b[M", 50, {}, false},       // a cut-off mouse report
    {"\x1b[Ma", 49, {}, true},
    {"\x1b]0;abc", 49, {}, true},    // a control string not yet ended
    {"\x1b]0;abc", 50, {}, false},   // given up
    {"\x1bP", 50, {}, false},
    {"\x1b]0;abc\x1b", 49, {}, true},
};
// clang-format on

TEST(KeyDecoderTest, SilenceSettlesALoneEscAndDropsCutOffSequences) {
  for (const TimedCase& c : kTimedCases) {
    SCOPED_TRACE(visible(c.bytes) + " after " + std::to_string(c.silentMs) + " ms");
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_EQ(decodeAll(decoder, c.silentMs), c.want);
    EXPECT_EQ(decoder.hasPending(), c.pendingAfter);
  }
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decodeAll(decoder, 30), Keys{});
  decoder.feed("[");
  EXPECT_EQ(decodeAll(decoder, 30), Keys{});
  decoder.feed("5~\xc3");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{kKeyPgUp});
  decoder.feed("\xa9");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{0x82});
}

TEST(KeyDecoderTest, ControlStringSplitAcrossReadsIsDroppedWhole) {
  // Split inside its terminator: the ESC waits for the byte after it.
  KeyDecoder decoder;
  decoder.feed("\x1b]0;ab");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{});
  decoder.feed("cd\x1b");
  EXPECT_EQ(decodeAll(decoder, 30), Keys{});
  decoder.feed("\\q");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{'q'});
  EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoderTest, LongControlStringIsDroppedAsItComes) {
  // A clipboard reply can be megabytes long: nothing of it becomes a key.
  KeyDecoder decoder;
  decoder.feed("\x1b]52;c;");
  for (int piece = 0; piece < 1000; ++piece) {
    decoder.feed(std::string(1000, 'A'));
    ASSERT_EQ(decodeAll(decoder, 0), Keys{}) << "piece " << piece;
  }
  decoder.feed("\ak");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{'k'});
}

TEST(KeyDecoderTest, KeysAfterAnAbandonedControlStringCount) {
  KeyDecoder decoder;
  decoder.feed("\x1bPno end");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{});
  EXPECT_TRUE(decoder.hasPending());  // the keyboard must look again after the silence
  EXPECT_EQ(decodeAll(decoder, KeyDecoder::kLoneEscMs), Keys{});
  decoder.feed("x");
  EXPECT_EQ(decodeAll(decoder, 0), Keys{'x'});
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedAndDecodingGoesOn) {
  KeyDecoder decoder;
  decoder.feed("\x1b[" + std::string(KeyDecoder::kMaxSequence, ';'));
  EXPECT_EQ(decodeAll(decoder, 0), Keys{});
  decoder.feed("1;2Ax\x1b[B");  // the rest of the long one, then two keys
  EXPECT_EQ(decodeAll(decoder, 0), (Keys{'x', kKeyDown}));
  EXPECT_FALSE(decoder.hasPending());
}

}  // namespace
