/*
 * Prints a dBase-style table as text. dumpTable opens the DBF read-only, then its FPT memo file
 * when the table header says it has one, and its CDX index when the header says so or a tag is
 * asked for. writeHeader prints the record count, the fields, the tags and a title line. Records
 * are then printed in record-number order, or in the key order of the named tag. Each cell passes
 * through readable, and memo cells show their length and start. Every failure comes back as text
 * in error with false.
 */
#include "TableDump.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/FileNames.h"
#include "platform/Cp437.h"
#include "platform/File.h"
#include "tables/cdx/CdxIndex.h"
#include "tables/engine/DbfFile.h"
#include "tables/engine/FptFile.h"
#include "tables/engine/MemoField.h"

using namespace engine;

namespace {

constexpr size_t kMemoShown = 60;  // memo characters shown before "..."

// Escapes CR and LF as "\r" and "\n", other control bytes and 0x7F as "\xHH" (byte 1 gives
// "\x01"), passes other ASCII through, and converts bytes of 0x80 and above from code page 437 to
// UTF-8.
std::string readable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      appendUtf8(out, cp437ToUnicode(c));
    }
  }
  return out;
}

// Always returns false, so callers can end with "return failWith(...)". The error is the code's
// text plus each detail after a blank.
bool failWith(std::string& error, const EngineError& engineError) {
  error = errorText(engineError.code);
  for (const std::string& detail : engineError.details) error += " " + detail;
  return false;
}

// The memo text of a record's memo field, shortened for the picture.
std::string memoCell(FptFile* memos, const std::string& blockText, EngineError& error) {
  // An all-blank block field shows "(none)". A bad block number, a missing memo file or a failed
  // read shows "(unreadable)". Block 0 reads nothing and shows "(0) ". A 100-byte memo shows
  // "(100) ", its first 60 bytes and "...".
  if (blockText.find_first_not_of(' ') == std::string::npos) return "(none)";
  uint32_t block = 0;
  std::string text;
  if (!parseMemoBlock(blockText.data(), blockText.size(), block) || !memos ||
      (block != 0 && !memos->read(block, text, error)))
    return "(unreadable)";
  std::string shown = readable(text.substr(0, kMemoShown));
  return "(" + std::to_string(text.size()) + ") " + shown + (text.size() > kMemoShown ? "..." : "");
}

void writeHeader(const DbfFile& dbf, const std::string& path, CdxIndex* index, std::ostream& out) {
  out << path << ": " << dbf.recordCount() << " records\n";
  for (const DbfField& field : dbf.fields()) {
    char line[64];
    // The field name is padded to 10 characters, then the type letter and the length in 3 columns.
    // Decimals follow only for N and F fields.
    std::snprintf(line, sizeof line, "%-10s %c %3d", field.name.c_str(), field.type, field.length);
    out << line;
    if (field.type == 'N' || field.type == 'F') out << " " << static_cast<int>(field.decimals);
    out << "\n";
  }
  for (int i = 0; index && i < index->tagCount(); ++i) {
    const CdxTagDefinition& definition = index->tag(i).definition();
    out << "tag " << definition.name << ": " << definition.expression;
    if (!definition.filter.empty()) out << " FOR " << definition.filter;
    if (definition.unique) out << " UNIQUE";
    if (definition.descending) out << " DESCENDING";
    out << "\n";
  }
  if (dbf.indexMarkedStale()) out << "note: the index was being changed when the table was last left\n";
  out << "\nrecno ";
  for (const DbfField& field : dbf.fields()) {
    std::string title = field.name;
    // Non-memo titles are padded to the field's length so they line up with the raw cells beneath.
    // Memo cells vary in width, so their titles stay short.
    if (!isMemoType(field.type) && title.size() < field.length) title.resize(field.length, ' ');
    out << " " << title;
  }
  out << "\n";
}

bool writeRecord(DbfFile& dbf, FptFile* memos, uint32_t recNo, std::ostream& out, std::string& error) {
  std::vector<char> record(dbf.recordLength());
  EngineError engineError;
  if (!dbf.read(recNo, record.data(), engineError)) return failWith(error, engineError);
  char number[16];
  // The record number is right-aligned in 5 columns, followed by "*" when the deletion byte is not
  // blank; deleted record 12 prints "   12*".
  std::snprintf(number, sizeof number, "%5u%c", recNo, record[0] == ' ' ? ' ' : '*');
  out << number;
  for (const DbfField& field : dbf.fields()) {
    const std::string text(record.data() + field.offset, field.length);
    out << " " << (isMemoType(field.type) ? memoCell(memos, text, engineError) : readable(text));
  }
  out << "\n";
  return true;
}

// Opens read-only. If the file cannot be opened, error holds the system message; if the CDX cannot
// be read, error holds the engine's text. Both failures return null.
std::unique_ptr<CdxIndex> openIndex(const std::string& path, std::string& error) {
  int err = 0;
  std::unique_ptr<File> file = File::open(path, File::Mode::ReadOnly, &err);
  if (!file) {
    error = path + ": cannot open the index: " + systemErrorText(err);
    return nullptr;
  }
  EngineError engineError;
  std::unique_ptr<CdxIndex> index = CdxIndex::open(std::move(file), path, engineError);
  if (!index) failWith(error, engineError);
  return index;
}

bool writeInTagOrder(DbfFile& dbf, FptFile* memos, CdxIndex& index, const std::string& tagName,
                     std::ostream& out, std::string& error) {
  CdxTag* tag = index.findTag(tagName);
  if (!tag) {
    error = "the index has no tag " + tagName;
    return false;
  }
  EngineError engineError;
  CdxEntry entry;
  for (bool more = tag->first(entry, engineError); more; more = tag->next(entry, engineError)) {
    // A tag entry outside 1..recordCount ends the dump with an error instead of reading a record
    // the table does not have.
    if (entry.recNo < 1 || entry.recNo > dbf.recordCount()) {
      error = "tag " + tagName + " names record " + std::to_string(entry.recNo) + ", which the table lacks";
      return false;
    }
    if (!writeRecord(dbf, memos, entry.recNo, out, error)) return false;
  }
  // first and next return false both at the end and on failure; engineError tells them apart, and
  // the || returns false with its text only on failure.
  return !engineError.failed() || failWith(error, engineError);
}

}  // namespace

// The new extension takes the case of the table's own extension, judged by its first character.
// "cd.dbf" with ".FPT" gives "cd.fpt", while "CD.DBF" keeps ".FPT". With no extension, the one
// given is used as is.
std::string companionPath(const std::string& tablePath, const std::string& extension) {
  // A host path: only "/" ends a folder.
  const std::string_view tableExtension = core::extensionOf(tablePath, "/");
  const bool lower = !tableExtension.empty() && std::islower(static_cast<unsigned char>(tableExtension[0]));
  std::string ext = extension;
  if (lower) {
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return core::replaceExtension(tablePath, ext, "/");
}

bool dumpTable(const DumpRequest& request, std::ostream& out, std::string& error) {
  EngineError engineError;
  int err = 0;
  std::unique_ptr<DbfFile> dbf =
      DbfFile::open(request.tablePath, request.tablePath, engineError, &err, File::Mode::ReadOnly);
  if (!dbf) {
    // An engine error means the file was read but is not a valid table; otherwise the system error
    // explains why it could not be opened.
    if (engineError.failed()) return failWith(error, engineError);
    error = request.tablePath + ": cannot open the table: " + systemErrorText(err);
    return false;
  }
  std::unique_ptr<FptFile> memos;
  if (dbf->hasMemoFile()) {
    const std::string memoPath = companionPath(request.tablePath, ".FPT");
    memos = FptFile::open(memoPath, memoPath, engineError, File::Mode::ReadOnly);
    if (!memos) return failWith(error, engineError);
  }
  std::unique_ptr<CdxIndex> index;
  // The index is opened if the header flags it, even when no tag is asked for, so a missing or
  // broken CDX stops that dump too.
  if (dbf->hasIndexFile() || !request.tag.empty()) {
    index = openIndex(companionPath(request.tablePath, ".CDX"), error);
    if (!index) return false;
  }
  writeHeader(*dbf, request.tablePath, index.get(), out);
  // Tag order replaces record-number order entirely. The index cannot be null here, since a
  // requested tag forced it open above.
  if (!request.tag.empty()) return writeInTagOrder(*dbf, memos.get(), *index, request.tag, out, error);
  for (uint32_t recNo = 1; recNo <= dbf->recordCount(); ++recNo) {
    if (!writeRecord(*dbf, memos.get(), recNo, out, error)) return false;
  }
  return true;
}
