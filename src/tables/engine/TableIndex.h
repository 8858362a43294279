#pragma once
// TableIndex: the production compound index of an open table, with each tag's
// key and filter expression compiled against the table's fields. It keeps the
// tags true as records are appended, changed and packed.
//
// Staleness: the table's header carries an index-update mark (DbfFile) that
// Table sets before the first change of the index and clears after the index
// has reached the file at close. A table opened with the mark still set was
// interrupted while its index was being changed: Table then rebuilds every tag
// from the records before anything else.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/cdx/CdxIndex.h"
#include "tables/cdx/CdxPairBuffer.h"
#include "tables/engine/DbfFile.h"
#include "tables/engine/KeyExpression.h"
#include "tables/error/EngineError.h"

struct TagDef;

namespace engine {

class TableIndex {
 public:
  // Reads the index in `file` (open for reading and writing; `name` names it
  // in errors) and compiles every tag. A tag whose expression or filter
  // this engine does not evaluate is kErrExpression; a tag whose key length
  // or type disagrees with its expression is kErrIndex.
  static std::unique_ptr<TableIndex> open(std::unique_ptr<File> file, const std::string& name,
                                          const std::vector<DbfField>& fields, EngineError& error);
  // Checks tag definitions against the fields (kErrExpression or kErrCreate)
  // and gives the tag definitions of the file. Writes nothing.
  static bool specify(const std::vector<TagDef>& tags, const std::vector<DbfField>& fields,
                      const std::string& name, std::vector<CdxTagDefinition>& definitions,
                      EngineError& error);
  // Writes a new index with empty tags into `file`, just made empty.
  static std::unique_ptr<TableIndex> create(std::unique_ptr<File> file, const std::string& name,
                                            const std::vector<DbfField>& fields,
                                            const std::vector<CdxTagDefinition>& definitions,
                                            EngineError& error);
  ~TableIndex();

  int tagCount() const { return static_cast<int>(tags_.size()); }
  // The tags as they are in the file: while keys are gathered (see
  // gatherKeysUntilFlush) they lack the gathered keys until `flush`.
  CdxTag& tag(int i) { return *tags_[static_cast<size_t>(i)].tag; }
  CdxTag* findTag(const std::string& name) { return file_->findTag(name); }

  // From now on `insert` only gathers each tag's keys in memory, and `flush`
  // builds every tag from them in one pass (CdxTag::buildSorted): the cost
  // per key stays flat however many records come, and the tree comes out
  // full. Requires every tag to be empty (a table without records). An
  // `update` builds the tags first and goes on key by key; a `rebuild`
  // drops what was gathered.
  void gatherKeysUntilFlush() { gathering_ = true; }

  // Adds the keys of a new record to every tag whose filter it passes.
  bool insert(const char* record, uint32_t recNo, EngineError& error);
  // Moves a changed record's entries: old pair out, new pair in, for every tag
  // whose key or filter result changed.
  bool update(const char* oldRecord, const char* newRecord, uint32_t recNo, EngineError& error);
  // Replaces every tag's contents with the keys of all records of `dbf`.
  bool rebuild(DbfFile& dbf, EngineError& error);
  // Builds the tags from the gathered keys, if any, and writes changed pages.
  bool flush(EngineError& error);

 private:
  struct CompiledTag {
    CdxTag* tag = nullptr;
    std::unique_ptr<KeyExpression> key;
    std::unique_ptr<FilterExpression> filter;
    bool takes(const char* record) const { return !filter || filter->passes(record); }
  };
  TableIndex() = default;
  bool compileTags(const std::vector<DbfField>& fields, EngineError& error);
  bool buildGathered(EngineError& error);

  std::string name_;
  std::unique_ptr<CdxIndex> file_;
  std::vector<CompiledTag> tags_;
  bool gathering_ = false;
  std::vector<CdxPairBuffer> gathered_;  // one per tag while gathering
};

}  // namespace engine
