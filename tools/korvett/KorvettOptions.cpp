#include "KorvettOptions.h"

#include <cstdlib>

const char* const kKorvettUsage = "usage: korvett [--command TEXT] [--drive X]... [--changer X:N]... [DIR]\n";

const char* const kKorvettHelp =
    "Usage: korvett [OPTION]... [DIR]\n"
    "Make a Quennet data directory: DIR/CTL with the settings table _GSET.DBF, the\n"
    "changer table _MDC.DBF and the table of catalogued discs _CDNDX.DBF. DIR is the\n"
    "current directory when none is given. An existing table is never replaced.\n"
    "\n"
    "      --command TEXT  the changer command (XDISK_CMD), run before a changer slot\n"
    "                      is checked, with %DRIVE% and %DISKNUM% filled in\n"
    "      --drive X       add the plain drive X (a letter A to Z)\n"
    "      --changer X:N   add the slots 1 to N (1 to 999) of a changer shown as\n"
    "                      drive X\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Drives and slots go into the changer table in the order given. Exit status: 0\n"
    "when the tables were made, 1 when a table exists already or making one\n"
    "failed, 2 for a mistake on the command line.\n";

namespace {

bool parseLetter(const std::string& text, char& letter) {
  if (text.size() != 1) return false;
  const char c = text[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  return true;
}

bool parseSlotCount(const std::string& text, int& count) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  count = std::atoi(text.c_str());
  return count >= 1;
}

bool addChanger(const std::string& value, KorvettOptions& options) {
  const size_t colon = value.find(':');
  char letter = 0;
  int count = 0;
  if (colon == std::string::npos || !parseLetter(value.substr(0, colon), letter) ||
      !parseSlotCount(value.substr(colon + 1), count)) {
    return false;
  }
  for (int slot = 1; slot <= count; ++slot) options.positions.push_back({letter, slot});
  return true;
}

}  // namespace

bool parseKorvettOptions(const std::vector<std::string>& arguments, KorvettOptions& options,
                         std::string& error) {
  bool directoryGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Help and version end the reading: nothing is made, so the rest is moot.
    if (argument == "--help") {
      options.help = true;
      return true;
    }
    if (argument == "--version") {
      options.version = true;
      return true;
    }
    const bool takesValue = argument == "--command" || argument == "--drive" || argument == "--changer";
    if (takesValue && i + 1 == arguments.size()) {
      error = argument + " needs a value";
      return false;
    }
    if (argument == "--command") {
      options.changerCommand = arguments[++i];
    } else if (argument == "--drive") {
      char letter = 0;
      if (!parseLetter(arguments[++i], letter)) {
        error = "--drive takes one letter A to Z, not \"" + arguments[i] + "\"";
        return false;
      }
      options.positions.push_back({letter, 0});
    } else if (argument == "--changer") {
      if (!addChanger(arguments[++i], options)) {
        error = "--changer takes a letter and a number of slots 1 to 999 (F:2), not \"" + arguments[i] + "\"";
        return false;
      }
    } else if (!argument.empty() && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else if (directoryGiven) {
      error = "only one directory may be given";
      return false;
    } else {
      options.directory = argument;
      directoryGiven = true;
    }
  }
  return true;
}
