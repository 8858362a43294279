// Zones: which texts name a zone this machine knows, the zone in effect, and
// the zone file's form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/TimeZone.h"

namespace {

TEST(TimeZoneTest, KnownZones) {
  struct Case {
    const char* zone;
    bool known;
  };
  const Case kCases[] = {
      {"Europe/Berlin", true},
      {"Etc/UTC", true},
      {"UTC0", true},
      {"EST5EDT", true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", true},
      {"<+0330>-3:30", true},
      {"", false},
      {"Mars/Olympus", false},
      {"UTC", true},   // a zone file of that name
      {"XY5", false},  // a rule needs a name of three letters or more
      {"../../etc/passwd", false},
      {"/etc/localtime", false},
      {"Europe", false},  // a directory of zones, not a zone
  };
  for (const Case& c : kCases) EXPECT_EQ(isKnownTimeZone(c.zone), c.known) << "'" << c.zone << "'";
}

TEST(TimeZoneTest, TheZoneInEffectComesFromTz) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  setenv("TZ", ":Asia/Tokyo", 1);
  EXPECT_EQ(currentTimeZone(), "Asia/Tokyo");
  unsetenv("TZ");
  // Without TZ, the system's zone: some zone this machine knows.
  EXPECT_TRUE(isKnownTimeZone(currentTimeZone())) << currentTimeZone();
  if (saved) setenv("TZ", before.c_str(), 1);
}

TEST(TimeZoneTest, TheZoneFileIsWrittenAndReadBack) {
  char pattern[] = "/tmp/quennet-zone-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/TIMEZONE";
  EXPECT_EQ(readTimeZoneFile(file), "");
  ASSERT_TRUE(writeTimeZoneFile(file, "Europe/Berlin"));
  EXPECT_EQ(readTimeZoneFile(file), "Europe/Berlin");
  std::ofstream(file) << "# comment\n\n\t Asia/Tokyo \r\nignored\n";
  EXPECT_EQ(readTimeZoneFile(file), "Asia/Tokyo");
  std::ofstream(file) << "# only a comment\n";
  EXPECT_EQ(readTimeZoneFile(file), "");
  unlink(file.c_str());
  rmdir(pattern);
}

}  // namespace
