#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "platform/HostPath.h"

TEST(Cp437Test, EveryHighByteRoundTripsThroughUnicode) {
  for (int c = 0x80; c <= 0xFF; ++c) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(c))), c) << "byte " << c;
  }
  EXPECT_EQ(cp437ToUnicode(201), U'\u2554');  // box corner
  EXPECT_EQ(cp437ToUnicode(176), U'\u2591');  // light shade
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);   // the euro sign has no byte
}

TEST(Cp437Test, AsciiLookAlikes) {
  EXPECT_EQ(cp437ToAscii(201), '+');
  EXPECT_EQ(cp437ToAscii(205), '=');
  EXPECT_EQ(cp437ToAscii(186), '|');
  EXPECT_EQ(cp437ToAscii(196), '-');
  EXPECT_EQ(cp437ToAscii(176), '#');
  EXPECT_EQ(cp437ToAscii(0x81), 'u');
  EXPECT_EQ(cp437ToAscii('A'), 'A');
}

TEST(Cp437Test, FileNamesBecomeCodePage437) {
  struct Case {
    std::string host;
    std::string want;
  };
  const Case cases[] = {
      {"README.TXT", "README.TXT"},
      {"\xC3\xBC"
       "ber.txt",
       "\x81"
       "ber.txt"},                    // u umlaut
      {"\xE2\x82\xAC.txt", "_.txt"},  // euro: no byte
      {"a\xFF"
       "b",
       "a_b"},                    // invalid byte
      {"tab\tname", "tab_name"},  // control character
      {"cut\xC3", "cut_"},        // sequence cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(fileNameToCp437(c.host), c.want) << c.host;
}

// A name of printable ASCII alone is taken as it is; each such character
// must come out the same when the name also holds others (decoded one by
// one), and DEL and the control characters never pass as they are.
TEST(Cp437Test, PrintableAsciiNamesAsTheyAreAndAsDecoded) {
  for (int c = 0; c < 0x80; ++c) {
    const std::string alone(1, static_cast<char>(c));
    const bool printable = c >= 0x20 && c < 0x7F;
    EXPECT_EQ(fileNameToCp437(alone), printable ? alone : "_") << c;
    EXPECT_EQ(fileNameToCp437(alone + "\xC3\xBC"), (printable ? alone : "_") + "\x81") << c;
  }
}

// `host` converted into room that a scan reuses from name to name, and
// whether the conversion says the name is `host`'s own bytes; from a string
// and from a view of it alike.
std::string convertedInPlace(const std::string& host, bool& asItIs) {
  static std::string room = "a longer name left in the room by the name before";
  static std::string viewRoom = room;
  asItIs = fileNameToCp437(host, room);
  EXPECT_EQ(fileNameToCp437(std::string_view(host), viewRoom), asItIs) << host;
  EXPECT_EQ(viewRoom, room) << host;
  return room;
}

// Names are looked at 16 or 8 bytes at a time, the last block ending with
// the name's last byte: a byte that is not printable ASCII is found wherever
// it lies in a block or in a name shorter than a block, and the printable
// ones at the edges of the range pass, said to be the name as it is only
// then.
TEST(Cp437Test, EveryPlaceOfANamePassesOnlyPrintableAscii) {
  bool asItIs = false;
  const unsigned char kFailing[] = {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
  const unsigned char kPassing[] = {0x20, 0x7E};
  for (size_t length : {1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40, 47, 48, 49, 63}) {
    for (size_t at = 0; at < length; ++at) {
      std::string name(length, 'A');
      for (unsigned char byte : kFailing) {
        name[at] = static_cast<char>(byte);
        std::string want(length, 'A');
        want[at] = '_';  // a control character, DEL or a byte that is no UTF-8 alone
        EXPECT_EQ(convertedInPlace(name, asItIs), want)
            << "byte " << int(byte) << " at " << at << " of " << length;
        EXPECT_FALSE(asItIs) << "byte " << int(byte) << " at " << at << " of " << length;
      }
      for (unsigned char byte : kPassing) {
        name[at] = static_cast<char>(byte);
        EXPECT_EQ(convertedInPlace(name, asItIs), name)
            << "byte " << int(byte) << " at " << at << " of " << length;
        EXPECT_TRUE(asItIs) << "byte " << int(byte) << " at " << at << " of " << length;
      }
    }
  }
}

TEST(HostPathTest, MapsBackslashesAndDrives) {
  setenv("QUENNET_DRIVE_E", "/media/cd", 1);
  unsetenv("QUENNET_DRIVE_Q");
  EXPECT_EQ(hostPath("CTL\\_MDC.DBF").value(), "CTL/_MDC.DBF");
  EXPECT_EQ(hostPath("E:\\DOCS\\").value(), "/media/cd/DOCS/");
  EXPECT_EQ(hostPath("e:\\*.*").value(), "/media/cd/*.*");
  EXPECT_FALSE(hostPath("Q:\\").has_value());
  EXPECT_FALSE(hostPath("1:\\").has_value());
  EXPECT_FALSE(hostPath(";:\\").has_value());
}

// The drives come from the lookup given, never from the process environment.
TEST(HostPathTest, MapsDrivesThroughTheGivenLookup) {
  std::vector<std::string> asked;
  EnvironmentLookup environment = [&asked](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "QUENNET_DRIVE_F") return std::string("/srv/f");
    if (name == "QUENNET_DRIVE_G") return std::string();
    return std::nullopt;
  };
  EXPECT_EQ(hostPath("f:DOCS\\A.TXT", environment).value(), "/srv/f/DOCS/A.TXT");
  EXPECT_EQ(hostPath("F:\\", environment).value(), "/srv/f/");
  EXPECT_FALSE(hostPath("G:\\", environment).has_value());  // empty: no directory
  EXPECT_FALSE(hostPath("H:\\", environment).has_value());
  EXPECT_EQ(asked, (std::vector<std::string>{"QUENNET_DRIVE_F", "QUENNET_DRIVE_F", "QUENNET_DRIVE_G",
                                             "QUENNET_DRIVE_H"}));
}
