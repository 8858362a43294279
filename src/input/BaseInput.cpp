/*
 * Manages the owned break-key list: entries are allocated when added, freed on removal and in the
 * destructor, and looked up by key in registration order.
 */
#include "input/BaseInput.h"

BaseInput::~BaseInput() {
  while (l4link_st* link = breakKeys.pop()) delete static_cast<BreakKey*>(link);
}

void BaseInput::addBreakKey(KeyCode key, BreakAction action) { breakKeys.addLast(new BreakKey(key, action)); }

void BaseInput::removeBreakKey(KeyCode key) {
  // Walks back from the last link, so the newest entry for the key is the one removed.
  for (l4link_st* link = breakKeys.last(); link; link = breakKeys.prev(link)) {
    if (static_cast<BreakKey*>(link)->key == key) {
      breakKeys.remove(link);
      delete static_cast<BreakKey*>(link);
      return;
    }
  }
}

int BaseInput::isBreakKey(KeyCode key) {
  for (l4link_st* link = breakKeys.first(); link; link = breakKeys.next(link)) {
    const BreakKey* item = static_cast<BreakKey*>(link);
    if (item->key == key) {
      if (item->action) item->action();
      return 1;
    }
  }
  return 0;
}
