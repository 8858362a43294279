#include "CatalogueSearch.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "PrefixWalk.h"
#include "platform/File.h"
#include "tables/engine/cdx/CdxIndex.h"

namespace {

constexpr const char* kFileNameTag = "FILENAME";
constexpr const char* kFileNameField = "FILENAME";
constexpr const char* kPathField = "PATH";
constexpr const char* kSizeField = "SIZE";
constexpr const char* kDateField = "DATE";

std::string withoutTrailingBlanks(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string upperTrimmed(std::string text) {
  text = withoutTrailingBlanks(text);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool CatalogueSearch::fail(const std::string& what) {
  problem_ = what;
  return false;
}

bool CatalogueSearch::search(const std::string& name, const std::string& dbfHost, const std::string& cdxHost,
                             std::vector<FoundFile>& found) {
  catalogue_ = name;
  problem_.clear();
  seeks_ = 0;
  TableReader table;
  Fields fields;
  if (!openCatalogue(dbfHost, table, fields)) return false;
  std::vector<FoundFile> matches;
  const bool ok = target_ == Target::Name ? searchByName(cdxHost, table, fields, matches)
                                          : searchByPath(table, fields, matches);
  if (!ok) return false;
  found.insert(found.end(), matches.begin(), matches.end());
  return true;
}

bool CatalogueSearch::openCatalogue(const std::string& dbfHost, TableReader& table, Fields& fields) {
  switch (table.open(dbfHost, catalogue_)) {
    case TableReader::Status::Missing: return fail("the catalogue is missing (" + table.problem() + ")");
    case TableReader::Status::Damaged: return fail("the catalogue is damaged (" + table.problem() + ")");
    case TableReader::Status::Ok: break;
  }
  fields.name = table.field(kFileNameField, "C");
  if (fields.name >= 0) fields.path = table.field(kPathField, "C");
  if (fields.path >= 0) fields.size = table.field(kSizeField, "NF");
  if (fields.size >= 0) fields.date = table.field(kDateField, "D");
  if (fields.date < 0) return fail("not a catalogue (" + table.problem() + ")");
  return true;
}

bool CatalogueSearch::searchByName(const std::string& cdxHost, TableReader& table, const Fields& fields,
                                   std::vector<FoundFile>& found) {
  if (table.indexLeftUnfinished()) return fail("its index was left unfinished by an interrupted writer");
  int errnoValue = 0;
  std::unique_ptr<File> file = File::open(cdxHost, File::Mode::ReadOnly, &errnoValue);
  if (!file) return fail("its index is missing (" + std::string(std::strerror(errnoValue)) + ")");
  engine::EngineError error;
  std::unique_ptr<engine::CdxIndex> index = engine::CdxIndex::open(std::move(file), cdxHost, error);
  if (!index) return fail("its index is damaged (" + describeEngineError(error) + ")");
  engine::CdxTag* tag = index->findTag(kFileNameTag);
  if (!checkTag(tag, fields, table)) return false;

  PrefixWalk walk(*tag, pattern_.ignoresCase());
  const std::string prefix = pattern_.literalPrefix().substr(0, tag->spec().keyLength);
  const bool walked = walk.walk(prefix, [&](const engine::CdxEntry& entry) {
    return visitKey(entry, table, fields, found);
  });
  seeks_ = walk.seeks();
  if (walk.error().failed()) return fail("its index is damaged (" + describeEngineError(walk.error()) + ")");
  return walked;
}

bool CatalogueSearch::checkTag(engine::CdxTag* tag, const Fields& fields, TableReader& table) {
  if (!tag) return fail("its index has no tag FILENAME");
  const engine::CdxTagSpec& spec = tag->spec();
  if (upperTrimmed(spec.expression) != kFileNameField || !spec.filter.empty() || spec.descending ||
      spec.keyLength != table.fieldLength(fields.name)) {
    return fail("its tag FILENAME is not the ascending index of the field FILENAME");
  }
  return true;
}

// A key that matches leads to its record, which must exist and hold that
// very name: otherwise the index belongs to other records.
bool CatalogueSearch::visitKey(const engine::CdxEntry& entry, TableReader& table, const Fields& fields,
                               std::vector<FoundFile>& found) {
  if (!pattern_.matchesStoredName(withoutTrailingBlanks(entry.key), entry.key.size())) return true;
  const std::string record = "record " + std::to_string(entry.recNo);
  if (entry.recNo < 1 || entry.recNo > table.recordCount())
    return fail("its index names " + record + ", which the catalogue does not hold");
  if (!table.read(entry.recNo)) return fail("the catalogue cannot be read (" + table.problem() + ")");
  if (table.text(fields.name) != entry.key) return fail("its index does not match " + record);
  if (!table.deleted()) found.push_back(foundFile(table, fields));
  return true;
}

bool CatalogueSearch::searchByPath(TableReader& table, const Fields& fields, std::vector<FoundFile>& found) {
  for (uint32_t recNo = 1; recNo <= table.recordCount(); ++recNo) {
    if (!table.read(recNo)) return fail("the catalogue cannot be read (" + table.problem() + ")");
    if (table.deleted()) continue;
    FoundFile file = foundFile(table, fields);
    if (pattern_.matches(file.pathAndName)) found.push_back(std::move(file));
  }
  return true;
}

FoundFile CatalogueSearch::foundFile(const TableReader& table, const Fields& fields) const {
  FoundFile file;
  file.catalogue = catalogue_;
  file.pathAndName = joinPath(table.text(fields.path), table.text(fields.name));
  file.size = table.text(fields.size);
  file.date = table.text(fields.date);
  return file;
}

std::string CatalogueSearch::joinPath(const std::string& storedPath, const std::string& storedName) {
  std::string path = withoutTrailingBlanks(storedPath);
  if (!path.empty() && path.back() != '\\') path += "...\\";
  return path + withoutTrailingBlanks(storedName);
}
