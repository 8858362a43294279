#pragma once
// Table: one open table, shared by the Data4 handles that refer to it. It owns
// the data file, the memo file and the production index, the record buffer and
// the position (current record, end-of-file and beginning-of-file flags).
//
// Every operation that fails fills the EngineError it is given; the handles
// turn that into the context's error report.
//
// Pack writes the kept records to a copy beside the data file (its name with
// "~" added), puts it on stable storage and renames it over the data file,
// so that an interrupted pack leaves either the table as it was or the
// packed table, never a mix. The copy carries the index-update mark; the tags
// are rebuilt after the rename. A copy left by an interrupted pack is removed
// when the table is next opened. The memo file is not changed.
//
// Position: recNo() is 0 when no record is current (after open, create, pack
// and appendStart), count + 1 past the last record (end-of-file), else the
// current record. Leaving a record writes it back first when a field was
// assigned, with its memos and its keys in every tag.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStore.h"
#include "tables/engine/DbfFile.h"
#include "tables/engine/FptFile.h"
#include "tables/engine/TableIndex.h"
#include "tables/error/EngineError.h"

struct FieldDef;
struct TagDef;

namespace engine {

class Table {
 public:
  // Opens the table `name` (already normalised, see TableName.h) in `files`,
  // where its memo and index files are found beside it (TableName.h) and a
  // pack makes its copy; the store must outlive the table. A file that
  // cannot be opened gives nullptr with the error's code untouched, its
  // systemError the reason, and `cannotOpen` set; every other failure sets
  // `error`.
  // Headers written later are dated by `today`.
  static std::unique_ptr<Table> open(FileStore& files, const std::string& name, const Today& today,
                                     EngineError& error, bool& cannotOpen);
  // Creates the table with `fields` and `tags` (may be empty) in `files`,
  // replacing existing files unless `refuseOverwrite`.
  static std::unique_ptr<Table> create(FileStore& files, const std::string& name,
                                       const std::vector<FieldDef>& fields, const std::vector<TagDef>& tags,
                                       bool refuseOverwrite, const Today& today, EngineError& error);
  ~Table();

  bool isOpen() const { return dbf_ != nullptr; }
  const std::string& name() const { return name_; }
  // Writes the current record back, then every gathered record, the index and
  // the header; releases the files. The table is closed even on failure.
  bool close(EngineError& error);

  uint32_t recordCount() const { return dbf_->recordCount(); }
  uint32_t recNo() const { return recNo_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }

  int top(EngineError& error);
  int go(long recNo, EngineError& error);
  int skip(long n, EngineError& error);
  int appendStart(bool useMemo, EngineError& error);
  int append(EngineError& error);
  int appendBlank(EngineError& error);
  // Writes the current record back when it changed, then the records and
  // the header's count still in memory: everything the table holds so far
  // is in the data file afterwards. The index follows at close (its mark in
  // the header tells a reader that meanwhile it may be behind).
  int flush(EngineError& error);
  // See DbfFile::gatherAppends: off (each append written at once) unless
  // turned on.
  void gatherAppends(bool on) { dbf_->gatherAppends(on); }
  void setDeleted(bool deleted);
  bool deleted() const { return record_[0] != ' '; }
  int pack(EngineError& error);

  // Fields of the current record buffer.
  int fieldIndex(const std::string& name) const;
  int fieldCount() const { return static_cast<int>(dbf_->fields().size()); }
  const DbfField& field(int i) const { return dbf_->fields()[static_cast<size_t>(i)]; }
  std::string fieldText(int i) const;
  // The memo text of field i (empty without a memo); kErrMemo on damage.
  bool memoText(int i, std::string& out, EngineError& error);
  // The length of that text, from the memo's block header alone when the
  // text is not in memory; the same checks and errors as memoText.
  bool memoLength(int i, size_t& out, EngineError& error);
  void assignField(int i, const char* data, size_t length);
  // Writes `value` into field i in decimal, right-aligned, with the field's
  // decimals as zeros after a point (N and F fields); all "*" when it is
  // wider than the field. A memo field is left as it is.
  void assignInteger(int i, long value);
  void assignMemo(int i, const char* data, size_t length);

  // The first record from `from` on whose memo field i holds exactly `text`:
  // `found` is its number, or 0 when no record does. The records and memos
  // are read from the files mapped into memory, where the block headers are
  // checked as memoLength checks them; a record that mapping cannot decide
  // (a damaged block number or memo) is read the ordinary way, so the answer
  // and every error (kErrMemo, kErrRead) are those of a walk with memoText.
  // Writes a changed record and gathered appends first. The found record is
  // current afterwards; when none is found, the position is past the last
  // record (end-of-file), where a walk to the end stops.
  bool findMemo(int i, std::string_view text, uint32_t from, uint32_t& found, EngineError& error);
  // Gives `visit` the memo text of field i of every record, first to last,
  // read as findMemo reads them (mapped, else the ordinary way). False on the
  // first record that cannot be read, with `error` set as a walk would set
  // it; the position is past the last record afterwards either way.
  bool visitMemos(int i, const std::function<void(uint32_t recNo, std::string_view text)>& visit,
                  EngineError& error);

  TableIndex* index() { return index_.get(); }
  // On a table without records: the keys of the records appended from now
  // on go into every tag in one pass when the table is closed (see
  // TableIndex::gatherKeysUntilFlush). The index-update mark is set at the
  // first append as always, so a run cut short leaves the tags to be rebuilt
  // at the next open. False (nothing changes) when the table has records or
  // no index.
  bool buildTagsAtClose();

 private:
  struct MemoSlot {
    bool loaded = false;
    bool changed = false;
    std::string text;
  };
  Table() = default;
  bool openCompanions(EngineError& error);
  // Opens the file `name` of this table from its store. A failure is
  // kErrCreate ("`what` cannot be created") for CreateTruncate, else kErrRead
  // ("`what` cannot be opened"), naming `shown`, with the system's reason.
  std::unique_ptr<File> openFile(const std::string& name, const std::string& shown, File::Mode mode,
                                 const std::string& what, EngineError& error) const;
  bool writeBack(EngineError& error);
  bool writeMemos(EngineError& error);
  bool load(uint32_t recNo, EngineError& error);
  void blankBuffer();
  // Sizes the record buffers and memo slots for the data file's fields.
  void prepareBuffers();
  bool markIndexChanging(EngineError& error);
  bool repairIndex(EngineError& error);
  bool memoBlock(int i, uint32_t& block, EngineError& error) const;
  bool memoEqualsAt(int i, std::string_view text, uint32_t recNo, bool& equal, EngineError& error);
  // The pass behind findMemo and visitMemos, from record `from` to the last
  // or until a record stops it (`stoppedAt` that record, else 0). A record
  // whose memo the mapped files give goes to `mapped(recNo, text)`; any
  // other to `ordinary(recNo, stop, error)`, which reads it through the
  // buffer. Each returns whether the pass stops there (`ordinary` returns
  // false on an error). Defined in TableMemoSearch.cpp, its only user.
  template <class Mapped, class Ordinary>
  bool walkMemos(int i, uint32_t from, Mapped mapped, Ordinary ordinary, uint32_t& stoppedAt,
                 EngineError& error);
  void positionPastLast();
  bool writePackedCopy(const std::string& copy, EngineError& error);
  bool replaceData(const std::string& copy, EngineError& error);
  static std::string packedCopyName(const std::string& name) { return name + "~"; }

  FileStore* files_ = nullptr;  // where the files are, not owned
  std::string name_;
  std::unique_ptr<DbfFile> dbf_;
  Today today_;  // dates the data file's header, also after a pack
  std::unique_ptr<FptFile> fpt_;
  std::unique_ptr<TableIndex> index_;
  std::vector<char> record_;
  std::vector<char> original_;  // the record as it is on file, for key updates
  // False after an append: original_ is not copied from each record added
  // (a catalogue appends one a file and never changes them), but read back
  // from the table if the record is changed.
  bool originalHeld_ = true;
  std::vector<MemoSlot> memos_;  // one a field; used by the memo fields only
  // The memo fields' numbers: an append looks at these alone (a catalogue
  // has none, and appends a record a file).
  std::vector<int> memoFields_;
  uint32_t recNo_ = 0;
  bool eof_ = false;
  bool bof_ = false;
  bool changed_ = false;
};

}  // namespace engine
