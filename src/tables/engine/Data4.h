#pragma once
// Data4: the handle of one open table (dBASE-style data file, with its memo
// file and production compound index when the table has them). A handle of
// none means no open table. Copies of a handle share the same open table
// (same record buffer, same current record); close() on one copy closes it
// for all, and the others then see no open table.
//
// Table names are passed in the program's form ("CTL\_MDC.DBF"); a name
// without extension gets ".DBF", and the name is upper-cased.
// Record numbers are 32-bit, from 1. No tag is ever selected: every move is
// in record-number order.
//
// Results: 0 for success; -1 when the context's error code is negative (every
// operation then fails at once) or the handle is none; the codes named below.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class Code4;
class Field4info;
class Tag4info;

namespace engine {
class Table;
}

class Data4 {
 public:
  // Results of moves.
  static constexpr int kEof = 3;  // positioned past the last record
  static constexpr int kBof = 4;  // moved before record 1

  Data4() = default;
  virtual ~Data4() = default;  // does not close the table
  Data4(const Data4&) = default;
  Data4& operator=(const Data4&) = default;

  // Opens the table `name` (with its memo file when the version byte has its
  // top bit set or the memo flag is set, and its production index when the
  // header marks one) and makes this handle refer to it. Returns 0; on
  // failure the handle is none and the context's code says why (70 or -70 for
  // a file that cannot be opened, -200 for a damaged table, -310 for a damaged
  // index, -340 for a damaged memo file, -400 for an index expression this
  // engine does not evaluate). No record is current afterwards.
  int open(Code4& context, const char* name);
  // Creates the table `name` from `fields` (and a production index with
  // `tags` when given and not empty), replacing an existing file unless the
  // context refuses to; a memo file is written when a field is of type M or
  // G. Returns 0 with the table open; on failure -1, handle none, code set.
  int create(Code4& context, const char* name, const Field4info& fields, const Tag4info* tags);
  // Writes a changed record, closes memo and index files; the handle is none
  // afterwards (also for the copies). Returns 0, or a negative code.
  int close();

  bool isValid() const;
  long recCount() const;  // records, deleted ones included; -1 on error
  long recNo() const;     // current record; 0 when none is current
  int eof() const;        // nonzero past the last record
  int bof() const;        // nonzero after a skip before record 1

  int top();           // record 1; kEof with both flags on an empty table
  int go(long recNo);  // 0; a number outside 1..count raises -70
  int skip(long n);    // 0, kEof past the last, kBof before record 1;
                       // raises -910 with no current record
  int appendStart(int useMemo);
  // Writes the buffer as the new last record. The record and the header's
  // count reach the file at once, unless gatherAppends is on.
  int append();
  int appendBlank();
  // Writes the current record back when a field changed, and every record
  // still in memory with the header's count: a kill after this loses
  // nothing of the table's records. The record stays current.
  int flush();
  // For a table written in one go and worthless until complete (a
  // catalogue): appends are gathered in memory and written in batches, the
  // header's count following each batch. Off by default.
  void gatherAppends(bool on);
  void deleteRec();
  void recall();
  int deleted() const;  // nonzero when the deletion byte is not blank
  int pack();
  // On a table without records: every tag is built in one pass from the keys
  // of the records appended until the table is closed, instead of key by key
  // (a table filled once, such as a catalogue). 0, or -1 when the table has
  // records or no index (then nothing changes and no error is raised).
  int buildTagsAtClose();
  // The first record, from the current one on (record 1 when none is
  // current), whose memo field `fieldName` holds exactly the `length` bytes
  // of `text`: it becomes current and its number is returned. 0 when no
  // record does (positioned past the last, end-of-file set). -1 on an error,
  // raised as a walk with the field's text would raise it (-340 for a
  // damaged memo, -210 for a field the table lacks). Reads the files mapped
  // into memory: the cost of reading both once, whatever the records hold.
  long findMemo(const char* fieldName, const char* text, size_t length);
  // Gives `visit` the memo text of field `fieldName` of every record, first
  // to last, read as findMemo reads them; the position is past the last
  // record afterwards. 0, or -1 when the field is no memo field or a record
  // cannot be read: no error is raised then, for a caller that reads the
  // table another way when this pass fails (and lets that way report it).
  int visitMemos(const char* fieldName, const std::function<void(long recNo, std::string_view text)>& visit);

  // The open table and its context (for the field accessors); none when the
  // handle is none or the table was closed through another copy.
  std::shared_ptr<engine::Table> table() const;
  Code4* context() const { return context_; }

 protected:
  std::shared_ptr<engine::Table> table_;
  Code4* context_ = nullptr;
};
