/*
 * Keeps an owned list of key and description pairs and writes them as one line at the console
 * cursor, switching the foreground between the key and text colours.
 */
#include "screen/Prompt.h"

#include "console/Console.h"

Prompt::Prompt() { entries.init(); }

Prompt::~Prompt() {
  while ((current = static_cast<PromptEntry*>(entries.pop())) != nullptr) delete current;
}

void Prompt::setColors(int text, int key, int back) {
  textColor = static_cast<uint8_t>(text);
  keyColor = static_cast<uint8_t>(key);
  backColor = static_cast<uint8_t>(back);
}

void Prompt::add(const char* key, const char* text) { entries.addLast(new PromptEntry(key, text)); }

void Prompt::draw() {
  current = static_cast<PromptEntry*>(entries.first());
  if (current == nullptr) return;
  saveConsoleState();
  setTextColor(textColor);
  setTextBackground(backColor);
  writeText("<");
  while (current != nullptr) {
    setTextColor(keyColor);
    writeText(current->key.data());
    setTextColor(textColor);
    writeText(">");
    writeText(current->text.data());
    current = static_cast<PromptEntry*>(entries.next(current));
    // The separator goes only between entries, so nothing follows the last description.
    if (current != nullptr) writeText(", <");
  }
  restoreConsoleState();
}
