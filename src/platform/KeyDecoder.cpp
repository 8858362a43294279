#include "platform/KeyDecoder.h"

#include <cstdint>

#include "platform/Cp437.h"

namespace {

constexpr char kEsc = '\x1b';

// What the bytes at the front of the buffer make.
struct Parse {
  // String: the introducer of a control string; its body follows.
  enum Kind { Key, Drop, Incomplete, Overlong, String } kind;
  KeyCode key;
  size_t length;  // bytes taken (Key, Drop, Overlong)
};

Parse keyOf(KeyCode key, size_t length) { return {Parse::Key, key, length}; }
Parse dropOf(size_t length) { return {Parse::Drop, 0, length}; }
Parse incomplete() { return {Parse::Incomplete, 0, 0}; }
// Dropped, and so is the rest of its parameters and its final byte.
Parse overlong(size_t length) { return {Parse::Overlong, 0, length}; }
Parse keyOrDrop(KeyCode key, size_t length) { return key ? keyOf(key, length) : dropOf(length); }

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The number of the "ESC [ n ~" family (VT220, xterm, rxvt, Linux console);
// rxvt ends the same numbers with "^" (Ctrl), "$" (Shift) or "@" (both).
KeyCode tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kKeyHome;
    case 2:
      return kKeyInsert;
    case 3:
      return kKeyDelete;
    case 4:
    case 8:
      return kKeyEnd;
    case 5:
      return kKeyPgUp;
    case 6:
      return kKeyPgDn;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return kKeyF1 + (n - 11) * 0x100;  // F1-F5
  if (n >= 17 && n <= 21) return 0x4000 + (n - 17) * 0x100;  // F6-F10
  return 0;
}

// Final letters shared by "ESC [" and "ESC O" sequences; lower-case a-d are
// rxvt's Shift (after "[") and Ctrl (after "O") arrows.
KeyCode letterKey(char c) {
  switch (c) {
    case 'A':
    case 'a':
      return kKeyUp;
    case 'B':
    case 'b':
      return kKeyDown;
    case 'C':
    case 'c':
      return kKeyRight;
    case 'D':
    case 'd':
      return kKeyLeft;
    case 'H':
      return kKeyHome;
    case 'F':
      return kKeyEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kKeyF1 + (c - 'P') * 0x100;
    default:
      return 0;
  }
}

// "ESC O" also carries the keypad in application mode: Enter and "*+,-./0-9".
KeyCode ss3Key(char c) {
  if (c == 'M') return kKeyEnter;
  if (c >= 'j' && c <= 'y') return static_cast<unsigned char>("*+,-./0123456789"[c - 'j']);
  return letterKey(c);
}

// The first parameter of a sequence, or -1 when there is none. Modifiers
// (";5") come after it and are ignored: Ctrl+Up is Up.
int firstParameter(std::string_view params) {
  int n = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n) * 10 + (c - '0');
    if (n > 9999) return -1;  // no key has such a number
  }
  return n;
}

Parse finishCsi(std::string_view params, char final, size_t length) {
  if (!params.empty() && params[0] >= '<' && params[0] <= '?')
    return dropOf(length);  // private: mouse, replies
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    return keyOrDrop(tildeKey(firstParameter(params)), length);
  }
  return keyOrDrop(letterKey(final), length);
}

// An X10 mouse report: "ESC [ M" and three bytes (button, column, row), each
// of which may be any byte at all, even one that looks like a key.
constexpr size_t kX10MouseLength = 6;

// `b` starts with "ESC [".
Parse parseCsi(std::string_view b) {
  if (b.size() < 3) return incomplete();
  if (b[2] == 'M') return b.size() < kX10MouseLength ? incomplete() : dropOf(kX10MouseLength);
  if (b[2] == '[') {  // Linux console: ESC [ [ A to ESC [ [ E are F1 to F5
    if (b.size() < 4) return incomplete();
    const char f = b[3];
    if (!isFinalByte(static_cast<unsigned char>(f))) return dropOf(3);
    return keyOrDrop(f >= 'A' && f <= 'E' ? kKeyF1 + (f - 'A') * 0x100 : 0, 4);
  }
  size_t j = 2;
  for (; j < b.size() && j < KeyDecoder::kMaxSequence; ++j) {
    const auto c = static_cast<unsigned char>(b[j]);
    if (c == '$' || isFinalByte(c)) return finishCsi(b.substr(2, j - 2), b[j], j + 1);
    if (c < 0x20 || c > 0x3F) return dropOf(j);  // broken off: the byte at j starts the next key
  }
  return j >= KeyDecoder::kMaxSequence ? overlong(j) : incomplete();
}

// `b` starts with "ESC O"; xterm may put modifiers between "O" and the letter.
Parse parseSs3(std::string_view b) {
  size_t j = 2;
  for (; j < b.size() && j < KeyDecoder::kMaxSequence; ++j) {
    const auto c = static_cast<unsigned char>(b[j]);
    if ((c >= '0' && c <= '9') || c == ';') continue;
    if (isFinalByte(c)) return keyOrDrop(ss3Key(b[j]), j + 1);
    return dropOf(j);
  }
  return j >= KeyDecoder::kMaxSequence ? overlong(j) : incomplete();
}

// The introducers of the control strings, "ESC" and one of "P" (DCS), "]"
// (OSC), "X" (SOS), "^" (PM), "_" (APC).
bool startsControlString(char c) { return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_'; }

Parse parseEscape(std::string_view b) {
  if (b.size() < 2) return incomplete();
  if (b[1] == '[') return parseCsi(b);
  if (b[1] == 'O') return parseSs3(b);
  if (startsControlString(b[1])) return {Parse::String, 0, 2};
  if (b[1] != kEsc) return dropOf(2);  // Alt + key: not a key of this program
  // ESC ESC: an Alt-modified sequence, or Esc typed twice.
  if (b.size() < 3) return incomplete();
  if (b[2] != '[' && b[2] != 'O') return keyOf(kKeyEsc, 1);
  Parse inner = parseEscape(b.substr(1));
  if (inner.kind != Parse::Incomplete) inner.length += 1;
  return inner;
}

Parse parseUtf8(std::string_view b) {
  const Utf8Char ch = decodeUtf8(b);
  if (ch.length == 0) return incomplete();
  const int byte = unicodeToCp437(ch.codePoint);
  // Below 0x80 only the graphic forms of control codes map back: not typed text.
  return byte >= 0x80 ? keyOf(byte, static_cast<size_t>(ch.length)) : dropOf(static_cast<size_t>(ch.length));
}

Parse parseFront(std::string_view b) {
  const auto c = static_cast<unsigned char>(b[0]);
  if (c == kEsc) return parseEscape(b);
  if (c >= 0x80) return parseUtf8(b);
  if (c == 0) return dropOf(1);
  if (c == 0x7F) return keyOf(kKeyBackspace, 1);
  return keyOf(c, 1);
}

// What is left when the keyboard has gone silent in the middle of something:
// a lone ESC (or the first of two) is the Esc key; anything else is dropped.
Parse settle(std::string_view b) {
  if (b[0] == kEsc && (b.size() == 1 || b[1] == kEsc)) return keyOf(kKeyEsc, 1);
  return dropOf(b.size());
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) { pending.append(bytes); }

// The tail of an overlong sequence: parameter bytes up to and with the final byte.
void KeyDecoder::skipSequenceTail() {
  size_t n = 0;
  while (n < pending.size() && static_cast<unsigned char>(pending[n]) >= 0x20 &&
         static_cast<unsigned char>(pending[n]) <= 0x3F) {
    ++n;
  }
  if (n < pending.size()) {
    if (isFinalByte(static_cast<unsigned char>(pending[n]))) ++n;
    skippingSequence = false;
  }
  pending.erase(0, n);
}

// The body of a control string up to and with its terminator: ST ("ESC \\"),
// or BEL for an OSC. The body is dropped as it comes, so a long string holds
// no memory. An ESC followed by anything else cuts the string off and starts
// what comes next; an ESC that is the last byte so far waits for its
// successor.
void KeyDecoder::skipControlString() {
  size_t n = 0;
  for (; n < pending.size(); ++n) {
    const char c = pending[n];
    if (c == '\a' && inString == StringEnd::BellOrSt) {
      ++n;
      inString = StringEnd::None;
      break;
    }
    if (c != kEsc) continue;
    if (n + 1 == pending.size()) break;
    if (pending[n + 1] == '\\') n += 2;
    inString = StringEnd::None;
    break;
  }
  pending.erase(0, n);
}

std::optional<KeyCode> KeyDecoder::next(int silentMs) {
  for (;;) {
    if (inString != StringEnd::None) {
      skipControlString();
      if (inString != StringEnd::None) {
        // A string that the keyboard left unfinished is given up after the
        // same silence as a cut-off sequence, so that later keys count again.
        if (silentMs < kLoneEscMs) return std::nullopt;
        inString = StringEnd::None;
      }
    }
    if (pending.empty()) return std::nullopt;
    if (skippingSequence) {
      skipSequenceTail();
      continue;
    }
    Parse p = parseFront(pending);
    if (p.kind == Parse::Incomplete) {
      if (silentMs < kLoneEscMs) return std::nullopt;
      p = settle(pending);
    }
    if (p.kind == Parse::String) inString = pending[1] == ']' ? StringEnd::BellOrSt : StringEnd::St;
    pending.erase(0, p.length);
    if (p.kind == Parse::Overlong) skippingSequence = true;
    if (p.kind == Parse::Key) return p.key;
  }
}
