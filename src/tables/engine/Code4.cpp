/*
 * Implements the engine context's error reporting, the map of shown names that rewrites report
 * details, and the registry of open tables. raise keeps the first negative code: once errorCode_
 * is negative, later raises return -1 without recording or showing anything. Details are rewritten
 * through shownNames_ before the report is built, so a name must be mapped with showNameAs before
 * the error that names it. Data4 registers each table it opens or creates and unregisters it on
 * close; the destructor closes whatever is still registered through closeAll.
 */
#include "tables/engine/Code4.h"

#include <algorithm>
#include <cstdio>

#include "tables/engine/Table.h"
#include "tables/engine/TableName.h"

Code4::Code4() = default;

Code4::~Code4() { closeAll(); }

std::string Code4::reportText(int code, const std::vector<std::string>& details) {
  return reportLines(code, details) + "\r\nPress a key ...";
}

std::string Code4::reportLines(int code, const std::vector<std::string>& details) {
  char number[32];
  // %6d right-aligns the code in six columns: -70 becomes three spaces followed by -70.
  std::snprintf(number, sizeof number, "%6d", code);
  std::string text = "\r\n\r\nError Number";
  text += number;
  text += "\r\n";
  text += engine::errorText(code);
  // Only the first three details reach the report; any further ones are dropped silently.
  for (size_t i = 0; i < details.size() && i < 3; ++i) text += "\r\n" + details[i];
  return text;
}

int Code4::raise(const engine::EngineError& error) {
  return raise(error.code, error.details, error.systemError);
}

int Code4::raise(int code, std::vector<std::string> details) { return raise(code, std::move(details), 0); }

void Code4::showNameAs(const std::string& name, const std::string& shown) {
  // Dropping earlier mappings for the same table first keeps one entry per file, since raise
  // applies every matching pair in order and a later pair would see the already replaced text.
  forgetShownName(name);
  const std::string table = engine::tableFileName(name);
  const std::string shownTable = engine::tableFileName(shown);
  shownNames_.emplace_back(table, shownTable);
  for (const char* extension : {".CDX", ".FPT"}) {
    shownNames_.emplace_back(engine::siblingFileName(table, extension),
                             engine::siblingFileName(shownTable, extension));
  }
}

void Code4::forgetShownName(const std::string& name) {
  const std::string table = engine::tableFileName(name);
  const std::string index = engine::siblingFileName(table, ".CDX");
  const std::string memo = engine::siblingFileName(table, ".FPT");
  shownNames_.erase(std::remove_if(shownNames_.begin(), shownNames_.end(),
                                   [&](const auto& entry) {
                                     return entry.first == table || entry.first == index ||
                                            entry.first == memo;
                                   }),
                    shownNames_.end());
}

int Code4::raise(int code, std::vector<std::string> details, int systemError) {
  // A negative code means an error is still pending; this one is neither recorded nor shown, so
  // the first error stays the one reported.
  if (errorCode_ < 0) return -1;
  errorCode_ = code;
  systemError_ = systemError;
  for (std::string& line : details) {
    // Only a detail equal to a whole normalised file name is replaced; a name inside a longer line
    // stays as it is.
    for (const auto& [name, shown] : shownNames_) {
      if (line == name) line = shown;
    }
  }
  if (reporter_) {
    reporter_->show(reportText(code, details));
    reporter_->waitForKey();
  } else {
    // A program without a reporter (a tool run from a script) may have no
    // keyboard to wait on, and its standard output may be data: the report
    // goes to standard error and asks for no key.
    const std::string text = reportLines(code, details) + "\r\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  return -1;
}

int Code4::closeAll() {
  int result = 0;
  std::vector<std::shared_ptr<engine::Table>> tables;
  // The registry is taken out whole, so it is empty afterwards even when a close fails.
  tables.swap(tables_);
  for (const auto& table : tables) {
    engine::EngineError error;
    // Every table is closed even after a failure, but only the first failure is raised and
    // returned.
    if (!table->close(error) && result == 0) {
      raise(error);
      result = error.code;
    }
  }
  return result;
}

void Code4::registerTable(const std::shared_ptr<engine::Table>& table) { tables_.push_back(table); }

void Code4::unregisterTable(const engine::Table* table) {
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                               [table](const std::shared_ptr<engine::Table>& t) { return t.get() == table; }),
                tables_.end());
}
