#pragma once
// ScriptedKeys: a script of keys that readKey (and so every editor, list and
// prompt) reads instead of the keyboard, for as long as the object lives.
// When the script runs out the keyboard is gone: the next read gives -1 and
// the read after that throws the run-abort EndMode::KeepOutput, so a test
// whose script is too short ends instead of hanging.
//
//   ScriptedKeys keys({'1', '2', kKeyEnter});
//   theConsoleInput->editInt(value, 3);
//   EXPECT_EQ(keys.remaining(), 0u);
//
// Link the test with quennet_input.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/KeyCode.h"
#include "input/ReadKey.h"
#include "platform/Keyboard.h"

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::vector<KeyCode> keys) : script(std::move(keys)) { setKeySource(this); }
  ~ScriptedKeys() override { setKeySource(nullptr); }
  ScriptedKeys(const ScriptedKeys&) = delete;
  ScriptedKeys& operator=(const ScriptedKeys&) = delete;

  // Adds keys at the end of the script.
  void add(std::vector<KeyCode> keys) { script.insert(script.end(), keys.begin(), keys.end()); }
  // Keys not read yet.
  size_t remaining() const { return script.size() - next; }

  KeyWait waitKey(int /*timeoutMs*/, KeyCode& key) override {
    if (next >= script.size()) return KeyWait::Gone;
    key = script[next++];
    return KeyWait::Key;
  }

 private:
  std::vector<KeyCode> script;
  size_t next = 0;
};
