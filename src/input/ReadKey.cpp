#include "input/ReadKey.h"

#include "console/Console.h"
#include "platform/Keyboard.h"
#include "platform/Terminal.h"

namespace {

// The key wait sleeps this long between looks at the stop and resize flags.
constexpr int kPollMs = 25;

KeySource* installedSource = nullptr;
EndMode stopMode = EndMode::KeepOutput;
bool goneReported = false;  // -1 has been given once for a gone keyboard
bool abortThrown = false;   // the run is already ending

KeySource& source() { return installedSource ? *installedSource : standardKeyboard(); }

[[noreturn]] void abortRun(EndMode mode) {
  abortThrown = true;
  throw mode;
}

}  // namespace

KeyCode readKey() {
  if (abortThrown) return kKeyFailed;
  for (;;) {
    if (stopRequested()) abortRun(stopMode);
    if (takeResizeFlag()) redrawConsole();
    flushConsole();
    KeyCode key = kKeyFailed;
    switch (source().waitKey(kPollMs, key)) {
      case KeyWait::Key:
        return key;
      case KeyWait::Gone:
        if (goneReported) abortRun(EndMode::KeepOutput);
        goneReported = true;
        return kKeyFailed;
      case KeyWait::Nothing:
        break;
    }
  }
}

void setStopEndMode(EndMode mode) { stopMode = mode; }

EndMode stopEndMode() { return stopMode; }

void setKeySource(KeySource* source) {
  installedSource = source;
  goneReported = false;
  abortThrown = false;
}
