// The error report of the engine context: its exact text, one report per
// failure, a key wait after it, and the first error sticking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "TableTestSupport.h"
#include "TempFolder.h"

using namespace tabletest;

namespace {

// Each expected text starts with two CRLF pairs, then "Error Number" with the code right-aligned
// in six columns ("  -210", "   -70"), the code's description, one line per detail and "Press a
// key ...". The -20 case gives four details but only a, b and c appear, so the report shows at
// most three. The -920 and -200 cases show that no details means no detail lines.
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

// Both raises return -1. The second comes while -70 is still set, so it is neither reported nor
// stored; the context keeps the first code and waits for a key once.
TEST(EngineReportTest, FirstErrorIsShownOnceWithAKeyWaitAndSticks) {
  RecordingContext rc;
  EXPECT_EQ(rc.context.raise(-70, {"File Name:", "A.DBF"}), -1);
  EXPECT_EQ(rc.context.raise(-210, {"X"}), -1);
  EXPECT_EQ(rc.context.errorCode(), -70);
  ASSERT_EQ(rc.reporter.reports.size(), 1u);
  EXPECT_EQ(rc.reporter.keyWaits, 1);
}

// What the context writes to standard output and standard error while
// raising `code` without an installed reporter.
struct DefaultReport {
  std::string output;
  std::string error;
};

// Reading in binary keeps each CRLF exactly as written, which the byte-exact comparison needs.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Descriptors 1 and 2 are pointed at two files in a temporary folder while the context raises,
// then restored. The folder outlives the reads in the return statement.
DefaultReport raiseWithoutReporter(int code, const std::vector<std::string>& details) {
  TempFolder folder("quennet-report");
  // Flushing before the redirect keeps text already buffered by stdio out of the captured files.
  std::fflush(stdout);
  std::fflush(stderr);
  // These duplicates keep the original stdout and stderr so they can be put back afterwards.
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  const int out = open(folder.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(folder.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(err, 2);
  {
    // The inner scope ends the context before the streams are restored, so anything it writes
    // while being destroyed is captured too.
    Code4 context;
    context.raise(code, details);
  }
  // Flushing before the restore sends any stdio-buffered text into the files rather than to the
  // real terminal.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  // After the restore only these four descriptors still refer to the files and the saved
  // originals. Closing them completes the files before they are read.
  for (int fd : {out, err, savedOut, savedErr}) close(fd);
  return {fileText(folder.file("out")), fileText(folder.file("err"))};
}

// With no reporter, the same text as the report minus the "Press a key ..." line goes to stderr,
// and nothing goes to stdout.
TEST(EngineReportTest, WithoutAReporterTheReportGoesToStandardErrorAndAsksForNoKey) {
  const DefaultReport report = raiseWithoutReporter(-70, {"File Name:", "A.DBF"});
  EXPECT_EQ(report.output, "");
  EXPECT_EQ(report.error, "\r\n\r\nError Number   -70\r\nReading File\r\nFile Name:\r\nA.DBF\r\n");
}

}  // namespace
