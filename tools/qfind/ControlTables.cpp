/*
 * Reads the two control tables of a data directory into a ControlTables. readControlTables resets
 * the output, reads the disc table for the catalogue names, and reads the changer table for each
 * disc's drive and number only if the first read succeeded. Each table is opened through
 * dataFilePath, its fields are looked up by name, and its records are scanned in order with
 * deleted ones skipped. Every failure fills `problem` with one sentence that names the table.
 */
#include "ControlTables.h"

#include <set>

#include "TableReader.h"
#include "catalog/layout/TableLayouts.h"
#include "core/DecimalField.h"

namespace {

using catalog::kCatalogueNameField;
using catalog::kChangerTable;
using catalog::kDiscNumberField;
using catalog::kDiscTable;
using catalog::kDriveLetterField;

// Trims blanks at both ends and upper-cases only ASCII a to z, leaving other code page 437 bytes
// as stored: "  cd000041.dbf " gives "CD000041.DBF", and an all-blank field gives "".
std::string stripAndUpper(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string name = text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// The largest disc number shown: nine digits, far beyond any changer.
constexpr uint64_t kLargestDiscNumber = 999999999;

// Decimal text of a numeric field; blanks, overflow stars, more than nine
// digits or other text give 0.
long discNumber(const std::string& text) {
  // Whatever readDecimalField does not report as a number becomes 0, the value of a plain drive,
  // so a bad disc number never stops the read.
  const core::DecimalField number =
      core::readDecimalField(text, kLargestDiscNumber, core::DecimalBlanks::Around);
  return number.isNumber() ? static_cast<long>(number.value) : 0;
}

// Missing and damaged tables differ only in the wording of `problem`; both stop the read.
bool openTable(TableReader& table, const std::string& hostDirectory, const char* name, std::string& problem) {
  const TableReader::Status status = table.open(dataFilePath(hostDirectory, name), name);
  if (status == TableReader::Status::Ok) return true;
  problem = std::string("the control table ") + name +
            (status == TableReader::Status::Missing ? " is missing (" : " is damaged (") + table.problem() +
            ")";
  return false;
}

bool fieldProblem(const char* table, const TableReader& reader, std::string& problem) {
  problem = std::string("the control table ") + table + " is not as expected (" + reader.problem() + ")";
  return false;
}

bool readProblem(const char* table, const TableReader& reader, std::string& problem) {
  problem = std::string("the control table ") + table + " cannot be read (" + reader.problem() + ")";
  return false;
}

bool readCatalogues(const std::string& hostDirectory, ControlTables& out, std::string& problem) {
  TableReader table;
  if (!openTable(table, hostDirectory, kDiscTable, problem)) return false;
  // A negative index from field() is reported as a layout problem, carrying the reader's own
  // problem text.
  const int nameField = table.field(kCatalogueNameField, "C");
  if (nameField < 0) return fieldProblem(kDiscTable, table, problem);
  std::set<std::string> seen;
  // The set keeps only the first record of each name, so a catalogue listed twice is searched
  // once, at the position of its first record.
  const bool read = table.scan([&](uint32_t) {
    if (table.deleted()) return;
    std::string name = stripAndUpper(table.text(nameField));
    if (!name.empty() && seen.insert(name).second) out.catalogues.push_back(name);
  });
  // readProblem always returns false, so the result is the scan's outcome, with `problem` set only
  // when the scan failed.
  return read || readProblem(kDiscTable, table, problem);
}

bool readPositions(const std::string& hostDirectory, ControlTables& out, std::string& problem) {
  TableReader table;
  if (!openTable(table, hostDirectory, kChangerTable, problem)) return false;
  const int driveField = table.field(kDriveLetterField, "C");
  // Each lookup runs only if the one before found its field, so nameField is -1 when any of the
  // three is absent and one check covers all of them.
  const int discField = driveField < 0 ? -1 : table.field(kDiscNumberField, "NF");
  const int nameField = discField < 0 ? -1 : table.field(kCatalogueNameField, "C");
  if (nameField < 0) return fieldProblem(kChangerTable, table, problem);
  const bool read = table.scan([&](uint32_t) {
    if (table.deleted()) return;
    const std::string drive = stripAndUpper(table.text(driveField));
    const std::string name = stripAndUpper(table.text(nameField));
    // Records with no name, or whose drive does not start with a letter after upper-casing, are
    // ignored. std::map::emplace leaves an existing key alone, so the first usable record of a
    // catalogue wins.
    if (name.empty() || drive.empty() || drive[0] < 'A' || drive[0] > 'Z') return;
    out.lastSeen.emplace(name, DiscPosition{drive[0], discNumber(table.text(discField))});
  });
  return read || readProblem(kChangerTable, table, problem);
}

}  // namespace

// Backslashes become "/", and exactly one "/" joins the two parts: ("data", "CTL\_MDC.DBF") gives
// "data/CTL/_MDC.DBF", while "data/" adds none and an empty directory returns the relative path
// alone.
std::string dataFilePath(const std::string& hostDirectory, const std::string& programName) {
  std::string relative = programName;
  for (char& c : relative)
    if (c == '\\') c = '/';
  if (hostDirectory.empty()) return relative;
  return hostDirectory.back() == '/' ? hostDirectory + relative : hostDirectory + '/' + relative;
}

bool readControlTables(const std::string& hostDirectory, ControlTables& out, std::string& problem) {
  // The output is reset first. If the changer table then fails, the catalogue list stays filled,
  // but the false result tells the caller to stop.
  out = ControlTables();
  return readCatalogues(hostDirectory, out, problem) && readPositions(hostDirectory, out, problem);
}
