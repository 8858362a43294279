#pragma once
// Helpers of the compound index tests: in-memory index files, walks, and the
// model that every tree is compared with.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/MemoryFile.h"
#include "tables/cdx/CdxIndex.h"

namespace engine {
namespace cdxtest {

using Bytes = std::vector<uint8_t>;
using Pair = std::pair<std::string, uint32_t>;  // std::string orders bytes unsigned, as the index does

inline CdxTagDefinition tagSpec(const std::string& name, uint16_t keyLength, char keyType = 'C',
                                bool unique = false, bool descending = false) {
  CdxTagDefinition definition;
  definition.name = name;
  definition.expression = name;
  definition.keyLength = keyLength;
  definition.keyType = keyType;
  definition.unique = unique;
  definition.descending = descending;
  return definition;
}

// An index in memory; `file` stays valid while the index lives.
struct MemoryIndex {
  std::unique_ptr<CdxIndex> index;
  MemoryFile* file = nullptr;
};

inline MemoryIndex createIndex(const std::vector<CdxTagDefinition>& tags, EngineError& error) {
  auto file = std::make_unique<MemoryFile>();
  MemoryIndex result;
  result.file = file.get();
  result.index = CdxIndex::create(std::move(file), "TEST.CDX", tags, error);
  return result;
}

inline MemoryIndex openIndex(Bytes bytes, EngineError& error, const std::string& name = "TEST.CDX") {
  auto file = std::make_unique<MemoryFile>(std::move(bytes));
  MemoryIndex result;
  result.file = file.get();
  result.index = CdxIndex::open(std::move(file), name, error);
  return result;
}

// Every pair of the tag in tag order; stops at the first error.
inline std::vector<Pair> walk(CdxTag& tag, EngineError& error) {
  std::vector<Pair> pairs;
  CdxEntry entry;
  for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
    pairs.emplace_back(entry.key, entry.recNo);
  }
  return pairs;
}

inline std::string padded(std::string key, size_t length, char pad = ' ') {
  key.resize(length, pad);
  return key;
}

// What a tag should hold: pairs in key order, one per key when unique.
class TagModel {
 public:
  TagModel(bool unique, bool descending) : unique_(unique), descending_(descending) {}
  void insert(const std::string& key, uint32_t recNo) {
    if (unique_) {
      auto at = pairs_.lower_bound({key, 0});
      if (at != pairs_.end() && at->first == key) return;
    }
    pairs_.insert({key, recNo});
  }
  void remove(const std::string& key, uint32_t recNo) { pairs_.erase({key, recNo}); }
  std::vector<Pair> inTagOrder() const {
    std::vector<Pair> out(pairs_.begin(), pairs_.end());
    if (descending_) std::reverse(out.begin(), out.end());
    return out;
  }
  // The pairs from the seek position on, in tag order.
  std::vector<Pair> fromSeek(const std::string& prefix) const {
    std::vector<Pair> out;
    for (const Pair& p : inTagOrder()) {
      std::string head = p.first.substr(0, prefix.size());
      if (out.empty() && (descending_ ? head > prefix : head < prefix)) continue;
      out.push_back(p);
    }
    return out;
  }
  const std::set<Pair>& pairs() const { return pairs_; }

 private:
  bool unique_;
  bool descending_;
  std::set<Pair> pairs_;
};

}  // namespace cdxtest
}  // namespace engine
