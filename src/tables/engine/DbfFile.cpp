/*
 * Reads and writes one dBASE-style data file: open checks the header and field descriptors, create
 * writes a fresh header, and records are read and written through in-memory buffers. Three counts
 * describe the file: recordCount_ counts every record including appends still held in pending_,
 * writtenCount_ the records already on disk, and headerCount_ the count the header holds; flush
 * brings them together by writing pending_ and then the header. Forward reads fill a read-ahead
 * buffer that record writes keep up to date, and a jump drops it. finish flushes and cuts a
 * changed file after its last record, and writePacked copies the undeleted records to another
 * file.
 */
#include "tables/engine/DbfFile.h"

#include <algorithm>
#include <cstdio>

#include "core/ByteOrder.h"
#include "platform/File.h"
#include "tables/engine/MemoField.h"

namespace engine {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kVersionOffset = 0;
constexpr size_t kDateOffset = 1;
constexpr size_t kCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;
constexpr size_t kRecordLengthOffset = 10;
constexpr size_t kIndexMarkOffset = 14;
constexpr size_t kFlagsOffset = 28;
constexpr size_t kCodePageOffset = 29;
constexpr size_t kFieldNameSize = 11;
constexpr size_t kFieldTypeOffset = 11;
constexpr size_t kFieldDisplacementOffset = 12;
constexpr size_t kFieldLengthOffset = 16;
constexpr size_t kFieldDecimalsOffset = 17;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndMark = 0x1A;
// pending_ is written once it reaches this many bytes even while appends are gathered, and packed
// copies are written in pieces of about this size.
constexpr size_t kPendingLimit = 64 * 1024;
// The read-ahead holds as many whole records as fit in this many bytes, and at least one.
constexpr size_t kReadAheadBytes = 64 * 1024;

// Field types accepted on open; parseFields checks the upper-cased type byte against them.
bool knownType(char type) { return std::string("CNFDLMGP").find(type) != std::string::npos; }

// Year modulo 100, month, day, as the header keeps them.
void putDate(const CivilDate& day, uint8_t* date) {
  // Only the last two digits of the year are kept, so years a century apart store the same byte.
  date[0] = static_cast<uint8_t>(day.year % 100);
  date[1] = static_cast<uint8_t>(day.month);
  date[2] = static_cast<uint8_t>(day.day);
}

std::string number(uint64_t n) { return std::to_string(n); }

}  // namespace

DbfFile::~DbfFile() = default;

// A memo file is expected when either the version byte's top bit or the memo flag is set.
bool DbfFile::hasMemoFile() const { return (version_ & 0x80) != 0 || (flags_ & kFlagMemo) != 0; }
bool DbfFile::hasIndexFile() const { return (flags_ & kFlagIndex) != 0; }

bool DbfFile::fail(int code, const std::string& what, EngineError& error) const {
  error.set(code, {"File Name:", name_, what});
  return false;
}

bool DbfFile::failFile(int code, const std::string& what, int systemError, EngineError& error) const {
  error.set(code, {"File Name:", name_, withReason(what, systemError)}, systemError);
  return false;
}

bool DbfFile::failFile(int code, const std::string& what, EngineError& error) const {
  return failFile(code, what, file_ ? file_->lastError() : 0, error);
}

// Records are numbered from 1, record 1 starting right after the header: with header length 97 and
// record length 20, record 3 starts at 97 + 2 * 20 = 137.
uint64_t DbfFile::recordOffset(uint32_t recNo) const {
  return headerLength_ + static_cast<uint64_t>(recNo - 1) * recordLength_;
}

std::unique_ptr<DbfFile> DbfFile::open(const std::string& hostPath, const std::string& name,
                                       EngineError& error, int* errnoOut, File::Mode mode) {
  std::unique_ptr<File> file = File::open(hostPath, mode, errnoOut);
  return file ? open(std::move(file), name, error) : nullptr;
}

std::unique_ptr<DbfFile> DbfFile::open(std::unique_ptr<File> file, const std::string& name,
                                       EngineError& error) {
  // The DbfFile owns the File from here; on any failure below both are freed together with the
  // returned null.
  std::unique_ptr<DbfFile> dbf(new DbfFile);
  dbf->name_ = name;
  dbf->file_ = std::move(file);
  // A file shorter than the fixed header is rejected before any read, so the 32-byte read below
  // never runs past its end.
  int64_t size = dbf->file_->size();
  if (size < static_cast<int64_t>(kHeaderSize)) {
    dbf->fail(kErrData, "the file is shorter than a table header", error);
    return nullptr;
  }
  std::vector<uint8_t> header(kHeaderSize);
  if (dbf->file_->read(0, header.data(), kHeaderSize) != static_cast<long>(kHeaderSize)) {
    dbf->failFile(kErrRead, "the header cannot be read", error);
    return nullptr;
  }
  uint16_t headerLength = getLe16(&header[kHeaderLengthOffset]);
  // The full header is reread only when its stated length fits in the file; otherwise parseHeader
  // sees the 32-byte header and rejects that length, so parseFields never indexes past the vector.
  if (headerLength > kHeaderSize && headerLength <= size) {
    header.resize(headerLength);
    if (dbf->file_->read(0, header.data(), headerLength) != static_cast<long>(headerLength)) {
      dbf->failFile(kErrRead, "the header cannot be read", error);
      return nullptr;
    }
  }
  if (!dbf->parseHeader(header, size, error) || !dbf->parseFields(header, error)) return nullptr;
  return dbf;
}

bool DbfFile::parseHeader(const std::vector<uint8_t>& header, int64_t fileSize, EngineError& error) {
  version_ = header[kVersionOffset];
  // Any version byte other than the two known ones makes the table damaged.
  if (version_ != kVersionPlain && version_ != kVersionMemo) {
    char text[64];
    std::snprintf(text, sizeof text, "unknown version byte 0x%02X", version_);
    return fail(kErrData, text, error);
  }
  headerLength_ = getLe16(&header[kHeaderLengthOffset]);
  recordLength_ = getLe16(&header[kRecordLengthOffset]);
  flags_ = header[kFlagsOffset];
  // A nonzero index mark means the index was left out of date; markIndexStale keeps this byte in
  // step.
  indexStale_ = header[kIndexMarkOffset] != 0;
  if (headerLength_ < kHeaderSize + kDescriptorSize + 1)
    return fail(kErrData, "header length " + number(headerLength_) + " leaves no room for a field", error);
  if (headerLength_ > fileSize)
    return fail(kErrData, "header length " + number(headerLength_) + " lies past the end of the file", error);
  if (recordLength_ < 2)
    return fail(kErrData, "record length " + number(recordLength_) + " is too small", error);
  uint32_t stated = getLe32(&header[kCountOffset]);
  // Whole records after the header: a 1000-byte file with header 97 and record length 20 holds
  // (1000 - 97) / 20 = 45 records, the trailing 3 bytes being ignored.
  uint64_t held = static_cast<uint64_t>(fileSize - headerLength_) / recordLength_;
  // Appends write the record before the count; a count beyond what the file
  // holds can only come from an interrupted write elsewhere, and the whole
  // records are what is there.
  recordCount_ = static_cast<uint32_t>(std::min<uint64_t>(stated, held));
  writtenCount_ = recordCount_;
  // headerCount_ keeps the stated count, so when it differs from the records on disk the next
  // flush rewrites the header.
  headerCount_ = stated;
  return true;
}

bool DbfFile::parseFields(const std::vector<uint8_t>& header, EngineError& error) {
  size_t slot = kHeaderSize;
  // Field data starts at offset 1 because byte 0 of each record is the deletion flag.
  uint32_t offset = 1;
  for (;; slot += kDescriptorSize) {
    // The loop ends at the terminator byte; running out of header before it, or a descriptor that
    // would cross the header's end, makes the table damaged.
    if (slot >= headerLength_) return fail(kErrData, "the field descriptors have no terminator", error);
    if (header[slot] == kTerminator) break;
    if (slot + kDescriptorSize > headerLength_)
      return fail(kErrData, "the field descriptors have no terminator", error);
    const uint8_t* d = &header[slot];
    DbfField field;
    size_t nameLength = 0;
    while (nameLength < kFieldNameSize && d[nameLength] != 0) ++nameLength;
    // The name ends at the first zero byte within 11 bytes and is cut to 10 characters.
    field.name.assign(reinterpret_cast<const char*>(d), std::min<size_t>(nameLength, 10));
    for (char& c : field.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    field.type = static_cast<char>(std::toupper(d[kFieldTypeOffset]));
    field.length = d[kFieldLengthOffset];
    field.decimals = d[kFieldDecimalsOffset];
    field.offset = offset;
    std::string which = "field " + number(fields_.size() + 1) + " ";
    if (field.name.empty()) return fail(kErrData, which + "has no name", error);
    if (!knownType(field.type)) return fail(kErrData, which + field.name + " has an unknown type", error);
    if (field.length == 0) return fail(kErrData, which + field.name + " has no length", error);
    if (isMemoType(field.type) && field.length != 10)
      return fail(kErrData, which + field.name + " is a memo field but not 10 bytes long", error);
    offset += field.length;
    fields_.push_back(field);
  }
  if (fields_.empty()) return fail(kErrData, "the table has no fields", error);
  // The fields plus the flag byte must fill the record exactly: fields of 10 and 8 bytes need a
  // record length of 19.
  if (offset != recordLength_)
    return fail(
        kErrData,
        "record length " + number(recordLength_) + " does not match the fields (" + number(offset) + ")",
        error);
  return true;
}

std::unique_ptr<DbfFile> DbfFile::create(std::unique_ptr<File> file, const std::string& name,
                                         std::vector<DbfField> fields, bool withIndex, const Today& today,
                                         EngineError& error) {
  std::unique_ptr<DbfFile> dbf(new DbfFile);
  dbf->name_ = name;
  dbf->today_ = today;
  bool memo = false;
  // Offsets are recomputed from 1 here, replacing any the caller set, and a single memo-type field
  // makes the table a memo table.
  uint32_t offset = 1;
  for (DbfField& field : fields) {
    field.offset = offset;
    offset += field.length;
    memo = memo || isMemoType(field.type);
  }
  dbf->fields_ = std::move(fields);
  dbf->version_ = memo ? kVersionMemo : kVersionPlain;
  dbf->flags_ = withIndex ? kFlagIndex : 0;
  // One descriptor per field plus the terminator byte: 3 fields give 32 + 96 + 1 = 129.
  dbf->headerLength_ = static_cast<uint16_t>(kHeaderSize + kDescriptorSize * dbf->fields_.size() + 1);
  dbf->recordLength_ = static_cast<uint16_t>(offset);

  // One byte past the header holds the end mark; the count bytes stay zero, so the new table has
  // no records.
  std::vector<uint8_t> bytes(dbf->headerLength_ + 1, 0);
  bytes[kVersionOffset] = dbf->version_;
  putDate(dbf->today_(), &bytes[kDateOffset]);
  putLe16(&bytes[kHeaderLengthOffset], dbf->headerLength_);
  putLe16(&bytes[kRecordLengthOffset], dbf->recordLength_);
  bytes[kFlagsOffset] = dbf->flags_;
  bytes[kCodePageOffset] = kCodePage437;
  for (size_t i = 0; i < dbf->fields_.size(); ++i) {
    const DbfField& field = dbf->fields_[i];
    uint8_t* d = &bytes[kHeaderSize + i * kDescriptorSize];
    std::copy(field.name.begin(), field.name.end(), d);
    d[kFieldTypeOffset] = static_cast<uint8_t>(field.type);
    putLe32(d + kFieldDisplacementOffset, field.offset);
    d[kFieldLengthOffset] = field.length;
    d[kFieldDecimalsOffset] = field.decimals;
  }
  bytes[dbf->headerLength_ - 1] = kTerminator;
  bytes[dbf->headerLength_] = kEndMark;

  dbf->file_ = std::move(file);
  if (!dbf->file_->write(0, bytes.data(), bytes.size())) {
    dbf->failFile(kErrCreate, "the header cannot be written", error);
    return nullptr;
  }
  return dbf;
}

bool DbfFile::markIndexStale(bool stale, EngineError& error) {
  // Writes only on a change, so repeated calls with the same state cost no I/O.
  if (stale == indexStale_) return true;
  uint8_t mark = stale ? 1 : 0;
  if (!file_->write(kIndexMarkOffset, &mark, 1))
    return failFile(kErrWrite, "the header cannot be written", error);
  indexStale_ = stale;
  return true;
}

bool DbfFile::read(uint32_t recNo, char* out, EngineError& error) {
  if (recNo < 1 || recNo > recordCount_)
    return fail(kErrRead, "record " + number(recNo) + " does not exist", error);
  // Only the record right after the last one read counts as a forward walk; lastRead_ moves to
  // recNo before the read itself.
  const bool forward = recNo == lastRead_ + 1;
  lastRead_ = recNo;
  // Records above writtenCount_ are still in pending_, at index recNo - writtenCount_ - 1: with 10
  // written, record 12 is the second pending record.
  if (recNo > writtenCount_) {
    std::copy_n(&pending_[static_cast<size_t>(recNo - writtenCount_ - 1) * recordLength_], recordLength_,
                out);
    return true;
  }
  // A jump drops the read-ahead and reads the one record straight from the file.
  if (!forward) {
    dropReadAhead();
    if (file_->read(recordOffset(recNo), out, recordLength_) != recordLength_)
      return failFile(kErrRead, "record " + number(recNo) + " cannot be read", error);
    return true;
  }
  // A forward read outside the buffered range refills the buffer starting at recNo; the first read
  // of record 1 always does, the range being empty.
  if (recNo >= aheadFirst_ + aheadCount_ || recNo < aheadFirst_) {
    if (!readAhead(recNo, error)) return false;
  }
  std::copy_n(&ahead_[static_cast<size_t>(recNo - aheadFirst_) * recordLength_], recordLength_, out);
  return true;
}

// Reads the written records from `recNo` on, up to the read-ahead size.
bool DbfFile::readAhead(uint32_t recNo, EngineError& error) {
  // With record length 100, 655 records fit in 64 KiB; the count is cut at writtenCount_, so
  // pending records are never read from disk.
  const uint32_t fit = static_cast<uint32_t>(std::max<size_t>(1, kReadAheadBytes / recordLength_));
  const uint32_t count = std::min(fit, writtenCount_ - recNo + 1);
  ahead_.resize(static_cast<size_t>(count) * recordLength_);
  if (file_->read(recordOffset(recNo), ahead_.data(), ahead_.size()) != static_cast<long>(ahead_.size())) {
    dropReadAhead();
    return failFile(kErrRead, "record " + number(recNo) + " cannot be read", error);
  }
  aheadFirst_ = recNo;
  aheadCount_ = count;
  return true;
}

void DbfFile::dropReadAhead() {
  aheadFirst_ = aheadCount_ = 0;
  ahead_.clear();
}

bool DbfFile::readRun(uint32_t recNo, uint32_t count, char* out, EngineError& error) {
  if (count == 0) return true;
  const uint64_t last = static_cast<uint64_t>(recNo) + count - 1;
  if (recNo < 1 || last > recordCount_)
    return fail(kErrRead, "records " + number(recNo) + " to " + number(last) + " do not exist", error);
  // A run reaching into pending records is read one record at a time through read; otherwise it is
  // one file read.
  if (last > writtenCount_) {
    // Gathered records are still in memory: one at a time.
    for (uint32_t i = 0; i < count; ++i)
      if (!read(recNo + i, out + static_cast<size_t>(i) * recordLength_, error)) return false;
    return true;
  }
  const size_t length = static_cast<size_t>(count) * recordLength_;
  if (file_->read(recordOffset(recNo), out, length) != static_cast<long>(length))
    return failFile(kErrRead, "records " + number(recNo) + " to " + number(last) + " cannot be read", error);
  return true;
}

bool DbfFile::write(uint32_t recNo, const char* record, EngineError& error) {
  if (recNo < 1 || recNo > recordCount_)
    return fail(kErrWrite, "record " + number(recNo) + " does not exist", error);
  if (recNo > writtenCount_) {
    std::copy_n(record, recordLength_,
                &pending_[static_cast<size_t>(recNo - writtenCount_ - 1) * recordLength_]);
    return true;
  }
  // A written record held in the read-ahead is updated there too, so a later forward read does not
  // return the old bytes.
  if (recNo >= aheadFirst_ && recNo < aheadFirst_ + aheadCount_)
    std::copy_n(record, recordLength_, &ahead_[static_cast<size_t>(recNo - aheadFirst_) * recordLength_]);
  if (!file_->write(recordOffset(recNo), record, recordLength_)) {
    dropReadAhead();
    return failFile(kErrWrite, "record " + number(recNo) + " cannot be written", error);
  }
  // dateStale_ makes the next flush rewrite the header date even when the count is unchanged.
  dateStale_ = true;
  modified_ = true;
  return true;
}

bool DbfFile::append(const char* record, EngineError& error) {
  // The count is 32-bit, so an append beyond UINT32_MAX records is refused.
  if (recordCount_ == UINT32_MAX) return fail(kErrWrite, "the table is full", error);
  pending_.insert(pending_.end(), record, record + recordLength_);
  ++recordCount_;
  modified_ = true;
  // Without gathering each append is flushed at once, record then header count; with it, only when
  // pending_ reaches kPendingLimit.
  if (!gatherAppends_ || pending_.size() >= kPendingLimit) return flush(error);
  return true;
}

bool DbfFile::writePending(EngineError& error) {
  if (pending_.empty()) return true;
  // The end mark follows the new records in the same write.
  pending_.push_back(static_cast<char>(kEndMark));
  // Pending records start at record writtenCount_ + 1, over the previous end mark.
  bool ok = file_->write(recordOffset(writtenCount_ + 1), pending_.data(), pending_.size());
  pending_.clear();
  if (!ok) {
    // On failure the gathered records leave the count as well; their bytes were already discarded
    // with pending_.
    recordCount_ = writtenCount_;
    return failFile(kErrWrite, "records cannot be written", error);
  }
  writtenCount_ = recordCount_;
  return true;
}

bool DbfFile::writeHeaderCount(EngineError& error) {
  // The date (3 bytes) and the count (4 bytes) are adjacent in the header, so one write from
  // kDateOffset updates both.
  uint8_t bytes[7];
  putDate(today_(), bytes);
  putLe32(bytes + 3, writtenCount_);
  if (!file_->write(kDateOffset, bytes, sizeof bytes))
    return failFile(kErrWrite, "the header cannot be written", error);
  headerCount_ = writtenCount_;
  dateStale_ = false;
  return true;
}

bool DbfFile::flush(EngineError& error) {
  if (!writePending(error)) return false;
  // Nothing to write when the header already holds the on-disk count and no record was rewritten
  // since.
  if (headerCount_ == writtenCount_ && !dateStale_) return true;
  return writeHeaderCount(error);
}

bool DbfFile::finish(EngineError& error) {
  if (!flush(error)) return false;
  // Only a modified file is cut; an unchanged file stays as it was opened.
  return !modified_ || cutAfterLastRecord(error);
}

bool DbfFile::cutAfterLastRecord(EngineError& error) {
  uint8_t endMark = kEndMark;
  // The end mark goes right after the last record and the file is truncated one byte later,
  // dropping anything beyond it.
  uint64_t end = recordOffset(recordCount_ + 1);
  if (!file_->write(end, &endMark, 1) || !file_->truncate(end + 1))
    return failFile(kErrWrite, "the file cannot be cut after its last record", error);
  return true;
}

// The records are read in a forward walk (read ahead) and written in pieces
// of about the size of the gathered appends.
bool DbfFile::copyActiveRecords(File& out, uint32_t& kept, EngineError& error) {
  kept = 0;
  std::vector<char> record(recordLength_);
  std::vector<char> piece;
  piece.reserve(kPendingLimit + recordLength_ + 1);
  uint64_t at = headerLength_;
  for (uint32_t recNo = 1; recNo <= recordCount_; ++recNo) {
    if (!read(recNo, record.data(), error)) return false;
    // A record whose first byte is not blank is deleted and left out of the copy.
    if (record[0] != ' ') continue;
    piece.insert(piece.end(), record.begin(), record.end());
    ++kept;
    // A piece is written once it reaches kPendingLimit; the remainder goes out with the end mark
    // after the loop.
    if (piece.size() < kPendingLimit) continue;
    if (!out.write(at, piece.data(), piece.size()))
      return failFile(kErrWrite, "the packed copy cannot be written", out.lastError(), error);
    at += piece.size();
    piece.clear();
  }
  // Written even when no record is kept, so the packed copy always ends with the end mark.
  piece.push_back(static_cast<char>(kEndMark));
  if (!out.write(at, piece.data(), piece.size()))
    return failFile(kErrWrite, "the packed copy cannot be written", out.lastError(), error);
  return true;
}

bool DbfFile::writePackedHeader(File& out, uint32_t kept, bool indexStale, EngineError& error) {
  // Starts from the current header read back from the file, keeping descriptors and flags, then
  // sets the date, the kept count and the index mark.
  std::vector<uint8_t> header(headerLength_);
  if (file_->read(0, header.data(), header.size()) != static_cast<long>(header.size()))
    return failFile(kErrRead, "the header cannot be read", error);
  putDate(today_(), &header[kDateOffset]);
  putLe32(&header[kCountOffset], kept);
  header[kIndexMarkOffset] = indexStale ? 1 : 0;
  if (!out.write(0, header.data(), header.size()))
    return failFile(kErrWrite, "the packed copy cannot be written", out.lastError(), error);
  return true;
}

bool DbfFile::writePacked(File& out, bool indexStale, uint32_t& kept, EngineError& error) {
  kept = 0;
  // flush runs first so appends still in memory reach the source file; the header is written only
  // after all the records.
  if (!flush(error) || !copyActiveRecords(out, kept, error) ||
      !writePackedHeader(out, kept, indexStale, error))
    return false;
  // Success is reported only once the copy has been synced to storage.
  if (!out.sync())
    return failFile(kErrWrite, "the packed copy cannot be put on stable storage", out.lastError(), error);
  return true;
}

}  // namespace engine
