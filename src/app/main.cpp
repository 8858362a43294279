// quennet: the disc cataloguer. "quennet /C" checks every configured drive and
// changer slot unattended; "quennet" alone edits the changer configuration.
#include "app/Program.h"
#include "platform/Terminal.h"
#include "screen/Console.h"

int main(int argc, char** argv) {
  installSignalHandlers();
  startConsoleOutput();
  int status = quennetMain(argc, argv);
  runTerminalRestores();
  return status;
}
