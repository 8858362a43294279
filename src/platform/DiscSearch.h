#pragma once
// DiscSearch: the find-first / find-next service over a disc read into
// memory (DiscTree.h), for drives whose source is an image file or an
// unmounted device. It answers as DirectorySearch answers for the same disc
// mounted: the same entries in the same order, the same pattern and mask
// rules, the same DirectoryEntry. A disc tree holds no links to follow, so
// no search can loop.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/DirectorySearch.h"
#include "platform/DiscTree.h"

class DiscSearch {
 public:
  // Starts a search of the directory `path` of `disc` ("" or "/" for the
  // root, "DOCS/SUB/" below it; names in code page 437 or in their host
  // bytes) for names matching `pattern` with attribute mask `mask`. True
  // when a first entry was found; false when the directory is missing or
  // holds no matching entry.
  bool start(std::shared_ptr<const DiscTree> disc, const std::string& path, const std::string& pattern,
             uint8_t mask);

  // Starts a search of the directory that is `parent`'s current entry.
  bool startBelow(const DiscSearch& parent, const std::string& pattern, uint8_t mask);
  // Starts a search of `directory`, a node of `disc` that an earlier search
  // gave (currentNode()); the tree is only read, so any thread may do so.
  bool startAt(std::shared_ptr<const DiscTree> disc, const DiscNode* directory, const std::string& pattern,
               uint8_t mask);

  // The disc searched and the node of the current entry (null when none).
  const std::shared_ptr<const DiscTree>& disc() const { return disc_; }
  const DiscNode* currentNode() const { return current_; }

  // Moves to the next matching entry; false when there is none.
  bool next();

  const DirectoryEntry& entry() const { return entry_; }

  void end();

  // Whether the last start / startBelow found its directory. A disc in
  // memory has no read errors.
  bool entered() const { return entered_; }

 private:
  bool open(std::shared_ptr<const DiscTree> disc, const DiscNode* directory, const std::string& pattern,
            uint8_t mask);

  std::shared_ptr<const DiscTree> disc_;  // keeps the tree alive while a search runs
  const DiscNode* directory_ = nullptr;
  const DiscNode* current_ = nullptr;
  size_t nextChild_ = 0;
  std::string pattern_;
  bool matchAll_ = true;
  uint8_t mask_ = 0;
  bool entered_ = false;
  DirectoryEntry entry_;
};
