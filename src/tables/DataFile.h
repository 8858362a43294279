#pragma once
// DataFile: the program's handle on one xBase table, through the one engine
// context theDataFileHandler. DataField and MemoField: the two reusable field
// accessors that a DataFile hands out. fileExists: the existence test of a
// path (file or directory).
//
// Sharing: a copy of a DataFile shares the engine handle of its source (same
// table, same current record) but has its own accessors and no definitions.
// No destructor closes the table: close() is called once, on the object that
// opened it, and no copy is used after that.
//
// Calling order: open() or create() before any other table operation, close()
// at the end. A new record is made with appendStart(0), putText/putInt on each
// field and append(), or with appendBlank() and field writes. An appended
// record reaches the file at once, with the header's count (unless the table
// gathers its appends, see Data4::gatherAppends); a changed record reaches
// it when the table leaves it, closes, or flush() is called.

#include <memory>

#include "core/RWCString.h"
#include "screen/BaseLib.h"
#include "tables/DataFileHandler.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

class DataField : public Field4 {
 public:
  // The contents with blanks removed at both ends ("" for an all-blank field).
  DataField& getText(RWCString& out);
  // Logical field: 1 when the first character, upper-cased, is "Y" or "T",
  // else 0. Any other type: the decimal value of the contents.
  DataField& getInt(int& out);
  // The first character; 0 for a field without length.
  DataField& getChar(char& out);
  // Stores the text left-aligned, blank-filled, cut at the field width.
  void putText(const RWCString& value);
  // Logical field: "Y" when value is nonzero, else "N". Any other type: the
  // decimal number right-aligned in the field's width, all "*" when it does
  // not fit. Returns 0.
  int putInt(int value);
};

class MemoField : public Field4memo {
 public:
  // Stores exactly the text as the memo.
  void putText(const RWCString& value);
};

class DataFile : public Data4, public BaseLib {
 public:
  // Not open; accessors unbound; no definitions.
  explicit DataFile(const char* name);
  // Shares the source's engine handle; copies its file name; own accessors
  // (unbound); no definitions.
  DataFile(const DataFile& source);
  DataFile& operator=(const DataFile&) = delete;
  // Frees the definitions; leaves the table open.
  ~DataFile() override;

  // Opens the table (unless already open) and goes to the top: 0 ok, 1 when
  // the engine failed (a missing file gives 1 with nothing on the screen).
  int open();
  // Closes the table (writing a changed record first); the engine's result.
  int close();
  // Gathers a field / tag definition for create(): 0, or -1 out of memory.
  int addField(const char* name, char type, int length, int decimals);
  int addTag(const char* name, const char* expression, const char* filter, int unique, int descending);
  // Creates the table from the definitions, replacing an existing file, and
  // leaves it open: 0 ok (the definitions are freed), 1 failed (no field
  // definitions: nothing written; engine failure: definitions kept).
  int create();

  // Inherited from Data4, in record-number order: recCount(), eof(), go(n),
  // skip(n), appendStart(useMemo), append(), appendBlank(), deleteRec(),
  // recall(), deleted(), pack(), flush(), gatherAppends(on).

  // Binds the one DataField (MemoField) to the named field and returns it.
  // On a table that is not open: "Attempt to access invalid database." on
  // theTextWin, and the accessor unchanged. A name the table lacks: the
  // engine's report (-210), the accessor unbound.
  DataField& field(const char* name);
  MemoField& memo(const char* name);

  const RWCString& name() const { return fileName; }

 private:
  bool reportIfClosed();

  RWCString fileName;
  DataField dataField;
  MemoField memoField;
  std::unique_ptr<Field4info> fieldDefs;
  std::unique_ptr<Tag4info> tagDefs;
};

// Nonzero when `path` (program form, "DISKINFO\CD000041.DBF") names an
// existing file or directory.
int fileExists(const char* path);
