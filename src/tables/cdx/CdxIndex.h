#pragma once
// CdxIndex: a compound index file (".CDX", compact format, 512-byte pages):
// the tag directory and the tags, each a B-tree of (key, record number) pairs.
// The page layouts are described in CdxNode.h; this class owns the file.
//
// Keys are passed in their stored form (already built by the key expression:
// character keys padded with blanks to the key length, numeric and date keys
// as 8-byte sign-adjusted big-endian doubles, logical keys as "T"/"F"). Pairs
// are ordered by key bytes (unsigned), then by record number; a descending tag
// keeps the reverse order. A key of another length is cut or padded with the
// tag's pad byte. Index headers are described in CdxHeader.h.
//
// Changed pages stay in memory (CdxPageCache) until `flush`, `sync`, the
// destructor, or eviction past the cache limit write them; a file left by a
// process that died between those may be stale: `verify` finds structural
// damage, and `rebuild` makes a tag anew from the table.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "tables/error/EngineError.h"

namespace engine {

struct CdxTagDefinition {
  std::string name;        // upper case, at most 10 characters
  std::string expression;  // key expression text as stored in the tag header
  std::string filter;      // FOR expression text, empty for none
  uint16_t keyLength = 0;
  char keyType = 'C';  // 'C' character (pads with blanks), 'N' / 'D' / 'L' (pad with 0x00)
  bool unique = false;
  bool descending = false;
};

struct CdxEntry {
  std::string key;  // keyLength bytes
  uint32_t recNo = 0;
};

class CdxTag;
class CdxPairBuffer;
struct CdxHeader;

class CdxIndex {
 public:
  // Creates `path` anew (replacing a file of that name) with the given empty
  // tags, and returns it open. On failure: nullptr and `error` set (kErrCreate).
  static std::unique_ptr<CdxIndex> create(const std::string& path, const std::vector<CdxTagDefinition>& tags,
                                          EngineError& error);
  // Opens an existing file and reads its tag directory and tag headers,
  // checking every number before use. On failure: nullptr and `error` set
  // (kErrRead when unreadable, kErrIndex when damaged), naming the file.
  static std::unique_ptr<CdxIndex> open(const std::string& path, EngineError& error);
  // The same over a file already open (a MemoryFile in tests); `name` is
  // the name that error details give.
  static std::unique_ptr<CdxIndex> create(std::unique_ptr<File> file, const std::string& name,
                                          const std::vector<CdxTagDefinition>& tags, EngineError& error);
  static std::unique_ptr<CdxIndex> open(std::unique_ptr<File> file, const std::string& name,
                                        EngineError& error);

  // Writes changed pages (errors ignored: call flush first to see them).
  ~CdxIndex();
  // Tags in the order of their headers in the file: the order given to
  // `create`, which is also the order in which they were created elsewhere.
  int tagCount() const;
  CdxTag& tag(int i);
  CdxTag* findTag(const std::string& name);

  // Writes changed pages. Returns false and sets `error` on a write failure.
  bool flush(EngineError& error);
  // Writes changed pages and puts the file on stable storage.
  bool sync(EngineError& error);

  // Most entries a node may hold, below what its page would take (0: no
  // limit, the default). A small limit makes a few keys split nodes at
  // every level; for tests.
  void setNodeEntryLimit(int entries);
  // Most decoded nodes kept in memory (default CdxPageCache::kDefaultLimit);
  // changed nodes beyond it are written out early.
  void setCacheLimit(size_t nodes);

 private:
  struct Impl;
  explicit CdxIndex(std::unique_ptr<Impl> impl);
  static bool readDirectory(Impl* impl, EngineError& error);
  static std::unique_ptr<CdxTag> readTag(Impl* impl, const std::string& name, uint32_t headerOffset,
                                         EngineError& error);
  static std::unique_ptr<CdxTag> makeTag(Impl* impl, const std::string& name, uint32_t headerOffset,
                                         const uint8_t* headerBytes, const CdxHeader& header);
  std::unique_ptr<Impl> impl_;
  friend class CdxTag;
};

class CdxTag {
 public:
  // For a tag read from a file, `keyType` is 'C' until `setKeyType` (the
  // file does not record it), and `keyLength` comes from the tag header.
  const CdxTagDefinition& definition() const;
  // Declares the key type ('C', 'N', 'D' or 'L') of a tag read from a file,
  // from its key expression; it decides the pad byte of trailing
  // compression. Call before using the tag; writes pending changes first.
  bool setKeyType(char keyType, EngineError& error);

  // Adds a pair. A unique tag takes the pair only when no pair has the key.
  // Returns false and sets `error` when the file is damaged or unwritable.
  bool insert(const std::string& key, uint32_t recNo, EngineError& error);
  // Removes the pair; a pair that is not there is no error.
  bool remove(const std::string& key, uint32_t recNo, EngineError& error);
  // Replaces the whole contents by `pairs` (any order; sorted here), as a bulk
  // build (see buildSorted).
  bool rebuild(std::vector<CdxEntry> pairs, EngineError& error);
  // Replaces the whole contents by `pairs`, which must be sorted
  // (CdxPairBuffer::sort) and hold keys of this tag's length. The leaves are
  // filled in order, each until the next pair would not fit, then the
  // interior levels the same way; the pages go straight to the file. Returns
  // false and sets `error` on a write failure or a key length of another tag.
  bool buildSorted(const CdxPairBuffer& pairs, EngineError& error);

  // Walks in tag order. `seek` positions on the first pair whose key is >= the
  // given key (compared over the given key's length, so a prefix seeks to the
  // first key beginning with it) in tag order; in a descending tag, on the
  // first pair (in descending order) whose key so compared is <= the given
  // key. Each returns false at the end or on damage (then `error` is set).
  // Changes to the tag between calls are allowed: `next` continues after the
  // pair it returned last.
  bool first(CdxEntry& out, EngineError& error);
  bool seek(const std::string& keyOrPrefix, CdxEntry& out, EngineError& error);
  bool next(CdxEntry& out, EngineError& error);

  // Reads every page of the tag and checks structure, order and sibling
  // links: each level a doubly linked chain in key order, each interior pair
  // the last pair of its child, all leaves at one depth, no page twice,
  // unique keys in a unique tag. On a fault: false, kErrIndex naming it.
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
