#pragma once
// BaseInput: a keyboard input with five edit operations, whatever shows them.
// It owns the break-key list that every edit of the run shares, the insert
// mode that carries over from one edit to the next, and the upper-casing of
// typed letters. ConsoleInput is its one implementation.

#include "console/BaseLib.h"
#include "core/KeyCode.h"
#include "core/LinkList.h"
#include "core/RWCString.h"
#include "input/BreakKey.h"

class BaseInput : public BaseLib {
 public:
  BaseInput() = default;
  BaseInput(const BaseInput&) = delete;
  BaseInput& operator=(const BaseInput&) = delete;

  // The next key; with `allowed` (a terminated set of characters), the next
  // ordinary key whose character is in the set, the others swallowed.
  virtual KeyCode getKey(const char* allowed) = 0;
  // Each edit works at the cursor, stores its result into `value` however it
  // ends, and returns the key that ended it: Enter or a break key.
  virtual KeyCode editString(RWCString& value, int width) = 0;
  virtual KeyCode editInt(int32_t& value, int width) = 0;
  virtual KeyCode editReal(double& value, int width, int decimals) = 0;
  virtual KeyCode editLogical(int32_t& value) = 0;
  // Destroys the break keys still registered.
  virtual ~BaseInput();

  // Letters a to z typed into an edit are stored and shown in upper case.
  void setUpperCase(bool on) { upperCase = on ? 1 : 0; }
  // Appends a break key; the same key may be registered more than once.
  void addBreakKey(KeyCode key, BreakAction action);
  // Removes the most recently registered entry for `key`; nothing when none.
  void removeBreakKey(KeyCode key);
  // 1 when `key` is registered (its first entry's action, if any, is run
  // first); 0 otherwise.
  int isBreakKey(KeyCode key);

  bool isInsertMode() const { return insertMode != 0; }
  bool isUpperCase() const { return upperCase != 0; }
  // The text of the edit in progress, or of the last edit.
  const RWCString& editBuffer() const { return buffer; }

 protected:
  LinkList breakKeys;      // of BreakKey, in order of registration; owned
  int32_t insertMode = 0;  // 1 insert, 0 overwrite; only the Insert key changes it
  int32_t upperCase = 0;
  RWCString buffer;
};
