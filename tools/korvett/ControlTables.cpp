#include "ControlTables.h"

#include "catalog/layout/TableLayouts.h"
#include "platform/File.h"
#include "platform/TimeZone.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"

namespace {

// The name under which the engine reaches the table `programName`
// ("CTL\_GSET.DBF") below `directory`. A relative directory gets "./" in
// front, so that a directory such as "e:x" is never taken for a drive.
std::string tableIn(const std::string& directory, const char* programName) {
  const std::string base = directory.empty() || directory[0] == '/' ? directory : "./" + directory;
  return base + "/" + programName;
}

bool createTable(Code4& context, const std::string& directory, const char* name,
                 const catalog::TableLayout& layout, Data4& table, std::string& error) {
  Field4info fields(context);
  catalog::addFields(fields, layout);
  if (table.create(context, tableIn(directory, name).c_str(), fields, nullptr) == 0) return true;
  error = std::string("cannot create ") + name + " (" + engine::errorText(context.errorCode()) + ")";
  return false;
}

bool createSettings(Code4& context, const std::string& directory, const std::string& command,
                    std::string& error) {
  Data4 table;
  if (!createTable(context, directory, catalog::kSettingsTable, catalog::settingsLayout(), table, error))
    return false;
  table.appendBlank();
  Field4 commandField, highNumber;
  commandField.init(table, catalog::kCommandField);
  highNumber.init(table, catalog::kHighNumberField);
  commandField.assign(command.c_str());
  highNumber.assignInt(0);
  return table.close() == 0;
}

bool createChanger(Code4& context, const std::string& directory, const std::vector<DrivePosition>& positions,
                   std::string& error) {
  Data4 table;
  if (!createTable(context, directory, catalog::kChangerTable, catalog::changerLayout(), table, error))
    return false;
  Field4 letter, number;
  letter.init(table, catalog::kDriveLetterField);
  number.init(table, catalog::kDiscNumberField);
  for (const DrivePosition& position : positions) {
    table.appendBlank();
    letter.assign(std::string(1, position.letter).c_str());
    number.assignInt(position.discNumber);
  }
  return table.close() == 0;
}

bool createDiscs(Code4& context, const std::string& directory, std::string& error) {
  Data4 table;
  if (!createTable(context, directory, catalog::kDiscTable, catalog::discLayout(), table, error))
    return false;
  return table.close() == 0;
}

}  // namespace

std::vector<std::string> controlTableFiles(const std::string& directory) {
  const std::string ctl = directory + "/CTL/";
  return {ctl + "_GSET.DBF", ctl + "_MDC.DBF", ctl + "_CDNDX.DBF", ctl + "_CDNDX.FPT"};
}

bool checkDataDirectory(const KorvettOptions& options, std::string& error) {
  const std::string ctl = options.directory + "/" + catalog::kControlDirectory;
  for (const std::string& path : {options.directory, ctl}) {
    if (pathExists(path) && !isDirectory(path)) {
      error = path + " is a file, not a directory; nothing was created";
      return false;
    }
  }
  return true;
}

bool createControlTables(const KorvettOptions& options, std::string& error) {
  if (!checkDataDirectory(options, error)) return false;
  for (const std::string& file : controlTableFiles(options.directory)) {
    if (pathExists(file)) {
      error = file + " exists already; nothing was created";
      return false;
    }
  }
  makeDirectory(options.directory);  // a new data directory; an existing one is fine
  const std::string ctl = options.directory + "/CTL";
  if (!makeDirectory(ctl) && !pathExists(ctl)) {
    error = "cannot create the directory " + ctl;
    return false;
  }
  // The data directory keeps the zone in effect now for good; one already
  // there is kept.
  const std::string zoneFile = ctl + "/TIMEZONE";
  if (!pathExists(zoneFile) && !writeTimeZoneFile(zoneFile, currentTimeZone())) {
    error = "cannot write " + zoneFile;
    return false;
  }
  Code4 context;  // refuses to replace a file, should one appear meanwhile
  context.setReportOpenFailure(false);
  bool done = createSettings(context, options.directory, options.changerCommand, error) &&
              createChanger(context, options.directory, options.positions, error) &&
              createDiscs(context, options.directory, error);
  if (done && context.errorCode() < 0) {
    error = std::string("writing the tables failed (") + engine::errorText(context.errorCode()) + ")";
    done = false;
  }
  return done;
}
