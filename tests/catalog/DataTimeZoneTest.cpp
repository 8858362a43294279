// A disc's identity and its catalogue's dates do not depend on the time zone
// of the environment a check runs in: the data directory keeps its own zone
// in CTL/TIMEZONE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "platform/TimeZone.h"

namespace {

// Puts the process's zone back as the test found it.
class ZoneOfTheEnvironment {
 public:
  explicit ZoneOfTheEnvironment(const std::string& zone) {
    const char* saved = std::getenv("TZ");
    saved_ = saved ? saved : "";
    useTimeZone(zone);
  }
  ~ZoneOfTheEnvironment() { useTimeZone(saved_); }

 private:
  std::string saved_;
};

std::vector<std::string> discRecords() { return tableRows("CTL\\_CDNDX.DBF", {"NDXFILE"}, {"ROOTDIR"}); }

class DataTimeZoneTest : public ::testing::Test {
 protected:
  // The data directory is made, and the disc written, in New York.
  DataTimeZoneTest() : zone_("America/New_York"), fixture_(onePlainDrive('E')) {
    const fs::path disc = fixture_.discInDrive('E');
    writeFile(disc / "README.TXT", "r");
    // Half past midnight in New York: another day and hour in most zones.
    setLocalTime(disc / "README.TXT", 1994, 3, 15, 0, 30, 0);
  }

  ZoneOfTheEnvironment zone_;
  CheckFixture fixture_;
};

TEST_F(DataTimeZoneTest, KorvettRecordsTheZoneInEffect) {
  EXPECT_EQ(readTimeZoneFile("CTL/TIMEZONE"), "America/New_York");
}

TEST_F(DataTimeZoneTest, ChecksInOtherZonesFindTheSameDiscAndDates) {
  ASSERT_FALSE(fixture_.runCheck().abort.has_value());
  const std::vector<std::string> registered = discRecords();
  ASSERT_EQ(registered, std::vector<std::string>{"CD000000.DBF|README.TXT103/15/9400:30:00\r\n"});
  const char* const zones[] = {"Asia/Tokyo", "UTC0", "Pacific/Kiritimati", "<-11>11", ""};
  for (const char* zone : zones) {
    SCOPED_TRACE(std::string("TZ '") + zone + "'");
    useTimeZone(zone);
    const CheckRun verified = fixture_.runCheck();
    EXPECT_EQ(verified.transcript, "\n\nChecking disk changers...\nChecking drive E: - verified.");
    // Catalogued again in that environment, the dates are those of the data directory.
    fs::remove_all("DISKINFO");
    useTimeZone(zone);
    EXPECT_FALSE(fixture_.runCheck().abort.has_value());
    EXPECT_EQ(tableRows("DISKINFO\\CD000000.DBF", {"DATE"}), std::vector<std::string>{"19940315"});
    EXPECT_EQ(discRecords(), registered);
  }
}

TEST_F(DataTimeZoneTest, ADataDirectoryWithoutAZoneTakesThatOfItsFirstCheck) {
  fs::remove("CTL/TIMEZONE");
  useTimeZone("Asia/Tokyo");
  ASSERT_FALSE(fixture_.runCheck().abort.has_value());
  EXPECT_EQ(readTimeZoneFile("CTL/TIMEZONE"), "Asia/Tokyo");
  // 00:30 in New York is 14:30 in Tokyo.
  EXPECT_EQ(discRecords(), std::vector<std::string>{"CD000000.DBF|README.TXT103/15/9414:30:00\r\n"});
  useTimeZone("America/New_York");
  EXPECT_EQ(fixture_.runCheck().transcript, "\n\nChecking disk changers...\nChecking drive E: - verified.");
}

TEST_F(DataTimeZoneTest, AZoneEditedByHandIsTakenAndAnUnknownOneRefused) {
  struct Case {
    const char* file;
    const char* lastLine;  // empty: the check runs
  };
  const Case cases[] = {
      {"Mars/Olympus\n", "Aborting: CTL\\TIMEZONE names no time zone known here: Mars/Olympus"},
      {"../../etc/passwd\n", "Aborting: CTL\\TIMEZONE names no time zone known here: ../../etc/passwd"},
      {"# edited by hand\n\n  Asia/Tokyo  \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all("DISKINFO");
    writeFile("CTL/TIMEZONE", c.file);
    const CheckRun run = fixture_.runCheck();
    const std::string last = run.transcript.substr(run.transcript.rfind('\n') + 1);
    if (*c.lastLine) {
      EXPECT_EQ(last, c.lastLine);
      EXPECT_TRUE(discRecords().empty());
    } else {
      EXPECT_FALSE(run.abort.has_value());
      EXPECT_EQ(discRecords(), std::vector<std::string>{"CD000000.DBF|README.TXT103/15/9414:30:00\r\n"});
    }
  }
}

}  // namespace
