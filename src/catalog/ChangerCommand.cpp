#include "catalog/ChangerCommand.h"

#include <string>

#include "platform/CommandProcessor.h"
#include "platform/Keyboard.h"
#include "platform/Terminal.h"
#include "platform/TerminalWriter.h"
#include "screen/Console.h"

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

void writeEndedLine(void (*write)(const char*, size_t), const std::string& text) {
  if (text.empty()) return;
  write(text.data(), text.size());
  if (text.back() != '\n') write("\n", 1);
}

// On a plain-text output (a log, a pipe) the command's output and messages
// are taken through pipes and written as whole lines of their own where they
// would have gone: a progress line that the command would have cut in two
// is ended first and written again after them. A command that writes
// nothing leaves the transcript as it is.
int runCommandIntoTranscript(const std::string& line) {
  CommandOutput captured;
  const int status = runCommandProcessorCapturing(line, captured);
  if (captured.output.empty() && captured.errors.empty()) return status;
  // Messages to a standard error of its own do not touch the transcript.
  const bool intoTranscript = !captured.output.empty() || errorOutputIsOutput();
  if (intoTranscript) breakOutputLine();
  writeEndedLine(writeOutput, captured.output);
  writeEndedLine(writeErrorOutput, captured.errors);
  if (intoTranscript) continueOutputLine();
  return status;
}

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
  const int status =
      outputIsTerminal() ? runCommandProcessor(line.str()) : runCommandIntoTranscript(line.str());
  keeper.restoreScreen();
  takeTerminalBack();
  return status;
}

}  // namespace catalog
