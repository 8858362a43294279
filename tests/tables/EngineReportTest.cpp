// The error report of the engine context: its exact text, one report per
// failure, a key wait after it, and the first error sticking.
#include <gtest/gtest.h>

#include "TableTestSupport.h"

using namespace tabletest;

namespace {

TEST(EngineReportTest, TextLayout) {
  struct Case {
    int code;
    std::vector<std::string> details;
    const char* text;
  };
  const Case cases[] = {
      {-210,
       {"NOSUCH"},
       "\r\n\r\nError Number  -210\r\nUnrecognized Field Name\r\nNOSUCH\r\nPress a key ..."},
      {-70,
       {"File Name:", "CTL\\_MDC.DBF"},
       "\r\n\r\nError Number   -70\r\nReading File\r\nFile Name:\r\nCTL\\_MDC.DBF\r\nPress a key ..."},
      {-910,
       {"Skip must be made from valid record number"},
       "\r\n\r\nError Number  -910\r\nUnexpected Information\r\nSkip must be made from valid record "
       "number\r\n"
       "Press a key ..."},
      {-920, {}, "\r\n\r\nError Number  -920\r\nOut of Memory\r\nPress a key ..."},
      {-20,
       {"a", "b", "c", "d"},
       "\r\n\r\nError Number   -20\r\nCreating File\r\na\r\nb\r\nc\r\nPress a key ..."},
      {-200, {}, "\r\n\r\nError Number  -200\r\nFile is not a Data File\r\nPress a key ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Code4::reportText(c.code, c.details), c.text) << c.code;
}

TEST(EngineReportTest, FirstErrorIsShownOnceWithAKeyWaitAndSticks) {
  RecordingContext rc;
  EXPECT_EQ(rc.context.raise(-70, {"File Name:", "A.DBF"}), -1);
  EXPECT_EQ(rc.context.raise(-210, {"X"}), -1);
  EXPECT_EQ(rc.context.errorCode(), -70);
  ASSERT_EQ(rc.reporter.reports.size(), 1u);
  EXPECT_EQ(rc.reporter.keyWaits, 1);
}

}  // namespace
