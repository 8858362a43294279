// korvett: creates a data directory's control tables (CTL/_GSET.DBF,
// CTL/_MDC.DBF, CTL/_CDNDX.DBF with its memo file) in which quennet runs.
// Exit status 0 when created (or help or version printed), 1 when a table
// exists already or creating failed, 2 for a mistake on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "ControlTables.h"
#include "KorvettOptions.h"
#include "core/Version.h"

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
  if (!createControlTables(options, error)) {
    std::fprintf(stderr, "korvett: %s\n", error.c_str());
    return 1;
  }
  std::printf("Created %s/CTL with _GSET.DBF, _MDC.DBF (%zu positions) and _CDNDX.DBF.\n",
              options.directory.c_str(), options.positions.size());
  return 0;
}
