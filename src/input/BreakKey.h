#pragma once
// BreakKey: one key that ends a line edit, an item of the reader's break-key list.

#include "core/KeyCode.h"
#include "core/LinkList.h"

// Run when the key ends an edit; none (nullptr) for every key this program registers.
using BreakAction = void (*)();

struct BreakKey : l4link_st {
  BreakKey(KeyCode k, BreakAction a) : key(k), action(a) {}
  KeyCode key;
  BreakAction action;
};
