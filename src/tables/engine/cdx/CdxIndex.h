#pragma once
// CdxIndex: a compound index file (".CDX", compact format, 512-byte pages):
// the tag directory and the tags, each a B-tree of (key, record number) pairs.
// The page layouts are described in CdxNode.h; this class owns the file.
//
// Keys are passed in their stored form (already built by the key expression:
// character keys padded with blanks to the key length, numeric and date keys
// as 8-byte sign-adjusted big-endian doubles, logical keys as "T"/"F"). Pairs
// are ordered by key bytes (unsigned), then by record number; a descending tag
// keeps the reverse order.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tables/engine/EngineError.h"

namespace engine {

struct CdxTagSpec {
  std::string name;        // upper case, at most 10 characters
  std::string expression;  // key expression text as stored in the tag header
  std::string filter;      // FOR expression text, empty for none
  uint16_t keyLength = 0;
  char keyType = 'C';      // 'C' character (pads with blanks), 'N' / 'D' / 'L' (pad with 0x00)
  bool unique = false;
  bool descending = false;
};

struct CdxEntry {
  std::string key;  // keyLength bytes
  uint32_t recNo = 0;
};

class CdxTag;

class CdxIndex {
 public:
  // Creates `path` anew (replacing a file of that name) with the given empty
  // tags, and returns it open. On failure: nullptr and `error` set (kErrCreate).
  static std::unique_ptr<CdxIndex> create(const std::string& path, const std::vector<CdxTagSpec>& tags,
                                          EngineError& error);
  // Opens an existing file and reads its tag directory and tag headers,
  // checking every number before use. On failure: nullptr and `error` set
  // (kErrRead when unreadable, kErrIndex when damaged), naming the file.
  static std::unique_ptr<CdxIndex> open(const std::string& path, EngineError& error);

  ~CdxIndex();
  int tagCount() const;
  CdxTag& tag(int i);
  CdxTag* findTag(const std::string& name);

  // Writes changed pages. Returns false and sets `error` on a write failure.
  bool flush(EngineError& error);

 private:
  struct Impl;
  explicit CdxIndex(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend class CdxTag;
};

class CdxTag {
 public:
  const CdxTagSpec& spec() const;

  // Adds a pair. A unique tag takes the pair only when no pair has the key.
  // Returns false and sets `error` when the file is damaged or unwritable.
  bool insert(const std::string& key, uint32_t recNo, EngineError& error);
  // Removes the pair; a pair that is not there is no error.
  bool remove(const std::string& key, uint32_t recNo, EngineError& error);
  // Replaces the whole contents by `pairs` (any order; sorted here), as a bulk
  // build: leaves filled in order, then the interior levels.
  bool rebuild(std::vector<CdxEntry> pairs, EngineError& error);

  // Walks in tag order. `seek` positions on the first pair whose key is >= the
  // given key (compared over the given key's length, so a prefix seeks to the
  // first key beginning with it) in tag order. Each returns false at the end
  // or on damage (then `error` is set).
  bool first(CdxEntry& out, EngineError& error);
  bool seek(const std::string& keyOrPrefix, CdxEntry& out, EngineError& error);
  bool next(CdxEntry& out, EngineError& error);

  // Reads every page of the tag and checks structure, order and sibling links.
  bool verify(EngineError& error);

 private:
  friend class CdxIndex;
  CdxTag() = default;
  struct State;
  std::unique_ptr<State> state_;
 public:
  ~CdxTag();
};

}  // namespace engine
