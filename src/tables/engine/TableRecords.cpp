// Moving through a table's records, appending, marking and packing.
#include <algorithm>
#include <cstdio>

#include "platform/File.h"
#include "tables/engine/Data4.h"
#include "tables/engine/MemoField.h"
#include "tables/engine/Table.h"

namespace engine {

void Table::blankBuffer() {
  std::fill(record_.begin(), record_.end(), ' ');
  original_ = record_;
  originalHeld_ = true;
  for (MemoSlot& slot : memos_) slot = MemoSlot();
}

bool Table::load(uint32_t recNo, EngineError& error) {
  for (MemoSlot& slot : memos_) slot = MemoSlot();
  if (!dbf_->read(recNo, record_.data(), error)) return false;
  original_ = record_;
  originalHeld_ = true;
  recNo_ = recNo;
  eof_ = bof_ = false;
  return true;
}

// Before the first change of the index since it was last closed cleanly, the
// header says so; an interrupted run then leaves the mark for the next open.
bool Table::markIndexChanging(EngineError& error) {
  return !index_ || dbf_->indexMarkedStale() || dbf_->markIndexStale(true, error);
}

bool Table::writeMemos(EngineError& error) {
  for (const int i : memoFields_) {
    MemoSlot& slot = memos_[static_cast<size_t>(i)];
    if (!slot.changed) continue;
    const DbfField& f = field(i);
    uint32_t block = 0;
    if (!slot.text.empty()) {
      if (!fpt_) {
        error.set(kErrWrite, {"File Name:", name_, "the table has no memo file for " + f.name});
        return false;
      }
      if (!fpt_->append(slot.text, block, error)) return false;
    }
    char number[16];
    if (block == 0)
      std::snprintf(number, sizeof number, "%10s", "");
    else
      std::snprintf(number, sizeof number, "%10u", static_cast<unsigned>(block));
    std::copy_n(number, f.length, &record_[f.offset]);
    slot.changed = false;
  }
  return true;
}

// Writes the current record back when a field was assigned: memos first,
// then the record, then its keys.
bool Table::writeBack(EngineError& error) {
  if (!changed_) return true;
  changed_ = false;
  if (recNo_ < 1 || recNo_ > dbf_->recordCount()) return true;
  // The keys to take out are those of the record as appended: read before
  // it is overwritten.
  if (index_ && !originalHeld_ && !dbf_->read(recNo_, original_.data(), error)) return false;
  if (!writeMemos(error) || !dbf_->write(recNo_, record_.data(), error)) return false;
  if (index_ &&
      (!markIndexChanging(error) || !index_->update(original_.data(), record_.data(), recNo_, error)))
    return false;
  original_ = record_;
  originalHeld_ = true;
  return true;
}

int Table::top(EngineError& error) {
  if (!writeBack(error)) return -1;
  if (dbf_->recordCount() == 0) {
    blankBuffer();
    recNo_ = 1;
    eof_ = bof_ = true;
    return Data4::kEof;
  }
  return load(1, error) ? 0 : -1;
}

int Table::go(long recNo, EngineError& error) {
  if (!writeBack(error)) return -1;
  if (recNo < 1 || recNo > static_cast<long>(dbf_->recordCount())) {
    error.set(kErrRead, {"File Name:", name_, "record " + std::to_string(recNo) + " does not exist"});
    return -1;
  }
  return load(static_cast<uint32_t>(recNo), error) ? 0 : -1;
}

int Table::skip(long n, EngineError& error) {
  if (recNo_ == 0) {
    error.set(kErrInfo, {"Skip must be made from valid record number"});
    return -1;
  }
  if (!writeBack(error)) return -1;
  long count = static_cast<long>(dbf_->recordCount());
  long target = static_cast<long>(recNo_) + n;
  if (target > count) {
    blankBuffer();
    recNo_ = static_cast<uint32_t>(count + 1);
    eof_ = true;
    bof_ = false;
    return Data4::kEof;
  }
  if (target < 1) {
    if (count == 0) {
      eof_ = bof_ = true;
      return Data4::kBof;
    }
    if (!load(1, error)) return -1;
    bof_ = true;
    return Data4::kBof;
  }
  return load(static_cast<uint32_t>(target), error) ? 0 : -1;
}

int Table::appendStart(bool useMemo, EngineError& error) {
  if (!writeBack(error)) return -1;
  if (!useMemo) {
    for (const int i : memoFields_) {
      const DbfField& f = field(i);
      std::fill_n(&record_[f.offset], f.length, ' ');
      memos_[static_cast<size_t>(i)] = MemoSlot();
    }
  }
  record_[0] = ' ';
  recNo_ = 0;
  eof_ = bof_ = false;
  changed_ = false;
  return 0;
}

int Table::append(EngineError& error) {
  // With memos kept by appendStart the new record points at the same blocks;
  // memo blocks are never rewritten in place, so sharing them is safe.
  // A table without memo fields (a catalogue) skips the call for each record.
  if ((!memoFields_.empty() && !writeMemos(error)) || !dbf_->append(record_.data(), error)) return -1;
  uint32_t recNo = dbf_->recordCount();
  if (index_ && (!markIndexChanging(error) || !index_->insert(record_.data(), recNo, error))) return -1;
  originalHeld_ = false;  // the record just written (see writeBack)
  recNo_ = recNo;
  eof_ = bof_ = changed_ = false;
  return 0;
}

int Table::appendBlank(EngineError& error) {
  if (appendStart(false, error) != 0) return -1;
  blankBuffer();
  return append(error);
}

int Table::flush(EngineError& error) { return writeBack(error) && dbf_->flush(error) ? 0 : -1; }

void Table::setDeleted(bool deleted) {
  char mark = deleted ? '*' : ' ';
  if (record_[0] == mark) return;
  record_[0] = mark;
  changed_ = true;
}

// Puts the packed copy in place of the data file and opens it. The old file
// stays open until the new one is: the table is closed when that fails.
bool Table::replaceData(const std::string& copy, EngineError& error) {
  int renameError = 0;
  if (!files_->rename(copy, name_, &renameError)) {
    files_->remove(copy);
    error.set(
        kErrWrite,
        {"File Name:", name_, withReason("the packed copy cannot take the place of the table", renameError)},
        renameError);
    return false;
  }
  int errnoValue = 0;
  std::unique_ptr<File> file = files_->open(name_, File::Mode::ReadWrite, &errnoValue);
  std::unique_ptr<DbfFile> packed = file ? DbfFile::open(std::move(file), name_, error) : nullptr;
  if (!packed) {
    if (!error.failed()) error.set(kErrRead, {"File Name:", name_, "the packed table cannot be opened"});
    index_.reset();
    fpt_.reset();
    dbf_.reset();
    return false;
  }
  packed->setToday(today_);
  dbf_ = std::move(packed);
  return true;
}

// The copy is made only once the records in memory are written, so that a
// failure to write them leaves no copy behind.
bool Table::writePackedCopy(const std::string& copy, EngineError& error) {
  if (!dbf_->flush(error)) return false;
  std::unique_ptr<File> out = openFile(copy, name_, File::Mode::CreateTruncate, "the packed copy", error);
  if (!out) return false;
  uint32_t kept = 0;
  const bool written = dbf_->writePacked(*out, index_ != nullptr, kept, error);
  out.reset();
  if (!written) files_->remove(copy);
  return written;
}

int Table::pack(EngineError& error) {
  if (!files_->reaches(name_)) {
    error.set(kErrWrite, {"File Name:", name_, "the path names no place on this machine"});
    return -1;
  }
  const std::string copy = packedCopyName(name_);
  // The old file is marked too, so that whichever file survives the run
  // tells the next open to rebuild the tags.
  if (!writeBack(error) || !markIndexChanging(error) || !writePackedCopy(copy, error) ||
      !replaceData(copy, error))
    return -1;
  if (index_ && !repairIndex(error)) return -1;
  blankBuffer();
  recNo_ = 0;
  eof_ = bof_ = false;
  return 0;
}

}  // namespace engine
