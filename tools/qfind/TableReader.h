#pragma once
// TableReader: read-only access to the records of one table through the
// engine's data-file layer: records by number, field texts by name. The
// search reads tables that other programs may be reading at the same time,
// on media that may be read-only, so it never opens a file for writing.

#include <cstdint>
#include <functional>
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

  // Reads the `count` records from `recNo` on (within 1..recordCount) with
  // one read and makes `recNo` the current record; false with problem() set
  // when they cannot be read.
  bool readRun(uint32_t recNo, uint32_t count);
  bool read(uint32_t recNo) { return readRun(recNo, 1); }
  // Makes every record in turn, from 1 on, the current record and calls
  // `visit` with its number, reading the records in runs of up to
  // kRunBytes. False with problem() set when a run cannot be read.
  bool scan(const std::function<void(uint32_t recNo)>& visit);
  static constexpr uint32_t kRunBytes = 64 * 1024;

  // Makes `recNo`, one of the records of the last run, the current record.
  void select(uint32_t recNo) { current_ = static_cast<size_t>(recNo - runStart_) * dbf_->recordLength(); }
  uint32_t recordLength() const { return dbf_->recordLength(); }

  // Of the current record: the deletion mark, and a field's stored text
  // (blanks included).
  bool deleted() const { return run_[current_] != ' '; }
  std::string text(int field) const;

 private:
  bool fail(const std::string& what);

  std::unique_ptr<engine::DbfFile> dbf_;
  std::vector<char> run_;
  uint32_t runStart_ = 1;
  size_t current_ = 0;
  std::string name_;
  std::string problem_;
};

// The details of an engine error as one line ("what was wrong"), or the
// text of its code when it has none.
std::string describeEngineError(const engine::EngineError& error);
