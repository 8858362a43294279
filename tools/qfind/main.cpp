// quenfind: finds files in every disc catalogue of a Quennet data directory.
#include <iostream>
#include <string>
#include <vector>

#include "FindCommand.h"
#include "FindOptions.h"
#include "core/Version.h"
#include "platform/Terminal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Skips argv[0], the program name, so parsing sees only the user's arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const FindOptionsResult parsed = parseFindOptions(args);
  if (!parsed.ok) {
    std::cerr << "quenfind: " << parsed.error << "\n" << findUsage();
    return kFindError;
  }
  // Help takes precedence over version when both are set, and either one exits without searching.
  if (parsed.options.help || parsed.options.version) {
    std::cout << (parsed.options.help ? findUsage() : versionLine("quenfind"));
    // If the write or flush fails, the exit status becomes kFindError.
    return std::cout.flush() ? kFindMatched : kFindError;
  }
  // ASCII output is chosen whenever terminalIsUtf8 reports false.
  const MatchWriter::Charset charset =
      terminalIsUtf8() ? MatchWriter::Charset::Utf8 : MatchWriter::Charset::Ascii;
  return runFind(parsed.options, std::cout, std::cerr, charset);
}
