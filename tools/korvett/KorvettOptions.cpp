/*
 * Turns korvett's arguments into KorvettOptions in one pass from left to right, then checks the
 * combinations that only the whole line shows. Small parsers handle the letter, the slot count and
 * the optional =SOURCE, and --changer expands into one position per slot. tableOptions records
 * whether anything was given that only the tables can hold, which main uses to decide whether the
 * tables are created; sources are kept apart for the drive file.
 */
#include "KorvettOptions.h"

#include <optional>

#include "catalog/layout/TableLayouts.h"
#include "core/DecimalField.h"

const char* const kKorvettUsage =
    "usage: korvett [--command TEXT] [--drive X[=SOURCE]]... [--changer X:N[=SOURCE]]... [DIR]\n"
    "       korvett --load X:N [DIR]\n";

const char* const kKorvettHelp =
    "Usage: korvett [OPTION]... [DIR]\n"
    "  or:  korvett --load X:N [DIR]\n"
    "Make a Quennet data directory: DIR/CTL with the settings table _GSET.DBF, the\n"
    "changer table _MDC.DBF and the table of catalogued discs _CDNDX.DBF. DIR is the\n"
    "current directory when none is given. An existing table is never replaced.\n"
    "\n"
    "      --command TEXT  the changer command (XDISK_CMD), run before a changer slot\n"
    "                      is checked, with %DRIVE% and %DISKNUM% filled in\n"
    "      --drive X[=SOURCE]\n"
    "                      add the plain drive X (a letter A to Z)\n"
    "      --changer X:N[=SOURCE]\n"
    "                      add the slots 1 to N (1 to 999) of a changer shown as\n"
    "                      drive X\n"
    "                      =SOURCE also records in CTL/DRIVES where drive X finds\n"
    "                      its disc: a directory, a block device or an ISO image;\n"
    "                      for a changer a folder of images or the changer's\n"
    "                      device, with a changer command to match. On a data\n"
    "                      directory whose tables exist only CTL/DRIVES changes\n"
    "      --load X:N      put the Nth image of drive X's folder of images in\n"
    "                      drive X (the changer command of such a folder)\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Drives and slots go into the changer table in the order given. Exit status: 0\n"
    "when the tables were made, 1 when a table exists already or making one\n"
    "failed, 2 for a mistake on the command line.\n";

namespace {

// Accepts exactly one ASCII letter and stores it upper-cased: e gives E.
bool parseLetter(const std::string& text, char& letter) {
  if (text.size() != 1) return false;
  const char c = text[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  return true;
}

// Slots 1 to 999, as many as the changer table's DISKNUM holds.
bool parseSlotCount(const std::string& text, int& count) {
  // The 999 bound and the refusal of blanks are left to readDecimalField; 0 reads as a number and
  // is turned away here.
  const core::DecimalField number = core::readDecimalField(text, 999, core::DecimalBlanks::Refused);
  if (!number.isNumber() || number.value < 1) return false;
  count = static_cast<int>(number.value);
  return true;
}

bool parseLetterAndCount(const std::string& value, char& letter, int& count) {
  // Splits at the first colon: F:12 gives F and 12, while F12 or :12 fail.
  const size_t colon = value.find(':');
  return colon != std::string::npos && parseLetter(value.substr(0, colon), letter) &&
         parseSlotCount(value.substr(colon + 1), count);
}

// Splits "LEFT=SOURCE"; `source` is none without "=".
std::string splitSource(const std::string& value, std::optional<std::string>& source) {
  // The first '=' splits, so the source may itself hold '='; E= gives an empty source, a drive
  // with no disc.
  const size_t equals = value.find('=');
  if (equals == std::string::npos) return value;
  source = value.substr(equals + 1);
  return value.substr(0, equals);
}

bool addChanger(const std::string& value, KorvettOptions& options) {
  std::optional<std::string> source;
  char letter = 0;
  int count = 0;
  if (!parseLetterAndCount(splitSource(value, source), letter, count)) return false;
  // F:3 adds (F,1), (F,2) and (F,3) after any positions already given.
  for (int slot = 1; slot <= count; ++slot) options.positions.push_back({letter, slot});
  if (source) {
    options.sources.push_back({letter, *source, true});
  } else {
    // Without a source the option can only concern the changer table, so the tables must be
    // written.
    options.tableOptions = true;
  }
  return true;
}

}  // namespace

bool commandFits(const std::string& command, std::string& error) {
  // The width comes from the settings layout rather than a constant, so it follows XDISK_CMD.
  const size_t width = static_cast<size_t>(catalog::settingsLayout().length(catalog::kCommandField));
  if (command.size() <= width) return true;
  // Cut to the field, the command would lose its end and perhaps its placeholders.
  error = "the changer command is " + std::to_string(command.size()) + " characters long; " +
          catalog::kCommandField + " holds at most " + std::to_string(width);
  return false;
}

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
    // Checked before any value is taken, so the ++i below never runs past the end.
    const bool takesValue =
        argument == "--command" || argument == "--drive" || argument == "--changer" || argument == "--load";
    if (takesValue && i + 1 == arguments.size()) {
      error = argument + " needs a value";
      return false;
    }
    if (argument == "--command") {
      options.changerCommand = arguments[++i];
      options.commandGiven = true;
      options.tableOptions = true;
      if (!commandFits(options.changerCommand, error)) return false;
    } else if (argument == "--drive") {
      char letter = 0;
      std::optional<std::string> source;
      if (!parseLetter(splitSource(arguments[++i], source), letter)) {
        error = "--drive takes one letter A to Z (E or E=SOURCE), not \"" + arguments[i] + "\"";
        return false;
      }
      // A plain drive takes DISKNUM 0 in the changer table.
      options.positions.push_back({letter, 0});
      if (source) {
        options.sources.push_back({letter, *source, false});
      } else {
        options.tableOptions = true;
      }
    } else if (argument == "--load") {
      if (!parseLetterAndCount(arguments[++i], options.loadLetter, options.loadSlot)) {
        error = "--load takes a letter and a slot 1 to 999 (F:2), not \"" + arguments[i] + "\"";
        return false;
      }
    } else if (argument == "--changer") {
      // Positions are added only after the value has parsed, so a bad value leaves options as
      // before.
      if (!addChanger(arguments[++i], options)) {
        error = "--changer takes a letter and a number of slots 1 to 999 (F:2 or F:2=SOURCE), not \"" +
                arguments[i] + "\"";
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
  // The drive file is written line by line, so a line break in a source would split its line.
  for (const DriveSourceSetting& setting : options.sources) {
    if (setting.source.find('\n') != std::string::npos) {
      error = "a drive's source cannot hold a line break";
      return false;
    }
  }
  // loadLetter is nonzero only after --load; --load with --drive, --changer or --command is
  // refused, while a directory may go with it. A --help or --version anywhere on the line returns
  // before this check.
  if (options.loadLetter && (!options.positions.empty() || options.commandGiven)) {
    error = "--load goes alone (with the data directory)";
    return false;
  }
  return true;
}
