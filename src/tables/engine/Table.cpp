// Opening, creating and closing a table, and its field buffer.
#include "tables/engine/Table.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/MemoField.h"
#include "tables/engine/TableName.h"
#include "tables/engine/Tag4info.h"

namespace engine {

namespace {

// Writes `value` in decimal digits with `decimals` zeros after a point,
// right-aligned in the `width` bytes at `out` with blanks before it; all "*"
// when it is wider. Written from the right straight into place, with no
// digits kept aside: this runs for every record a catalogue gets, into the
// record itself.
void writeInteger(long value, int width, int decimals, char* out) {
  // `at` starts one past the last byte and moves left with every character; put refuses once it
  // reaches `out`. For -42 in width 6 with 1 decimal, it writes '0', '.', '2', '4' and '-',
  // leaving one blank: " -42.0". In width 3, the '4' does not fit and the result is "***".
  char* at = out + width;
  const auto put = [&at, out](char c) {
    if (at == out) return false;
    *--at = c;
    return true;
  };
  const auto tooWide = [out, width] { std::memset(out, '*', static_cast<size_t>(width)); };
  for (int d = 0; d < decimals; ++d) {
    if (!put('0')) return tooWide();
  }
  if (decimals > 0 && !put('.')) return tooWide();
  // Subtracting in unsigned arithmetic gives the magnitude of the most negative long without
  // overflowing a signed negation.
  unsigned long magnitude =
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // The do-while writes one digit even for zero.
  do {
    if (!put(static_cast<char>('0' + magnitude % 10))) return tooWide();
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0 && !put('-')) return tooWide();
  std::memset(out, ' ', static_cast<size_t>(at - out));
}

// Limits on field and record sizes. The record limit includes the deletion byte.
constexpr int kMaxCharLength = 254;
constexpr int kMaxNumericLength = 20;
constexpr size_t kMaxRecordLength = 65535;
constexpr size_t kMemoFieldLength = 10;

// The stored width of a defined field: fixed for D, L and memo fields.
int storedLength(const FieldDef& def) {
  switch (def.type) {
    case 'D':
      return 8;
    case 'L':
      return 1;
    case 'M':
    case 'G':
    case 'P':
      return static_cast<int>(kMemoFieldLength);
    default:
      return def.length;
  }
}

// Decimals are allowed only for N and F fields, and at most length - 2 of them. An N field of
// length 5 may have 3 decimals but not 4.
std::string checkField(const FieldDef& def, int length) {
  if (def.name.empty()) return "a field has no name";
  if (std::string("CNFDLMGP").find(def.type) == std::string::npos || def.type == 0)
    return "field " + def.name + " has an unknown type";
  bool numeric = def.type == 'N' || def.type == 'F';
  int limit = numeric ? kMaxNumericLength : kMaxCharLength;
  if (length < 1 || length > limit) return "field " + def.name + " has an invalid length";
  if (def.decimals < 0 || (def.decimals > 0 && (!numeric || def.decimals > length - 2)))
    return "field " + def.name + " has invalid decimals";
  return std::string();
}

// Fields are laid out in order after the deletion byte at offset 0. C 10 followed by N 5 gives
// offsets 1 and 11, and a record length of 16. A duplicate name is checked only when the field has
// no other fault. The first fault stops creation and names its field.
bool defineFields(const std::vector<FieldDef>& defs, const std::string& name, std::vector<DbfField>& out,
                  EngineError& error) {
  size_t recordLength = 1;
  for (const FieldDef& def : defs) {
    int length = storedLength(def);
    std::string why = checkField(def, length);
    for (const DbfField& earlier : out)
      if (why.empty() && earlier.name == def.name) why = "field " + def.name + " is defined twice";
    if (!why.empty()) {
      error.set(kErrCreate, {"File Name:", name, why});
      return false;
    }
    DbfField field;
    field.name = def.name;
    field.type = def.type;
    field.length = static_cast<uint8_t>(length);
    field.decimals = static_cast<uint8_t>(def.type == 'N' || def.type == 'F' ? def.decimals : 0);
    field.offset = static_cast<uint32_t>(recordLength);
    recordLength += static_cast<size_t>(length);
    out.push_back(field);
  }
  if (out.empty() || recordLength > kMaxRecordLength) {
    error.set(kErrCreate, {"File Name:", name, out.empty() ? "no fields" : "the record is too long"});
    return false;
  }
  return true;
}

// Whether `name` has a place in `files`; when not, a failure of kind `code`.
bool reached(const FileStore& files, const std::string& name, int code, EngineError& error) {
  if (files.reaches(name)) return true;
  error.set(code, {"File Name:", name, "the path names no place on this machine"});
  return false;
}

}  // namespace

Table::~Table() = default;

// cannotOpen is true only when nothing has set an error, as when files.open gave no file. The
// system's errno then goes into error.systemError.
std::unique_ptr<Table> Table::open(FileStore& files, const std::string& name, const Today& today,
                                   EngineError& error, bool& cannotOpen) {
  cannotOpen = false;
  std::unique_ptr<Table> table(new Table);
  table->files_ = &files;
  table->name_ = name;
  table->today_ = today;
  int errnoValue = 0;
  if (files.reaches(name)) files.remove(packedCopyName(name));  // left by a pack that was cut short
  std::unique_ptr<File> file = files.open(name, File::Mode::ReadWrite, &errnoValue);
  if (file) table->dbf_ = DbfFile::open(std::move(file), name, error);
  if (!table->dbf_) {
    cannotOpen = !error.failed();
    // The system's reason travels with the error, which stays unset.
    if (cannotOpen) error.systemError = errnoValue;
    return nullptr;
  }
  table->dbf_->setToday(today);
  // The .FPT and .CDX names must have a place even for a table that uses neither; otherwise
  // opening fails with kErrRead.
  const bool companionsReached =
      files.reaches(siblingFileName(name, ".FPT")) && files.reaches(siblingFileName(name, ".CDX"));
  if (!companionsReached || !table->openCompanions(error)) {
    if (!error.failed()) error.set(kErrRead, {"File Name:", name, "the memo or index file has no place"});
    table->dbf_.reset();
    return nullptr;
  }
  return table;
}

// `shown` is the name used in the message. A failed CreateTruncate is kErrCreate and any other
// mode is kErrRead; both carry the system's reason.
std::unique_ptr<File> Table::openFile(const std::string& name, const std::string& shown, File::Mode mode,
                                      const std::string& what, EngineError& error) const {
  int openError = 0;
  std::unique_ptr<File> file = files_->open(name, mode, &openError);
  if (!file) {
    const bool making = mode == File::Mode::CreateTruncate;
    error.set(making ? kErrCreate : kErrRead,
              {"File Name:", shown,
               withReason(what + (making ? " cannot be created" : " cannot be opened"), openError)},
              openError);
  }
  return file;
}

// The memo file is opened only when the header says there is one and at least one field is M, G or
// P. An index the header marks stale is rebuilt before use, and the buffers are prepared only once
// everything has opened.
bool Table::openCompanions(EngineError& error) {
  const std::vector<DbfField>& fields = dbf_->fields();
  bool memoFields =
      std::any_of(fields.begin(), fields.end(), [](const DbfField& f) { return isMemoType(f.type); });
  if (dbf_->hasMemoFile() && memoFields) {
    const std::string memoName = siblingFileName(name_, ".FPT");
    std::unique_ptr<File> file = openFile(memoName, memoName, File::Mode::ReadWrite, "the memo file", error);
    if (!file || !(fpt_ = FptFile::open(std::move(file), memoName, error))) return false;
  }
  if (dbf_->hasIndexFile()) {
    const std::string indexName = siblingFileName(name_, ".CDX");
    std::unique_ptr<File> file =
        openFile(indexName, indexName, File::Mode::ReadWrite, "the index file", error);
    if (!file || !(index_ = TableIndex::open(std::move(file), indexName, fields, error))) return false;
    if (dbf_->indexMarkedStale() && !repairIndex(error)) return false;
  }
  prepareBuffers();
  return true;
}

// The table was left while its index was being changed: the records are the
// truth, so every tag is built again from them.
bool Table::repairIndex(EngineError& error) {
  // The stale mark is cleared only after the rebuilt tags are flushed. A run cut short before that
  // point leaves the index still marked stale, so the next open rebuilds it again.
  return index_->rebuild(*dbf_, error) && index_->flush(error) && dbf_->markIndexStale(false, error);
}

// Every check (fields, tags, places, overwrite) runs before any file is touched. The .FPT is made
// only when there are memo fields, and the .CDX only when there are tags.
std::unique_ptr<Table> Table::create(FileStore& files, const std::string& name,
                                     const std::vector<FieldDef>& fieldDefs,
                                     const std::vector<TagDef>& tagDefs, bool refuseOverwrite,
                                     const Today& today, EngineError& error) {
  std::vector<DbfField> fields;
  std::vector<CdxTagDefinition> definitions;
  std::string memoName = siblingFileName(name, ".FPT");
  std::string indexName = siblingFileName(name, ".CDX");
  if (!defineFields(fieldDefs, name, fields, error) ||
      !TableIndex::specify(tagDefs, fields, indexName, definitions, error))
    return nullptr;
  if (!reached(files, name, kErrCreate, error) || !reached(files, memoName, kErrCreate, error) ||
      !reached(files, indexName, kErrCreate, error))
    return nullptr;
  if (refuseOverwrite && files.exists(name)) {
    error.set(kErrCreate, {"File Name:", name, "the file exists already"});
    return nullptr;
  }
  // The data file comes last: a table whose header exists has its memo and
  // index files, even when the run is cut short in between.
  std::unique_ptr<Table> table(new Table);
  table->files_ = &files;
  table->name_ = name;
  table->today_ = today;
  const File::Mode making = File::Mode::CreateTruncate;
  bool memoFields =
      std::any_of(fields.begin(), fields.end(), [](const DbfField& f) { return isMemoType(f.type); });
  if (memoFields) {
    std::unique_ptr<File> file = table->openFile(memoName, memoName, making, "the memo file", error);
    if (!file || !(table->fpt_ = FptFile::create(std::move(file), memoName, error))) return nullptr;
  }
  if (!definitions.empty()) {
    std::unique_ptr<File> file = table->openFile(indexName, indexName, making, "the index file", error);
    if (!file ||
        !(table->index_ = TableIndex::create(std::move(file), indexName, fields, definitions, error)))
      return nullptr;
  }
  std::unique_ptr<File> file = table->openFile(name, name, making, "the file", error);
  if (!file) return nullptr;
  // The header records whether an index exists, which openCompanions later reads through
  // hasIndexFile.
  table->dbf_ = DbfFile::create(std::move(file), name, fields, !definitions.empty(), today, error);
  if (!table->dbf_) return nullptr;
  table->prepareBuffers();
  return table;
}

// The record starts as all blanks, held as the original too. memos_ has one slot per field, and
// memoFields_ lists the positions of the memo fields.
void Table::prepareBuffers() {
  record_.assign(dbf_->recordLength(), ' ');
  original_ = record_;
  originalHeld_ = true;
  const std::vector<DbfField>& fields = dbf_->fields();
  memos_.assign(fields.size(), MemoSlot());
  memoFields_.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (isMemoType(fields[i].type)) memoFields_.push_back(static_cast<int>(i));
  }
}

// Only an empty table with an index qualifies; otherwise this returns false and the index is left
// as it is.
bool Table::buildTagsAtClose() {
  if (!index_ || dbf_->recordCount() != 0) return false;
  index_->gatherKeysUntilFlush();
  return true;
}

// Order: pending changes, data file, index, clearing the stale mark, then finish. A failure skips
// the later steps, but every file is released either way. A closed table returns true, so closing
// twice is harmless.
bool Table::close(EngineError& error) {
  if (!dbf_) return true;
  bool ok = writeBack(error) && dbf_->flush(error);
  if (ok && index_) ok = index_->flush(error) && dbf_->markIndexStale(false, error);
  if (ok) ok = dbf_->finish(error);
  index_.reset();
  fpt_.reset();
  dbf_.reset();
  return ok;
}

// Exact name match; -1 when no field has the name.
int Table::fieldIndex(const std::string& name) const {
  const std::vector<DbfField>& fields = dbf_->fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string Table::fieldText(int i) const {
  const DbfField& f = field(i);
  return std::string(&record_[f.offset], f.length);
}

// The first block of field i's memo, from the digits in the record (0: none).
bool Table::memoBlock(int i, uint32_t& block, EngineError& error) const {
  block = 0;
  const DbfField& f = field(i);
  if (!parseMemoBlock(&record_[f.offset], f.length, block)) {
    error.set(kErrMemo, {"File Name:", name_, "memo field " + f.name + " holds no block number"});
    return false;
  }
  if (block != 0 && !fpt_) {
    error.set(kErrMemo, {"File Name:", name_, "the table has no memo file"});
    return false;
  }
  return true;
}

// The first call loads the slot; later calls, and text set by assignMemo, come from the slot
// without reading the file. Block 0 reads nothing.
bool Table::memoText(int i, std::string& out, EngineError& error) {
  MemoSlot& slot = memos_[static_cast<size_t>(i)];
  if (!slot.loaded) {
    uint32_t block = 0;
    if (!memoBlock(i, block, error)) return false;
    if (block != 0 && !fpt_->read(block, slot.text, error)) return false;
    slot.loaded = true;
  }
  out = slot.text;
  return true;
}

// A loaded slot gives its cached size, including text assigned but not yet written. Otherwise only
// the memo's block header is read, and the slot stays unloaded.
bool Table::memoLength(int i, size_t& out, EngineError& error) {
  out = 0;
  const MemoSlot& slot = memos_[static_cast<size_t>(i)];
  if (slot.loaded) {
    out = slot.text.size();
    return true;
  }
  uint32_t block = 0;
  uint32_t length = 0;
  if (!memoBlock(i, block, error) || (block != 0 && !fpt_->length(block, length, error))) return false;
  out = length;
  return true;
}

// Longer data is cut at the field length, and shorter data is padded with blanks: "AB" into 5
// bytes becomes "AB   ".
void Table::assignField(int i, const char* data, size_t length) {
  const DbfField& f = field(i);
  size_t n = std::min<size_t>(length, f.length);
  std::copy_n(data, n, &record_[f.offset]);
  std::fill(record_.begin() + f.offset + n, record_.begin() + f.offset + f.length, ' ');
  changed_ = true;
}

void Table::assignInteger(int i, long value) {
  const DbfField& f = field(i);
  // Memo fields hold block numbers, so they are left alone; only N and F fields get decimals.
  if (isMemoType(f.type)) return;
  writeInteger(value, f.length, f.type == 'N' || f.type == 'F' ? f.decimals : 0, &record_[f.offset]);
  changed_ = true;
}

// Only the slot changes here; the block digits in the record are left untouched.
void Table::assignMemo(int i, const char* data, size_t length) {
  MemoSlot& slot = memos_[static_cast<size_t>(i)];
  slot.text.assign(data, length);
  slot.loaded = true;
  slot.changed = true;
  changed_ = true;
}

}  // namespace engine
