/*
 * Takes the data directory's writer lock through one global WriterLock. When the lock is refused,
 * it explains why and ends the run by throwing an EndMode. lockDataDirectory gets the host path of
 * the lock file. It returns quietly when there is no such path, when the lock is taken, or when
 * the state is NoPlace. Otherwise it builds a two-part Refusal: the check writes it as one text
 * line, and the editor shows it in a message box.
 */
#include "app/DataDirectoryLock.h"

#include <optional>
#include <string>

#include "catalog/CatalogNames.h"
#include "core/EndMode.h"
#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"
#include "platform/File.h"
#include "platform/HostPath.h"
#include "platform/WriterLock.h"
#include "screen/Console.h"
#include "screen/MsgBox.h"
#include "screen/TextWin.h"
#include "screen/TitleBar.h"

namespace {

// Screen coordinates of the editor's refusal box, given as left, top, right and bottom.
constexpr int kBoxLeft = 14, kBoxTop = 8, kBoxRight = 66, kBoxBottom = 15;

// Held for the whole process: the system ends the lock when the process ends.
WriterLock theWriterLock;

// Why the run cannot go on, in two parts so that the editor's box can put
// them on two lines.
struct Refusal {
  RWCString first;
  RWCString second;
};

Refusal refusalFor(const WriterLockResult& result) {
  if (result.state == WriterLockResult::State::Held) {
    RWCString who("another Quennet run");
    // The process number is added only when holder is positive: holder 1234 gives "another Quennet
    // run (process 1234)".
    if (result.holder > 0) who.append(" (process ").append(std::to_string(result.holder).c_str()).append(")");
    return {who, RWCString("is using this data directory.")};
  }
  // Every result that is not Held reaches this line only as a failure, since the caller has
  // already returned on Taken and NoPlace, so the system's text for the error is shown.
  return {RWCString("the data directory cannot be locked:"),
          RWCString(systemErrorText(result.error).c_str()).append(".")};
}

[[noreturn]] void refuseCheck(const Refusal& why) {
  theTextWin.newline().write("Not started: ").write(why.first).write(" ").write(why.second);
  throw EndMode::KeepOutput;
}

[[noreturn]] void refuseEditor(const Refusal& why) {
  useAlternateScreen(true);
  drawTitleBar("Quennet");
  setTextColor(14);
  setTextBackground(1);
  MsgBox box(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  box.setTitle("Data Directory In Use");
  box.display();
  std::string first(" ");
  first.append(why.first.data(), why.first.length());
  // Index 1 is used because index 0 is the leading space; this capitalises "another" or "the" for
  // the start of the box line.
  first[1] = RWLocaleSnapshot::toUpper(first[1]);
  box.newline().write(first.c_str());
  box.newline().write(" ").write(why.second.data());
  box.newline();
  box.newline().write(" Press any key to end. ");
  // The wait comes before the throw so that the box stays on the screen until a key is pressed.
  box.askKey(nullptr);
  throw EndMode::ClearScreen;
}

}  // namespace

void lockDataDirectory(LockingRun run) {
  const std::optional<std::string> host = hostPath(catalog::kWriterLockFile);
  if (!host) return;
  const WriterLockResult result = theWriterLock.take(*host);
  if (result.state == WriterLockResult::State::Taken || result.state == WriterLockResult::State::NoPlace)
    return;
  const Refusal why = refusalFor(result);
  if (run == LockingRun::Check) refuseCheck(why);
  refuseEditor(why);
}
