/*
 * Compiles each tag of a compound index against the table's fields and keeps the tags in step with
 * the records. Both open and create go through CdxIndex and then compileTags, so a TableIndex is
 * returned only when every tag has compiled. insert either puts each key into its tag at once or,
 * while gathering, adds it to one pair buffer per tag. buildGathered, reached from flush or
 * update, sorts those buffers and builds each tag in one pass. rebuild reads the data file and
 * builds every tag the same way.
 */
#include "tables/engine/TableIndex.h"

#include <algorithm>

#include "tables/cdx/CdxKey.h"
#include "tables/engine/Tag4info.h"

namespace engine {

namespace {

// Decoded index pages kept in memory. A catalogue of a million files has
// about 28,000 pages in its tag; with fewer in memory, appends in scattered
// key order write and read pages back over and over. At about 1.2 KB a page
// this stays well under 100 MB.
constexpr size_t kCachedPages = 65536;

}  // namespace

TableIndex::~TableIndex() = default;

std::unique_ptr<TableIndex> TableIndex::open(std::unique_ptr<File> file, const std::string& name,
                                             const std::vector<DbfField>& fields, EngineError& error) {
  std::unique_ptr<TableIndex> index(new TableIndex);
  index->name_ = name;
  // When CdxIndex::open returns null without setting the error, a general kErrRead is set, so a
  // null result always comes with a failed error.
  index->file_ = CdxIndex::open(std::move(file), name, error);
  if (!index->file_) {
    if (!error.failed()) error.set(kErrRead, {"File Name:", name, "the index file cannot be opened"});
    return nullptr;
  }
  index->file_->setCacheLimit(kCachedPages);
  // A tag that fails to compile makes open return null, and the unique_ptr destroys the partly
  // built index.
  if (!index->compileTags(fields, error)) return nullptr;
  return index;
}

bool TableIndex::compileTags(const std::vector<DbfField>& fields, EngineError& error) {
  // tags_ is filled in the file's tag order, so position i in tags_, gathered_ and rebuild's pairs
  // all refer to the file's tag i.
  for (int i = 0; i < file_->tagCount(); ++i) {
    CompiledTag compiled;
    compiled.tag = &file_->tag(i);
    const CdxTagDefinition& definition = compiled.tag->definition();
    std::string why;
    // `why` receives the reason for a failure. The filter is compiled only after the key succeeds,
    // so `why` holds the first failure.
    compiled.key = KeyExpression::compile(definition.expression, fields, why);
    if (compiled.key && !definition.filter.empty())
      compiled.filter = FilterExpression::compile(definition.filter, fields, why);
    if (!compiled.key || (!definition.filter.empty() && !compiled.filter)) {
      error.set(kErrExpression, {"File Name:", name_, "tag " + definition.name + ": " + why});
      return false;
    }
    // If the file gives a key length of 10 and the expression yields 12, open fails with kErrIndex
    // and the message names both numbers.
    if (compiled.key->keyLength() != definition.keyLength) {
      error.set(kErrIndex,
                {"File Name:", name_,
                 "tag " + definition.name + ": key length " + std::to_string(definition.keyLength) +
                     " does not match its expression (" + std::to_string(compiled.key->keyLength()) + ")"});
      return false;
    }
    // The file does not record the key type; the expression decides it.
    if (!compiled.tag->setKeyType(compiled.key->keyType(), error)) return false;
    tags_.push_back(std::move(compiled));
  }
  return true;
}

bool TableIndex::specify(const std::vector<TagDef>& tags, const std::vector<DbfField>& fields,
                         const std::string& name, std::vector<CdxTagDefinition>& definitions,
                         EngineError& error) {
  for (const TagDef& def : tags) {
    // Duplicates are checked against everything already in `definitions`, including entries that
    // were there before the call.
    for (const CdxTagDefinition& earlier : definitions) {
      if (earlier.name == def.name) {
        error.set(kErrCreate, {"File Name:", name, "tag " + def.name + " is defined twice"});
        return false;
      }
    }
    std::string why;
    std::unique_ptr<KeyExpression> key = KeyExpression::compile(def.expression, fields, why);
    // The filter is compiled only to check it and is then discarded.
    bool filterOk = def.filter.empty() || FilterExpression::compile(def.filter, fields, why) != nullptr;
    // With an empty name but a key and filter that compile, `why` stays empty and the message
    // reads "no name".
    if (def.name.empty() || !key || !filterOk) {
      error.set(kErrExpression,
                {"File Name:", name, "tag " + def.name + ": " + (why.empty() ? "no name" : why)});
      return false;
    }
    CdxTagDefinition definition;
    definition.name = def.name;
    definition.expression = def.expression;
    definition.filter = def.filter;
    // Length and type come from the compiled key, so compileTags' length check agrees for an index
    // made from these definitions.
    definition.keyLength = key->keyLength();
    definition.keyType = key->keyType();
    definition.unique = def.unique;
    definition.descending = def.descending;
    definitions.push_back(definition);
  }
  return true;
}

std::unique_ptr<TableIndex> TableIndex::create(std::unique_ptr<File> file, const std::string& name,
                                               const std::vector<DbfField>& fields,
                                               const std::vector<CdxTagDefinition>& definitions,
                                               EngineError& error) {
  std::unique_ptr<TableIndex> index(new TableIndex);
  index->name_ = name;
  index->file_ = CdxIndex::create(std::move(file), name, definitions, error);
  if (!index->file_) {
    if (!error.failed()) error.set(kErrCreate, {"File Name:", name, "the index file cannot be created"});
    return nullptr;
  }
  index->file_->setCacheLimit(kCachedPages);
  if (!index->compileTags(fields, error)) return nullptr;
  return index;
}

bool TableIndex::insert(const char* record, uint32_t recNo, EngineError& error) {
  if (gathering_) {
    // The gathering buffers are made at the first insert, one per tag, with that tag's key length
    // and pad byte.
    if (gathered_.empty()) {
      for (CompiledTag& t : tags_)
        gathered_.emplace_back(t.tag->definition().keyLength, CdxKey::padByte(t.tag->definition().keyType));
    }
    for (size_t i = 0; i < tags_.size(); ++i) {
      if (!tags_[i].takes(record)) continue;
      std::string_view key;
      // When keyInPlace gives the key straight from the record bytes, it is added without the
      // string that evaluate builds.
      if (tags_[i].key->keyInPlace(record, key))
        gathered_[i].add(key, recNo);
      else
        gathered_[i].add(tags_[i].key->evaluate(record), recNo);
    }
    return true;
  }
  for (CompiledTag& t : tags_) {
    // This stops at the first tag that fails, so earlier tags already hold the new key.
    if (t.takes(record) && !t.tag->insert(t.key->evaluate(record), recNo, error)) return false;
  }
  return true;
}

bool TableIndex::update(const char* oldRecord, const char* newRecord, uint32_t recNo, EngineError& error) {
  // Gathered keys are built into the tags first, so the old key can be found and removed.
  if (!buildGathered(error)) return false;
  for (CompiledTag& t : tags_) {
    bool had = t.takes(oldRecord);
    bool has = t.takes(newRecord);
    std::string oldKey = t.key->evaluate(oldRecord);
    std::string newKey = t.key->evaluate(newRecord);
    // If the filter gives the same result for both records and the key is the same, the tag is
    // left alone. If the filter passed only the old record, its key is removed and nothing is
    // inserted.
    if (had == has && oldKey == newKey) continue;
    if (had && !t.tag->remove(oldKey, recNo, error)) return false;
    if (has && !t.tag->insert(newKey, recNo, error)) return false;
  }
  return true;
}

bool TableIndex::rebuild(DbfFile& dbf, EngineError& error) {
  gathering_ = false;
  gathered_.clear();
  std::vector<CdxPairBuffer> pairs;
  for (CompiledTag& t : tags_)
    pairs.emplace_back(t.tag->definition().keyLength, CdxKey::padByte(t.tag->definition().keyType));
  std::vector<char> record(dbf.recordLength());
  // Only a tag's filter keeps a record out; every record from 1 to the count is read into one
  // reused buffer.
  for (uint32_t recNo = 1; recNo <= dbf.recordCount(); ++recNo) {
    if (!dbf.read(recNo, record.data(), error)) return false;
    for (size_t i = 0; i < tags_.size(); ++i) {
      if (tags_[i].takes(record.data())) pairs[i].add(tags_[i].key->evaluate(record.data()), recNo);
    }
  }
  for (size_t i = 0; i < tags_.size(); ++i) {
    pairs[i].sort(tags_[i].tag->definition().unique);
    if (!tags_[i].tag->buildSorted(pairs[i], error)) return false;
  }
  return true;
}

// Leaves the gathering: each tag is built from its keys in one pass.
bool TableIndex::buildGathered(EngineError& error) {
  if (!gathering_) return true;
  // gathering_ is cleared before building, so after a failure later calls return at once and
  // inserts go into the tags key by key.
  gathering_ = false;
  for (size_t i = 0; i < gathered_.size(); ++i) {
    gathered_[i].sort(tags_[i].tag->definition().unique);
    if (!tags_[i].tag->buildSorted(gathered_[i], error)) return false;
    // Each buffer is replaced by an empty one as soon as its tag is built, which frees its pairs
    // before the next tag is sorted.
    gathered_[i] = CdxPairBuffer(gathered_[i].keyLength(),
                                 CdxKey::padByte(tags_[i].tag->definition().keyType));  // frees the pairs
  }
  gathered_.clear();
  return true;
}

// The file's pages are written only after the gathered keys are built successfully.
bool TableIndex::flush(EngineError& error) { return buildGathered(error) && file_->flush(error); }

}  // namespace engine
