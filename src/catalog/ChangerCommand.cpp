#include "catalog/ChangerCommand.h"

#include <string>

#include "console/Console.h"
#include "platform/CommandProcessor.h"
#include "platform/Keyboard.h"
#include "platform/Terminal.h"
#include "platform/TerminalWriter.h"

namespace catalog {

namespace {

constexpr const char* kDrivePlaceholder = "%DRIVE%";
constexpr const char* kDiscPlaceholder = "%DISKNUM%";

void replaceFirst(RWCString& text, const RWCString& placeholder, const RWCString& value) {
  const size_t at = text.index(placeholder);
  if (at != RWCString::kNotFound) text.replace(at, placeholder.length(), value);
}

// The terminal as a child process expects it: the program's screen sent out,
// the terminal's own colours and a visible cursor, the keyboard out of raw mode.
void handTerminalToChild() {
  flushConsole();
  if (outputIsTerminal()) {
    const char* look = TerminalWriter::restoreSequence();
    writeOutput(look, std::char_traits<char>::length(look));
  }
  leaveKeyboardRawMode();
}

// The whole screen drawn again: the child may have written anywhere. Raw mode
// comes back with the next key wait.
void takeTerminalBack() { redrawConsole(); }

}  // namespace

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

RWCString fillChangerTemplate(const RWCString& commandTemplate, char driveLetter, int discNumber,
                              const RWLocaleSnapshot& locale) {
  RWCString command = commandTemplate;
  replaceFirst(command, kDrivePlaceholder, RWCString(1, driveLetter));
  replaceFirst(command, kDiscPlaceholder, locale.asString(discNumber));
  return command;
}

RWCString withOutputDiscarded(const RWCString& command) {
  if (command.first('>') != RWCString::kNotFound) return command;
  return command + " > /dev/null";
}

int runCommandKeepingScreen(BaseLib& keeper, const RWCString& command) {
  keeper.saveScreen();
  const RWCString line = withOutputDiscarded(command);
  handTerminalToChild();
  const int status = runCommandProcessor(line.str());
  keeper.restoreScreen();
  takeTerminalBack();
  return status;
}

}  // namespace catalog
