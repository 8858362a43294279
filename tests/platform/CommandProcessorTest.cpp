#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/CommandProcessor.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old, hadOld_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool hadOld_ = false;
};

class CommandProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quennet-comspec-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // A processor that records each argument on a line of its own, then exits 7.
    std::ofstream(dir_ + "/record") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                                    << dir_ << "/log\nexit 7\n";
    chmod((dir_ + "/record").c_str(), 0755);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string log() const {
    std::stringstream text;
    text << std::ifstream(dir_ + "/log").rdbuf();
    return text.str();
  }
  std::string dir_;
};

TEST_F(CommandProcessorTest, ComspecGetsDashCAndTheWholeText) {
  ScopedEnv comspec("COMSPEC", (dir_ + "/record").c_str());
  EXPECT_EQ(runCommandProcessor("SWAPCD E: 3 > /dev/null; echo 'a b'"), 7);
  EXPECT_EQ(log(), "-c\nSWAPCD E: 3 > /dev/null; echo 'a b'\n");
}

TEST_F(CommandProcessorTest, ComspecNameIsLookedUpAlongPath) {
  ScopedEnv comspec("COMSPEC", "record");
  ScopedEnv path("PATH", ("/nonexistent::" + dir_).c_str());
  EXPECT_EQ(findCommandProcessor().value_or(""), dir_ + "/record");
  EXPECT_EQ(runCommandProcessor("X"), 7);
}

TEST_F(CommandProcessorTest, ShellAlongPathWithoutComspec) {
  ScopedEnv comspec("COMSPEC", nullptr);
  EXPECT_EQ(runCommandProcessor("exit 3"), 3);
  EXPECT_EQ(runCommandProcessor("echo ok > " + dir_ + "/out"), 0);
  std::stringstream out;
  out << std::ifstream(dir_ + "/out").rdbuf();
  EXPECT_EQ(out.str(), "ok\n");
  EXPECT_EQ(runCommandProcessor("kill -9 $$"), 128 + 9);
}

TEST_F(CommandProcessorTest, NoProcessorGivesMinusOne) {
  {
    ScopedEnv comspec("COMSPEC", (dir_ + "/missing").c_str());
    EXPECT_EQ(runCommandProcessor("exit 0"), -1);
  }
  ScopedEnv comspec("COMSPEC", nullptr);
  ScopedEnv path("PATH", dir_.c_str());  // holds no sh
  EXPECT_FALSE(findCommandProcessor().has_value());
  EXPECT_EQ(runCommandProcessor("exit 0"), -1);
}

// Captured: each stream in its own string, more than a pipe holds, and no
// wait for a program that the command left running with the pipes open.
TEST(CommandCaptureTest, BothStreamsAreTakenWhole) {
  ScopedEnv comspec("COMSPEC", nullptr);
  CommandOutput captured;
  EXPECT_EQ(runCommandProcessorCapturing(
                "echo out; echo err >&2; head -c 200000 /dev/zero | tr '\\0' e >&2; exit 3", captured),
            3);
  EXPECT_EQ(captured.output, "out\n");
  ASSERT_EQ(captured.errors.size(), 4u + 200000u);
  EXPECT_EQ(captured.errors.substr(0, 4), "err\n");
  EXPECT_EQ(captured.errors.find_first_not_of('e', 4), std::string::npos);
}

TEST(CommandCaptureTest, ABackgroundProgramHoldingThePipesIsNotWaitedFor) {
  ScopedEnv comspec("COMSPEC", nullptr);
  CommandOutput captured;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runCommandProcessorCapturing("sleep 30 & echo started >&2", captured), 0);
  // Far below the 30 seconds that waiting for the pipes to close would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(captured.errors, "started\n");
}

}  // namespace
