/*
 * Implements the typed reads and writes of the field accessors, and DataFile's open, create and
 * field lookup, on top of the engine classes and the shared context theDataFileHandler. Engine
 * success is judged from the context's errorCode after each call, and on failure table_ is reset.
 * addField and addTag gather definitions on demand, and create consumes them.
 */
#include "tables/DataFile.h"

#include <cctype>

#include "platform/File.h"
#include "platform/HostPath.h"
#include "screen/TextWin.h"

DataField& DataField::getText(RWCString& out) {
  out = RWCString(text()).strip();
  return *this;
}

DataField& DataField::getInt(int& out) {
  if (type() == 'L') {
    // The cast to unsigned char keeps toupper defined for characters above 127.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(firstChar())));
    out = (c == 'Y' || c == 'T') ? 1 : 0;
  } else {
    out = static_cast<int>(intValue());
  }
  return *this;
}

DataField& DataField::getChar(char& out) {
  out = firstChar();
  return *this;
}

void DataField::putText(const RWCString& value) { assign(value.data(), value.length()); }

int DataField::putInt(int value) {
  if (type() == 'L')
    assign(value != 0 ? "Y" : "N");
  else
    assignInt(value);
  // Always 0, whatever the engine's assign calls did.
  return 0;
}

void MemoField::putText(const RWCString& value) { assign(value.data(), value.length()); }

DataFile::DataFile(const char* name) : fileName(name ? name : "") {}

// Shares the engine handle (Data4 part); BaseLib, accessors and definitions
// start fresh.
DataFile::DataFile(const DataFile& source) : Data4(source), BaseLib(), fileName(source.fileName) {}

DataFile::~DataFile() = default;

int DataFile::open() {
  // An already open table is not reopened but still goes back to the top.
  if (!isValid()) {
    Data4::open(theDataFileHandler, fileName.data());
    if (theDataFileHandler.errorCode() != 0) {
      table_.reset();
      return 1;
    }
  }
  top();
  return 0;
}

int DataFile::close() { return Data4::close(); }

int DataFile::addField(const char* name, char type, int length, int decimals) {
  if (!fieldDefs) fieldDefs = std::make_unique<Field4info>(theDataFileHandler);
  return fieldDefs->add(name, type, length, decimals);
}

int DataFile::addTag(const char* name, const char* expression, const char* filter, int unique,
                     int descending) {
  if (!tagDefs) tagDefs = std::make_unique<Tag4info>(theDataFileHandler);
  return tagDefs->add(name, expression, filter, unique, descending);
}

int DataFile::create() {
  // Without any addField call there is nothing to create and no engine call is made.
  if (!fieldDefs) return 1;
  Data4::create(theDataFileHandler, fileName.data(), *fieldDefs, tagDefs.get());
  if (theDataFileHandler.errorCode() != 0) {
    table_.reset();
    return 1;
  }
  // The definitions are freed only on success, so a failed create leaves them for another attempt.
  fieldDefs.reset();
  tagDefs.reset();
  return 0;
}

bool DataFile::reportIfClosed() {
  if (isValid()) return false;
  theTextWin.newline().write("Attempt to access invalid database.");
  return true;
}

DataField& DataFile::field(const char* name) {
  // The one accessor is rebound on each call. On a closed table it keeps its previous binding, so
  // a caller writing through it reaches the field last bound.
  if (!reportIfClosed()) dataField.init(*this, name);
  return dataField;
}

MemoField& DataFile::memo(const char* name) {
  if (!reportIfClosed()) memoField.init(*this, name);
  return memoField;
}

int fileExists(const char* path) {
  // A null path is treated as empty, and a path hostPath cannot map gives 0.
  std::optional<std::string> host = hostPath(path ? path : "");
  return host && pathExists(*host) ? 1 : 0;
}
