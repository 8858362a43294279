#include "FindPattern.h"

#include <algorithm>
#include <array>

#include "platform/Cp437.h"

namespace {

// Capital of every byte: a to z, and the code page 437 letters whose other
// case exists in the code page (found through their Unicode forms: the Latin-1
// small letters lie 0x20 above their capitals).
const std::array<uint8_t, 256>& foldTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      t[c] = static_cast<uint8_t>(c);
      if (c >= 'a' && c <= 'z') {
        t[c] = static_cast<uint8_t>(c - 'a' + 'A');
      } else if (c >= 0x80) {
        const char32_t u = cp437ToUnicode(static_cast<uint8_t>(c));
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
          const int capital = unicodeToCp437(u - 0x20);
          if (capital >= 0) t[c] = static_cast<uint8_t>(capital);
        }
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

FindPattern::FindPattern(std::string pattern, Case letterCase)
    : pattern_(pattern == "*.*" ? std::string("*") : std::move(pattern)), case_(letterCase) {
  // "**" matches what "*" matches; with single stars one step closes the
  // set of positions over the stars.
  for (size_t star = pattern_.find("**"); star != std::string::npos; star = pattern_.find("**", star))
    pattern_.erase(star, 1);
  shortest_ = pattern_.size() - static_cast<size_t>(std::count(pattern_.begin(), pattern_.end(), '*'));
  const size_t lastStar = pattern_.rfind('*');
  tailStart_ = lastStar == std::string::npos ? 0 : lastStar + 1;
  if (pattern_.size() < kMaskPositions) buildMasks();
}

void FindPattern::buildMasks() {
  useMasks_ = true;
  advance_.assign(256, 0);
  for (size_t p = 0; p < pattern_.size(); ++p) {
    const char want = pattern_[p];
    if (want == '*') starMask_ |= uint64_t(1) << p;
    for (int c = 0; c < 256; ++c)
      if (want == '?' || (want != '*' && sameChar(static_cast<uint8_t>(want), static_cast<uint8_t>(c))))
        advance_[static_cast<size_t>(c)] |= uint64_t(1) << p;
  }
}

// Bit p stands for pattern position p: a byte moves every live position it
// may pass one step on, and a live "*" stays live.
uint64_t FindPattern::reachMask(std::string_view text) const {
  uint64_t live = 1;
  live |= (live & starMask_) << 1;
  for (char ch : text) {
    live = (live & starMask_) | ((live & advance_[static_cast<uint8_t>(ch)]) << 1);
    if (live == 0) return 0;
    live |= (live & starMask_) << 1;
  }
  return live;
}

uint8_t FindPattern::fold(uint8_t c) { return foldTable()[c]; }

const std::vector<uint8_t>& FindPattern::caseVariants(uint8_t c) {
  // Built once: a search asks for the same few letters in every catalogue.
  static const std::array<std::vector<uint8_t>, 256> variants = [] {
    std::array<std::vector<uint8_t>, 256> all;
    for (int b = 0; b < 256; ++b) all[fold(static_cast<uint8_t>(b))].push_back(static_cast<uint8_t>(b));
    std::array<std::vector<uint8_t>, 256> byByte;
    for (int b = 0; b < 256; ++b) byByte[static_cast<size_t>(b)] = all[fold(static_cast<uint8_t>(b))];
    return byByte;
  }();
  return variants[c];
}

bool FindPattern::sameChar(uint8_t patternChar, uint8_t textChar) const {
  if (patternChar == textChar) return true;
  return case_ == Case::Ignore && fold(patternChar) == fold(textChar);
}

// A set of positions instead of back-tracking: each text character moves
// every live position at once, so the work is text length times pattern
// length whatever the pattern holds.
std::vector<char> FindPattern::reach(std::string_view text) const {
  const size_t size = pattern_.size();
  std::vector<char> live(size + 1, 0), next(size + 1, 0);
  auto closeOverStars = [&](std::vector<char>& set) {
    for (size_t p = 0; p < size; ++p)
      if (set[p] && pattern_[p] == '*') set[p + 1] = 1;
  };
  live[0] = 1;
  closeOverStars(live);
  for (char ch : text) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t p = 0; p < size; ++p) {
      if (!live[p]) continue;
      const char want = pattern_[p];
      if (want == '*') {
        next[p] = 1;
        any = true;
      } else if (want == '?' || sameChar(static_cast<uint8_t>(want), static_cast<uint8_t>(ch))) {
        next[p + 1] = 1;
        any = true;
      }
    }
    live.swap(next);
    if (!any) return live;
    closeOverStars(live);
  }
  return live;
}

// After the last "*" the pattern meets exactly the last characters of the
// text: most names fail there at once.
bool FindPattern::tailFits(std::string_view text) const {
  const std::string_view tail = std::string_view(pattern_).substr(tailStart_);
  const char* end = text.data() + text.size() - tail.size();
  for (size_t i = 0; i < tail.size(); ++i)
    if (tail[i] != '?' && !sameChar(static_cast<uint8_t>(tail[i]), static_cast<uint8_t>(end[i])))
      return false;
  return true;
}

bool FindPattern::matches(std::string_view text) const {
  if (text.size() < shortest_) return false;
  if (tailStart_ != 0 && !tailFits(text)) return false;
  if (useMasks_) return (reachMask(text) >> pattern_.size()) & 1;
  return reach(text)[pattern_.size()] != 0;
}

bool FindPattern::matchesBeginning(std::string_view text) const {
  if (useMasks_) return reachMask(text) != 0;
  for (char flag : reach(text))
    if (flag) return true;
  return false;
}

bool FindPattern::matchesStoredName(std::string_view name, size_t width) const {
  if (shortestMatch() > width && name.size() == width) return matchesBeginning(name);
  return matches(name);
}

size_t FindPattern::shortestMatch() const { return shortest_; }

std::string FindPattern::literalPrefix() const { return pattern_.substr(0, pattern_.find_first_of("*?")); }
