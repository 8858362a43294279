/*
 * Builds the three control tables of a data directory through the table engine, refusing outright
 * when any of their files already exists. createControlTables checks the host paths from
 * controlTableFiles, makes the directories and the TIMEZONE file, then runs the three create
 * helpers inside inDirectory, since the engine resolves table names against the current directory.
 * The helpers share one Code4 context, whose error code is checked once at the end to catch
 * failures that the single writes did not report.
 */
#include "ControlTables.h"

#include <unistd.h>

#include "platform/File.h"
#include "platform/TimeZone.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"

namespace {

// Names in the engine's form, relative to the data directory; they must name the same files as the
// host paths from controlTableFiles, which the existence check uses.
constexpr const char* kSettingsTable = "CTL\\_GSET.DBF";
constexpr const char* kChangerTable = "CTL\\_MDC.DBF";
constexpr const char* kDiscTable = "CTL\\_CDNDX.DBF";

// Runs `work` with the current directory set to `directory`, as the engine
// takes table names relative to it; the old directory comes back afterwards.
template <typename Work>
bool inDirectory(const std::string& directory, std::string& error, Work work) {
  // A current directory longer than this buffer makes getcwd fail, and then nothing is run.
  char previous[4096];
  if (!getcwd(previous, sizeof previous)) {
    error = "cannot read the current directory";
    return false;
  }
  if (chdir(directory.c_str()) != 0) {
    error = "cannot enter " + directory;
    return false;
  }
  const bool done = work();
  // The old directory is restored even when work failed; a failure to return overrides both the
  // result and the message.
  if (chdir(previous) != 0) {
    error = "cannot return to " + std::string(previous);
    return false;
  }
  return done;
}

bool createTable(Code4& context, const char* name, const Field4info& fields, Data4& table,
                 std::string& error) {
  if (table.create(context, name, fields, nullptr) == 0) return true;
  error = std::string("cannot create ") + name + " (" + engine::errorText(context.errorCode()) + ")";
  return false;
}

bool createSettings(Code4& context, const std::string& command, std::string& error) {
  Field4info fields(context);
  fields.add("XDISK_CMD", 'C', 120, 0);
  fields.add("HIGHNDX", 'N', 6, 0);
  Data4 table;
  if (!createTable(context, kSettingsTable, fields, table, error)) return false;
  // The single settings record: the command, which was checked to fit 120 characters before this
  // runs, and HIGHNDX 0.
  table.appendBlank();
  Field4 commandField, highNumber;
  commandField.init(table, "XDISK_CMD");
  highNumber.init(table, "HIGHNDX");
  commandField.assign(command.c_str());
  highNumber.assignInt(0);
  return table.close() == 0;
}

bool createChanger(Code4& context, const std::vector<DrivePosition>& positions, std::string& error) {
  Field4info fields(context);
  fields.add("DRIVELTR", 'C', 1, 0);
  fields.add("DISKNUM", 'N', 3, 0);
  fields.add("NDXFILE", 'C', 12, 0);
  Data4 table;
  if (!createTable(context, kChangerTable, fields, table, error)) return false;
  Field4 letter, number;
  letter.init(table, "DRIVELTR");
  number.init(table, "DISKNUM");
  // One record per position in the order given; NDXFILE stays blank, and a plain drive gets
  // DISKNUM 0.
  for (const DrivePosition& position : positions) {
    table.appendBlank();
    letter.assign(std::string(1, position.letter).c_str());
    number.assignInt(position.discNumber);
  }
  return table.close() == 0;
}

bool createDiscs(Code4& context, std::string& error) {
  Field4info fields(context);
  fields.add("NDXFILE", 'C', 12, 0);
  fields.add("ROOTDIR", 'M', 10, 0);
  Data4 table;
  if (!createTable(context, kDiscTable, fields, table, error)) return false;
  return table.close() == 0;
}

}  // namespace

std::vector<std::string> controlTableFiles(const std::string& directory) {
  const std::string ctl = directory + "/CTL/";
  return {ctl + "_GSET.DBF", ctl + "_MDC.DBF", ctl + "_CDNDX.DBF", ctl + "_CDNDX.FPT"};
}

bool createControlTables(const KorvettOptions& options, std::string& error) {
  for (const std::string& file : controlTableFiles(options.directory)) {
    // Any one existing file stops everything before a directory is made, so a partial set is never
    // written over.
    if (pathExists(file)) {
      error = file + " exists already; nothing was created";
      return false;
    }
  }
  makeDirectory(options.directory);  // a new data directory; an existing one is fine
  const std::string ctl = options.directory + "/CTL";
  // A failed makeDirectory is accepted when CTL is already there.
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
  return inDirectory(options.directory, error, [&] {
    Code4 context;  // refuses to replace a file, should one appear meanwhile
    context.setReportOpenFailure(false);
    bool done = createSettings(context, options.changerCommand, error) &&
                createChanger(context, options.positions, error) && createDiscs(context, error);
    // The results of appendBlank and the field assignments are not checked, so an engine error
    // from them shows only here.
    if (done && context.errorCode() < 0) {
      error = std::string("writing the tables failed (") + engine::errorText(context.errorCode()) + ")";
      done = false;
    }
    return done;
  });
}
