/*
 * Tests how readKey ends a run when its key source is gone, for both scripted keys and a real
 * descriptor. A gone source first gives every key it had, then one kKeyFailed, then throws
 * EndMode::KeepOutput; after that, reads return kKeyFailed without throwing. A stop request from
 * SIGTERM instead throws whichever mode setStopEndMode chose, before any key still waiting.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "SavedSignals.h"
#include "ScriptedKeys.h"
#include "input/ReadKey.h"
#include "platform/Keyboard.h"
#include "platform/Terminal.h"

namespace {

// Reads keys until the run-abort; returns what came before it and the mode thrown.
std::vector<KeyCode> readUntilAbort(EndMode& thrown) {
  std::vector<KeyCode> keys;
  // The cap makes a reader that never aborts fail the test instead of looping forever.
  for (int i = 0; i < 20; ++i) {
    try {
      keys.push_back(readKey());
    } catch (EndMode mode) {
      thrown = mode;
      return keys;
    }
  }
  ADD_FAILURE() << "no run-abort after 20 reads";
  return keys;
}

TEST(ReadKeyTest, ScriptRunningOutIsAGoneKeyboard) {
  ScriptedKeys keys({'a', kKeyUp});
  // Starts as the opposite of the expected mode, so the check proves the catch assigned it.
  EndMode thrown = EndMode::ClearScreen;
  EXPECT_EQ(readUntilAbort(thrown), (std::vector<KeyCode>{'a', kKeyUp, kKeyFailed}));
  EXPECT_EQ(thrown, EndMode::KeepOutput);
  // The run is ending: later waits neither hang nor throw again.
  EXPECT_EQ(readKey(), kKeyFailed);
}

// The real reader on a pipe whose writer has written `bytes` and closed it.
struct PipeCase {
  const char* name;
  std::string bytes;
  std::vector<KeyCode> keys;  // before the -1
};

const PipeCase kPipeCases[] = {
    {"empty and closed", "", {}},
    {"keys, then closed", "a\x1b[A\r", {'a', kKeyUp, kKeyEnter}},
    {"a lone Esc at the end is Esc", "x\x1b", {'x', kKeyEsc}},
    {"a cut-off sequence at the end is dropped", "\x1b[1;", {}},
};

TEST(ReadKeyTest, ClosedPipeGivesItsKeysThenFailsThenAborts) {
  for (const PipeCase& c : kPipeCases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    // With the write end closed before reading, the reader reaches end of file after the bytes
    // instead of blocking.
    close(ends[1]);
    {
      std::unique_ptr<KeySource> keyboard = makeFdKeyboard(ends[0]);
      // readKey reads from this source until it is cleared again, before the block destroys the
      // keyboard, so readKey is never left holding it.
      setKeySource(keyboard.get());
      std::vector<KeyCode> want = c.keys;
      want.push_back(kKeyFailed);
      EndMode thrown = EndMode::ClearScreen;
      EXPECT_EQ(readUntilAbort(thrown), want);
      EXPECT_EQ(thrown, EndMode::KeepOutput);
      setKeySource(nullptr);
    }
    close(ends[0]);
  }
}

TEST(ReadKeyTest, NullDeviceAndClosedDescriptorAreGoneAtOnce) {
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  KeyCode key = 0;
  // The long timeout shows that Gone comes back at once rather than after waiting.
  EXPECT_EQ(makeFdKeyboard(null)->waitKey(60000, key), KeyWait::Gone);
  close(null);
  EXPECT_EQ(makeFdKeyboard(null)->waitKey(60000, key), KeyWait::Gone);  // no longer open
}

TEST(ReadKeyTest, StopSignalAbortsWithTheStopEndMode) {
  SavedSignals saved;
  installSignalHandlers();
  for (EndMode mode : {EndMode::ClearScreen, EndMode::KeepOutput}) {
    ScriptedKeys keys({'a', 'b'});
    // Each pass sets a different mode, to show that the mode thrown is the one set, not a fixed
    // one.
    setStopEndMode(mode);
    EXPECT_EQ(readKey(), 'a');
    std::raise(SIGTERM);
    EXPECT_TRUE(stopRequested());
    // Starts as the mode not set, so only the catch can make it equal mode.
    EndMode thrown = mode == EndMode::KeepOutput ? EndMode::ClearScreen : EndMode::KeepOutput;
    try {
      readKey();
      ADD_FAILURE() << "no run-abort";
    } catch (EndMode m) {
      thrown = m;
    }
    EXPECT_EQ(thrown, mode);
    EXPECT_EQ(keys.remaining(), 1u);  // the stop comes before a waiting key
    // Without clearing the request, the next pass's first readKey would abort instead of returning
    // 'a'.
    clearStopRequest();
  }
  setStopEndMode(EndMode::KeepOutput);
}

}  // namespace
