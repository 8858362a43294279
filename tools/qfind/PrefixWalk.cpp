/*
 * Carries out prefix walks over a CdxTag. walk resets the error and the seek count, then takes one
 * of three paths. An empty prefix walks from the tag's first key, and an exact-case prefix needs
 * one seek. Otherwise walkSpellings recurses one prefix character per level over
 * FindPattern::caseVariants and hands each spelling the keys hold to walkRun. Every seek goes
 * through seek(), which keeps seeks() counting.
 */
#include "PrefixWalk.h"

#include "FindPattern.h"

namespace {

bool beginsWith(const std::string& key, const std::string& prefix) {
  return key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool PrefixWalk::seek(const std::string& key, engine::CdxEntry& entry) {
  ++seeks_;
  return tag_.seek(key, entry, error_);
}

bool PrefixWalk::walk(const std::string& prefix, const Visit& visit) {
  error_ = engine::EngineError();
  seeks_ = 0;
  engine::CdxEntry entry;
  if (prefix.empty()) {
    // A tag with no keys is not an error: the walk then returns true without visiting anything.
    if (!tag_.first(entry, error_)) return !error_.failed();
    return walkRun(entry, prefix, visit);
  }
  if (!ignoreCase_) {
    if (!seek(prefix, entry)) return !error_.failed();
    return walkRun(entry, prefix, visit);
  }
  return walkSpellings(prefix, std::string(), visit);
}

bool PrefixWalk::walkSpellings(const std::string& prefix, const std::string& spelled, const Visit& visit) {
  const size_t depth = spelled.size();
  for (uint8_t variant : FindPattern::caseVariants(static_cast<uint8_t>(prefix[depth]))) {
    const std::string longer = spelled + static_cast<char>(variant);
    engine::CdxEntry entry;
    // No key at or after this spelling: none after the larger spellings either.
    if (!seek(longer, entry)) return !error_.failed();
    // The seek lands on the first key at or after this spelling; if that key does not begin with
    // it, no key has the spelling, so the next case is tried.
    if (!beginsWith(entry.key, longer)) continue;
    const bool goOn =
        longer.size() == prefix.size() ? walkRun(entry, longer, visit) : walkSpellings(prefix, longer, visit);
    if (!goOn) return false;
  }
  return true;
}

bool PrefixWalk::walkRun(engine::CdxEntry entry, const std::string& spelled, const Visit& visit) {
  while (beginsWith(entry.key, spelled)) {
    if (!visit(entry)) return false;
    // Reaching the end of the tag ends the run with true; only a failed read gives false here.
    if (!tag_.next(entry, error_)) return !error_.failed();
  }
  return true;
}
