// korvett: creates a data directory's control tables (CTL/_GSET.DBF,
// CTL/_MDC.DBF, CTL/_CDNDX.DBF with its memo file) in which quennet runs, and
// records where its drives find their discs (CTL/DRIVES). On a data
// directory whose tables exist it changes only the drive file. Exit status 0
// when done, 1 when a table exists already or writing failed, 2 for a
// mistake on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "ControlTables.h"
#include "DriveSetup.h"
#include "KorvettOptions.h"
#include "core/Version.h"
#include "platform/File.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  KorvettOptions options;
  std::string error;
  if (!parseKorvettOptions(arguments, options, error)) {
    std::fprintf(stderr, "korvett: %s\n%s", error.c_str(), kKorvettUsage);
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? kKorvettHelp : versionLine("korvett").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.loadLetter) {
    if (!loadChangerSlot(options.directory, options.loadLetter, options.loadSlot, error)) {
      std::fprintf(stderr, "korvett: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::string command;
  if (!changerCommandFor(options, command, error)) {
    std::fprintf(stderr, "korvett: %s\n", error.c_str());
    return 2;
  }
  if (!options.commandGiven) options.changerCommand = command;
  bool tablesExist = true;
  for (const std::string& file : controlTableFiles(options.directory))
    tablesExist = tablesExist && pathExists(file);
  if (!tablesExist || options.tableOptions) {
    if (!createControlTables(options, error)) {
      std::fprintf(stderr, "korvett: %s\n", error.c_str());
      return 1;
    }
    std::printf("Created %s/CTL with _GSET.DBF, _MDC.DBF (%zu positions) and _CDNDX.DBF.\n",
                options.directory.c_str(), options.positions.size());
  }
  if (!recordDriveSources(options, error)) {
    std::fprintf(stderr, "korvett: %s\n", error.c_str());
    return 1;
  }
  if (!options.sources.empty()) {
    std::printf("Recorded %zu drive source%s in %s/CTL/DRIVES%s.\n", options.sources.size(),
                options.sources.size() == 1 ? "" : "s", options.directory.c_str(),
                tablesExist && !options.tableOptions ? "; the tables were left as they are" : "");
    // The changer command lives in the settings table, which stays as it is.
    if (tablesExist && !options.tableOptions && !command.empty())
      std::printf("The changer command (XDISK_CMD) these changers need: %s\n", command.c_str());
  }
  return 0;
}
