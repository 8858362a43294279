#pragma once
// PrefixWalk: visits, in tag order, the pairs of an ascending character tag
// whose keys begin with a prefix, reading only the index pages on the way.
//
// Keys are stored as written, so without regard to case a prefix such as
// "read" stands for every spelling ("READ", "Read", "rEaD" ...), each a
// separate run of keys. The walk goes down the prefix one character at a
// time and tries each case of that character in ascending byte order; a seek
// tells whether any key begins with the spelling so far, and a spelling that
// no key has is dropped with everything below it. So the seeks follow the
// spellings that the tag really holds, never all 2^n of them, and the runs
// come out in ascending key order.

#include <functional>
#include <string>

#include "tables/cdx/CdxIndex.h"

class PrefixWalk {
 public:
  // Called for each pair; returning false stops the walk.
  using Visit = std::function<bool(const engine::CdxEntry&)>;

  PrefixWalk(engine::CdxTag& tag, bool ignoreCase) : tag_(tag), ignoreCase_(ignoreCase) {}

  // Visits every pair whose key begins with `prefix` (every pair for an
  // empty prefix). False when the visitor stopped it or the tag is damaged
  // (then error() is set).
  bool walk(const std::string& prefix, const Visit& visit);
  const engine::EngineError& error() const { return error_; }
  // How many seeks the last walk made.
  long seeks() const { return seeks_; }

 private:
  bool walkSpellings(const std::string& prefix, const std::string& spelled, const Visit& visit);
  // Visits the run that begins at `entry` while keys begin with `spelled`.
  bool walkRun(engine::CdxEntry entry, const std::string& spelled, const Visit& visit);
  bool seek(const std::string& key, engine::CdxEntry& entry);

  engine::CdxTag& tag_;
  bool ignoreCase_;
  engine::EngineError error_;
  long seeks_ = 0;
};
