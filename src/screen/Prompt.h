#pragma once
// Prompt: the one-line key help of a screen, a list of key and description
// pairs written as "<A>dd, <E>dit, <D>elete": each key text between "<" and
// ">" in the key colour, its description and the punctuation in the text
// colour, all on the prompt's background.

#include "console/BaseLib.h"
#include "core/LinkList.h"
#include "core/RWCString.h"

// One key and its description; an item of Prompt::entries.
struct PromptEntry : l4link_st {
  PromptEntry(const char* keyText, const char* description) : key(keyText), text(description) {}
  RWCString key;
  RWCString text;
};

class Prompt : public BaseLib {
 public:
  // No entries; text colour 15, key colour 14, background 0.
  Prompt();
  // Destroys the entries, last first.
  ~Prompt();
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  // Sets textColor, keyColor and backColor (in this argument order).
  void setColors(int text, int key, int back);
  // Appends a pair holding copies of both texts.
  void add(const char* key, const char* text);
  // Writes the line at the console cursor, wrapping as writeText does; the
  // caller places the cursor first. Afterwards the window, attribute and
  // cursor are those from before the call. Without entries nothing is written
  // and the console state is not touched.
  void draw();

  LinkList entries;
  PromptEntry* current = nullptr;
  uint8_t textColor = 15;
  uint8_t backColor = 0;
  uint8_t keyColor = 14;
};
