/*
 * Both paths write the "Aborting: " line and throw EndMode::KeepOutput; the paused one flushes the
 * console first, so the line shows while it waits.
 */
#include "catalog/CheckAbort.h"

#include <chrono>
#include <thread>

#include "core/EndMode.h"
#include "screen/Console.h"
#include "screen/TextWin.h"

namespace catalog {

namespace {
// Shared by every later paused abort until it is reset.
bool pausesSkipped = false;
}  // namespace

void skipAbortPauses(bool skip) { pausesSkipped = skip; }

void abortCheck(const RWCString& reason) {
  theTextWin.newline().write("Aborting: ").write(reason);
  throw EndMode::KeepOutput;
}

void abortCheckAfterPause(const RWCString& reason, int pauseMs) {
  theTextWin.newline().write("Aborting: ").write(reason);
  flushConsole();
  if (!pausesSkipped) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  throw EndMode::KeepOutput;
}

}  // namespace catalog
