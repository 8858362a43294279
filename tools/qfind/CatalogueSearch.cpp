/*
 * Searches one catalogue table for files whose names or paths match a pattern and appends them as
 * FoundFile entries. search opens the table and checks its fields, then either walks the FILENAME
 * tag of the compound index by the pattern's literal prefix or scans every record for a path
 * match. Index hits are collected first, then read in file order in grouped runs and checked
 * against their keys before being reported. Failures set problem_ through fail, and catalogue_
 * names the table in each result.
 */
#include "CatalogueSearch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "PrefixWalk.h"
#include "catalog/layout/TableLayouts.h"
#include "core/UpperCase.h"
#include "platform/File.h"
#include "platform/MemoryFile.h"
#include "tables/cdx/CdxIndex.h"

namespace {

using catalog::kDateField;
using catalog::kFileNameField;
using catalog::kFileNameTag;
using catalog::kPathField;
using catalog::kSizeField;

constexpr int64_t kWholeIndexBytes = 256 * 1024;  // an index up to this size is read with one read
constexpr uint32_t kGapBytes = 4 * 1024;          // records closer than this share a read

std::string withoutTrailingBlanks(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string upperTrimmed(std::string text) {
  text = withoutTrailingBlanks(text);
  // Leading blanks go too; find_first_not_of gives npos on an all-blank text, which the min clamps
  // to the size.
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  return core::upperCased(text);
}

}  // namespace

// Returns false so that callers can write return fail(...).
bool CatalogueSearch::fail(const std::string& what) {
  problem_ = what;
  return false;
}

bool CatalogueSearch::search(const std::string& name, const std::string& dbfHost, const std::string& cdxHost,
                             std::vector<FoundFile>& found) {
  // Set before opening, since record() stamps each result with it and table.open receives it.
  catalogue_ = name;
  problem_.clear();
  TableReader table;
  Fields fields;
  if (!openCatalogue(dbfHost, table, fields)) return false;
  std::vector<FoundFile> matches;
  const bool ok = target_ == Target::Name ? searchByName(cdxHost, table, fields, matches)
                                          : searchByPath(table, fields, matches);
  if (!ok) return false;
  // Results come after what found already holds; an empty found just takes the vector whole.
  if (found.empty())
    found.swap(matches);
  else
    found.insert(found.end(), std::make_move_iterator(matches.begin()),
                 std::make_move_iterator(matches.end()));
  return true;
}

bool CatalogueSearch::openCatalogue(const std::string& dbfHost, TableReader& table, Fields& fields) {
  switch (table.open(dbfHost, catalogue_)) {
    case TableReader::Status::Missing:
      return fail("the catalogue is missing (" + table.problem() + ")");
    case TableReader::Status::Damaged:
      return fail("the catalogue is damaged (" + table.problem() + ")");
    case TableReader::Status::Ok:
      break;
  }
  // Each lookup runs only when the one before found its field, so table.problem() still gives the
  // reason of the first that failed.
  fields.name = table.field(kFileNameField, "C");
  if (fields.name >= 0) fields.path = table.field(kPathField, "C");
  if (fields.path >= 0) fields.size = table.field(kSizeField, "NF");
  if (fields.size >= 0) fields.date = table.field(kDateField, "D");
  if (fields.date < 0) return fail("not a catalogue (" + table.problem() + ")");
  return true;
}

bool CatalogueSearch::searchByName(const std::string& cdxHost, TableReader& table, const Fields& fields,
                                   std::vector<FoundFile>& found) {
  // The name search depends on the index alone, so a table flagged as having an unfinished index
  // is refused.
  if (table.indexLeftUnfinished()) return fail("its index was left unfinished by an interrupted writer");
  std::unique_ptr<engine::CdxIndex> index = openIndex(cdxHost);
  if (!index) return false;
  engine::CdxTag* tag = index->findTag(kFileNameTag);
  if (!checkTag(tag, fields, table)) return false;
  std::vector<Hit> hits;
  return collectHits(*tag, table, hits) && readHits(hits, table, fields, found);
}

// A small index costs less read whole with one read than page by page; a
// large one is read by the page, so that a seek reads only its own path.
std::unique_ptr<engine::CdxIndex> CatalogueSearch::openIndex(const std::string& cdxHost) {
  int errnoValue = 0;
  std::unique_ptr<File> file = File::open(cdxHost, File::Mode::ReadOnly, &errnoValue);
  if (!file) {
    fail("its index is missing (" + std::string(std::strerror(errnoValue)) + ")");
    return nullptr;
  }
  const int64_t size = file->size();
  // A negative size, an index over 256 KiB or a short read keep the page-by-page file.
  if (size >= 0 && size <= kWholeIndexBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file->read(0, bytes.data(), bytes.size()) == static_cast<long>(bytes.size()))
      file = std::make_unique<MemoryFile>(std::move(bytes));
  }
  engine::EngineError error;
  std::unique_ptr<engine::CdxIndex> index = engine::CdxIndex::open(std::move(file), cdxHost, error);
  if (!index) fail("its index is damaged (" + describeEngineError(error) + ")");
  return index;
}

bool CatalogueSearch::checkTag(engine::CdxTag* tag, const Fields& fields, TableReader& table) {
  if (!tag) return fail("its index has no tag FILENAME");
  const engine::CdxTagDefinition& definition = tag->definition();
  // The prefix walk and the key-to-record comparison in readHits rely on keys being the plain
  // FILENAME field, unfiltered, ascending and of the field's full length.
  if (upperTrimmed(definition.expression) != kFileNameField || !definition.filter.empty() ||
      definition.descending || definition.keyLength != table.fieldLength(fields.name)) {
    return fail("its tag FILENAME is not the ascending index of the field FILENAME");
  }
  return true;
}

bool CatalogueSearch::collectHits(engine::CdxTag& tag, TableReader& table, std::vector<Hit>& hits) {
  PrefixWalk walk(tag, pattern_.ignoresCase());
  // A prefix longer than a key could never match, so it is cut to the key length.
  const std::string prefix = pattern_.literalPrefix().substr(0, tag.definition().keyLength);
  const bool walked = walk.walk(prefix, [&](const engine::CdxEntry& entry) {
    std::string_view name(entry.key);
    // Trailing blanks of the padded key are dropped for matching; the full key length is passed
    // along as well.
    name.remove_suffix(name.size() - std::min(name.size(), name.find_last_not_of(' ') + 1));
    if (!pattern_.matchesStoredName(name, entry.key.size())) return true;
    // A record number outside 1 to recordCount returns false from the callback with the failure
    // set.
    if (entry.recNo < 1 || entry.recNo > table.recordCount())
      return fail("its index names record " + std::to_string(entry.recNo) +
                  ", which the catalogue does not hold");
    hits.push_back(Hit{entry.recNo, entry.key});
    return true;
  });
  // A damaged page reported by the walker takes precedence over the walk's own result.
  if (walk.error().failed()) return fail("its index is damaged (" + describeEngineError(walk.error()) + ")");
  return walked;
}

// Reads the hits' records in file order, records close to each other with
// one read, then reports them in the order of the hits. Each record must
// hold its key's very name: otherwise the index belongs to other records.
bool CatalogueSearch::readHits(const std::vector<Hit>& hits, TableReader& table, const Fields& fields,
                               std::vector<FoundFile>& found) {
  std::vector<uint32_t> wanted;
  for (const Hit& hit : hits) wanted.push_back(hit.recNo);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // Limits in records: with 100-byte records kGapBytes gives a gap limit of 40. The max keeps both
  // at least 1 when a record is longer than the byte limits.
  const uint32_t runLimit = std::max<uint32_t>(1, TableReader::kRunBytes / table.recordLength());
  const uint32_t gapLimit = std::max<uint32_t>(1, kGapBytes / table.recordLength());
  std::vector<Record> records(wanted.size());  // records[i] holds record wanted[i]
  for (size_t i = 0; i < wanted.size();) {
    size_t j = i;
    // Example with gap limit 40: records 5, 30 and 90 give a run of 5 to 30, read as 26 records,
    // and then 90 alone. A run also ends before it would span runLimit records.
    while (j + 1 < wanted.size() && wanted[j + 1] - wanted[j] <= gapLimit &&
           wanted[j + 1] - wanted[i] < runLimit)
      ++j;
    if (!table.readRun(wanted[i], wanted[j] - wanted[i] + 1))
      return fail("the catalogue cannot be read (" + table.problem() + ")");
    for (; i <= j; ++i) {
      table.select(wanted[i]);
      records[i] = record(table, fields);
    }
  }
  found.reserve(found.size() + hits.size());
  std::vector<char> given(wanted.size(), 0);  // a damaged index may name a record twice
  for (const Hit& hit : hits) {
    // Every hit's record is in wanted, so lower_bound finds its exact place.
    const size_t at =
        static_cast<size_t>(std::lower_bound(wanted.begin(), wanted.end(), hit.recNo) - wanted.begin());
    Record& r = records[at];
    // The key is compared with the record's name before deletion is looked at, so a mismatch fails
    // even for a deleted record.
    if (r.name != hit.key) return fail("its index does not match record " + std::to_string(hit.recNo));
    if (r.deleted) continue;
    found.push_back(given[at] ? r.file : std::move(r.file));
    given[at] = 1;
  }
  return true;
}

bool CatalogueSearch::searchByPath(TableReader& table, const Fields& fields, std::vector<FoundFile>& found) {
  // The path search reads every record, skips deleted ones, and matches the joined path and name.
  const bool read = table.scan([&](uint32_t) {
    if (table.deleted()) return;
    Record r = record(table, fields);
    if (pattern_.matches(r.file.pathAndName)) found.push_back(std::move(r.file));
  });
  return read || fail("the catalogue cannot be read (" + table.problem() + ")");
}

CatalogueSearch::Record CatalogueSearch::record(const TableReader& table, const Fields& fields) const {
  Record r;
  r.name = table.text(fields.name);
  r.deleted = table.deleted();
  r.file.catalogue = catalogue_;
  r.file.pathAndName = joinPath(table.text(fields.path), r.name);
  r.file.size = table.text(fields.size);
  r.file.date = table.text(fields.date);
  return r;
}

// Both stored fields are fixed width and padded with blanks, so trailing blanks are dropped before
// joining.
std::string CatalogueSearch::joinPath(const std::string& storedPath, const std::string& storedName) {
  std::string path = withoutTrailingBlanks(storedPath);
  if (!path.empty() && path.back() != '\\') path += "...\\";
  return path + withoutTrailingBlanks(storedName);
}
