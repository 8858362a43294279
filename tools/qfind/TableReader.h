#pragma once
// TableReader: read-only access to the records of one table through the
// engine's data-file layer: records by number, field texts by name. The
// search reads tables that other programs may be reading at the same time,
// on media that may be read-only, so it never opens a file for writing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/engine/DbfFile.h"

class TableReader {
 public:
  enum class Status { Ok, Missing, Damaged };

  // Opens the data file `hostPath`; `name` (program form, "CTL\_MDC.DBF")
  // names it in problems. Missing: the file cannot be opened (problem says
  // why). Damaged: the engine refused it, or the file is shorter than the
  // records its header counts ("cut short").
  Status open(const std::string& hostPath, const std::string& name);
  const std::string& problem() const { return problem_; }

  // The index of field `name` with one of the `types` letters ("C", "N"),
  // or -1 with problem() set.
  int field(const char* name, const char* types);
  int fieldLength(int field) const;

  uint32_t recordCount() const { return dbf_->recordCount(); }
  bool indexLeftUnfinished() const { return dbf_->indexMarkedStale(); }

  // Reads record `recNo` (1..recordCount) into the record buffer; false with
  // problem() set when it cannot be read.
  bool read(uint32_t recNo);
  bool deleted() const { return record_[0] != ' '; }
  // The field's stored text, blanks included.
  std::string text(int field) const;

 private:
  bool fail(const std::string& what);

  std::unique_ptr<engine::DbfFile> dbf_;
  std::vector<char> record_;
  std::string name_;
  std::string problem_;
};

// The details of an engine error as one line ("what was wrong"), or the
// text of its code when it has none.
std::string describeEngineError(const engine::EngineError& error);
