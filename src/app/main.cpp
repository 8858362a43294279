// quennet: the disc cataloguer. "quennet /C" checks every configured drive and
// changer slot unattended; "quennet" alone edits the changer configuration.
#include "app/InfoRequest.h"
#include "app/Program.h"
#include "platform/Terminal.h"
#include "screen/Console.h"

int main(int argc, char** argv) {
  // Help and version only print: no signal handlers, no terminal to put back.
  if (infoRequest(argc, argv) != InfoRequest::None) return quennetMain(argc, argv);
  installSignalHandlers();
  startConsoleOutput();
  int status = quennetMain(argc, argv);
  runTerminalRestores();
  return status;
}
