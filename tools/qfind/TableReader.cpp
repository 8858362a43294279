/*
 * Gives read-only access to one DbfFile. open checks the file and sizes the record buffer run_.
 * Records are then read into run_ one at a time (read), as a run of records (readRun), or all in
 * turn (scan). select moves current_ to one record inside the run, and text and deleted read from
 * there. Failures are reported as a one-line problem() text with a false or -1 result.
 */
#include "TableReader.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"

TableReader::Status TableReader::open(const std::string& hostPath, const std::string& name) {
  name_ = name;
  problem_.clear();
  engine::EngineError error;
  int errnoValue = 0;
  dbf_ = engine::DbfFile::open(hostPath, name, error, &errnoValue, File::Mode::ReadOnly);
  if (!dbf_) {
    if (error.failed()) {
      problem_ = describeEngineError(error);
      return Status::Damaged;
    }
    // With an errno value the problem is the system's text for it; without one, a generic phrase.
    problem_ = errnoValue != 0 ? std::strerror(errnoValue) : "cannot be opened";
    return Status::Missing;
  }
  // The engine reads the whole records that a short file holds; a search
  // over part of a catalogue would silently miss files.
  if (dbf_->statedRecordCount() > dbf_->recordCount()) {
    problem_ = "cut short: the header counts " + std::to_string(dbf_->statedRecordCount()) +
               " records, the file holds " + std::to_string(dbf_->recordCount());
    // Dropping the file keeps a table that is cut short from being read at all.
    dbf_.reset();
    return Status::Damaged;
  }
  // run_ starts as one blank record, so deleted() and text() read blanks until the first run is
  // read.
  run_.assign(dbf_->recordLength(), ' ');
  return Status::Ok;
}

int TableReader::field(const char* name, const char* types) {
  const std::vector<engine::DbfField>& fields = dbf_->fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name != name) continue;
    if (std::strchr(types, fields[i].type) == nullptr) {
      fail(std::string("field ") + name + " has the type " + fields[i].type);
      return -1;
    }
    return static_cast<int>(i);
  }
  fail(std::string("no field ") + name);
  return -1;
}

int TableReader::fieldLength(int field) const { return dbf_->fields()[static_cast<size_t>(field)].length; }

bool TableReader::readRun(uint32_t recNo, uint32_t count) {
  engine::EngineError error;
  run_.resize(static_cast<size_t>(count) * dbf_->recordLength());
  runStart_ = recNo;
  current_ = 0;
  if (dbf_->readRun(recNo, count, run_.data(), error)) return true;
  // After a failed read the buffer is reset to one blank record, while runStart_ keeps the failed
  // run's start.
  run_.assign(dbf_->recordLength(), ' ');
  return fail(describeEngineError(error));
}

bool TableReader::scan(const std::function<void(uint32_t recNo)>& visit) {
  // With 100-byte records each run takes 655 records; a record longer than kRunBytes still gives
  // runs of one.
  const uint32_t runLimit = std::max<uint32_t>(1, kRunBytes / dbf_->recordLength());
  for (uint32_t first = 1; first <= recordCount(); first += runLimit) {
    // The last run takes what remains: with 1000 records and 655 per run, the runs are 1 to 655
    // and 656 to 1000, that is 345 records.
    const uint32_t count = std::min(runLimit, recordCount() - first + 1);
    if (!readRun(first, count)) return false;
    for (uint32_t recNo = first; recNo < first + count; ++recNo) {
      select(recNo);
      visit(recNo);
    }
  }
  return true;
}

std::string TableReader::text(int field) const {
  const engine::DbfField& f = dbf_->fields()[static_cast<size_t>(field)];
  // The field's offset counts from the start of the current record within run_.
  return std::string(&run_[current_ + f.offset], f.length);
}

bool TableReader::fail(const std::string& what) {
  problem_ = what;
  return false;
}

std::string describeEngineError(const engine::EngineError& error) {
  // Details are "File Name:", the name, then what was wrong.
  if (error.details.size() >= 3) return error.details[2];
  return engine::errorText(error.code);
}
