#pragma once
// DbfFile: the data file of a table (".DBF", FoxPro 2 / dBASE III layout).
// All integers little-endian.
//
//   OFFSET   SIZE  CONTENT
//   0        1     version: 0x03 without memo file, 0xF5 with an FPT memo file
//   1        3     date of last update: year modulo 100, month, day
//   4        4     record count (deleted records included)
//   8        2     header length = file offset of record 1
//   10       2     record length = 1 (deletion byte) + sum of field lengths
//   12       2     reserved, zero
//   14       1     index-update mark (dBASE IV's incomplete-transaction byte):
//                  1 while this engine has changed the production index and
//                  not yet closed the table; 0 otherwise
//   15       13    reserved, zero
//   28       1     flags: 0x01 production (structural) CDX exists, 0x02 memo
//   29       1     code page mark (0x01 = code page 437; 0x00 = none)
//   30       2     zero
//   32       32*n  field descriptors:
//                    0 name (11, NUL padded)  11 type letter  12 displacement (4)
//                    16 length  17 decimals  18 flags  19..31 zero
//   32+32*n  1     0x0D terminator (some writers add one 0x00 after it)
//   hlen     rlen  record 1: deletion byte (' ' active, anything else deleted),
//                  then the fields in descriptor order, no separators
//   ...            records 2..N
//   end      1     0x1A end-of-file mark (may be missing)
//
// Crash safety: appended records reach the file before the header counts
// them, so the header never counts more records than the file holds, and a
// reader of the file never sees a count beyond the records written. By
// default each append is written at once, record first, then the count: a
// table that other programs read while it is open (the control tables), and
// whose every record matters, keeps each one the moment it is appended. A
// table written for speed (a catalogue, which is worthless until it is
// complete) gathers its appends in memory instead and writes them in
// batches, the count in the header following each batch (gatherAppends). On open, the count is the smaller of
// the header's count and the number of whole records the file holds. Packing never rewrites the file in
// place: the kept records go to a new file (writePacked) that the table renames over this one.
//
// Reading: a walk forward through the records (each read the one after the
// previous) is served from records read ahead in one piece, about 64 KiB at
// a time; any other read goes to the file and drops what was read ahead.
// Records written through this object are kept up to date there.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "tables/engine/Today.h"
#include "tables/error/EngineError.h"

namespace engine {

struct DbfField {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N F D L M G P
  uint8_t length = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;  // inside the record; the deletion byte is offset 0
};

class DbfFile {
 public:
  static constexpr uint8_t kVersionPlain = 0x03;
  static constexpr uint8_t kVersionMemo = 0xF5;
  static constexpr uint8_t kFlagIndex = 0x01;
  static constexpr uint8_t kFlagMemo = 0x02;
  static constexpr uint8_t kCodePage437 = 0x01;

  // Reads the header of the table in `file` (open for reading and writing,
  // or read-only for readers that never write); `name` names the file in
  // errors. A damaged file: nullptr and kErrData with the file name and what
  // was wrong.
  static std::unique_ptr<DbfFile> open(std::unique_ptr<File> file, const std::string& name,
                                       EngineError& error);
  // The same for the file at `hostPath`, opened with `mode`. A file that
  // cannot be opened: nullptr, error untouched, `*errnoOut` set (the caller
  // decides between 70 and -70).
  static std::unique_ptr<DbfFile> open(const std::string& hostPath, const std::string& name,
                                       EngineError& error, int* errnoOut,
                                       File::Mode mode = File::Mode::ReadWrite);
  // Writes a new, empty table with `fields` (offsets are computed here) into
  // `file`, just made empty. `withIndex` sets the production-index flag;
  // the header is dated by `today`.
  static std::unique_ptr<DbfFile> create(std::unique_ptr<File> file, const std::string& name,
                                         std::vector<DbfField> fields, bool withIndex, const Today& today,
                                         EngineError& error);
  ~DbfFile();

  const std::string& name() const { return name_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  uint16_t recordLength() const { return recordLength_; }
  uint16_t headerLength() const { return headerLength_; }
  uint32_t recordCount() const { return recordCount_; }
  // The count that the header on the file states. Right after open it is
  // more than recordCount() only when the file was cut short.
  uint32_t statedRecordCount() const { return headerCount_; }
  bool hasMemoFile() const;
  bool hasIndexFile() const;
  bool indexMarkedStale() const { return indexStale_; }

  // Writes the index-update mark at once (set before the first index change,
  // cleared after the index reached the file).
  bool markIndexStale(bool stale, EngineError& error);

  // Reads record `recNo` (1..recordCount) into `out` (recordLength bytes);
  // see Reading above.
  bool read(uint32_t recNo, char* out, EngineError& error);
  // Reads the `count` records from `recNo` on (all within 1..recordCount)
  // into `out` (count * recordLength bytes), written ones with one read.
  bool readRun(uint32_t recNo, uint32_t count, char* out, EngineError& error);
  // Writes an existing record.
  bool write(uint32_t recNo, const char* record, EngineError& error);
  // Adds a record after the last one: written with the header's count at
  // once, or gathered until flush when gatherAppends is on.
  bool append(const char* record, EngineError& error);
  // Gathers appends in memory and writes them in batches (see Crash safety).
  // Turning it off writes what is gathered at the next append or flush.
  void gatherAppends(bool on) { gatherAppends_ = on; }
  // The clock that dates the header when it is written (the local clock
  // unless set).
  void setToday(Today today) { today_ = std::move(today); }
  // Writes gathered records, then the header (count and date).
  bool flush(EngineError& error);
  // Writes gathered records and the header; when anything was written
  // since the file was opened, puts the end mark right after the last record and cuts the
  // file there (dropping what an interrupted append may have left behind).
  bool finish(EngineError& error);
  // Writes gathered records, then into `out` (a new, empty file) this
  // file's header and, in order, the records whose deletion byte is blank,
  // then the end mark. Its header counts them (`kept`), carries today's date
  // and the index-update mark `indexStale`; every other header byte is
  // copied. True once `out` is on stable storage. This file keeps its
  // records.
  bool writePacked(File& out, bool indexStale, uint32_t& kept, EngineError& error);

 private:
  DbfFile() = default;
  bool parseHeader(const std::vector<uint8_t>& header, int64_t fileSize, EngineError& error);
  bool parseFields(const std::vector<uint8_t>& header, EngineError& error);
  bool writeHeaderCount(EngineError& error);
  bool writePending(EngineError& error);
  bool cutAfterLastRecord(EngineError& error);
  bool copyActiveRecords(File& out, uint32_t& kept, EngineError& error);
  bool writePackedHeader(File& out, uint32_t kept, bool indexStale, EngineError& error);
  uint64_t recordOffset(uint32_t recNo) const;
  bool readAhead(uint32_t recNo, EngineError& error);
  void dropReadAhead();
  bool fail(int code, const std::string& what, EngineError& error) const;
  // A failure of a file operation: `what` with the system's reason in words
  // (that of this file's last failure, or `systemError`).
  bool failFile(int code, const std::string& what, EngineError& error) const;
  bool failFile(int code, const std::string& what, int systemError, EngineError& error) const;

  std::unique_ptr<File> file_;
  std::string name_;
  std::vector<DbfField> fields_;
  uint8_t version_ = kVersionPlain;
  uint8_t flags_ = 0;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  uint32_t recordCount_ = 0;   // records including the gathered ones
  uint32_t writtenCount_ = 0;  // records already written to the file
  uint32_t headerCount_ = 0;   // count as the header on the file holds it
  bool indexStale_ = false;
  bool dateStale_ = false;  // a record changed since the header was written
  bool modified_ = false;   // something was written since open
  bool gatherAppends_ = false;
  Today today_ = localToday;
  std::vector<char> pending_;  // gathered records writtenCount_+1 ..
  std::vector<char> ahead_;    // records aheadFirst_ .. read ahead
  uint32_t aheadFirst_ = 0;
  uint32_t aheadCount_ = 0;
  uint32_t lastRead_ = 0;  // the record read last (0: none)
};

}  // namespace engine
