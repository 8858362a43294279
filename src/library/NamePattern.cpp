#include "library/NamePattern.h"

#include <cstdint>

#include "library/NameFold.h"

namespace library {

namespace {

bool isWildcard(char c) { return c == '*' || c == '?'; }

bool isAscii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

char asciiSmall(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// The length of the UTF-8 character that begins at `text[at]` (at least 1,
// never past the end): "?" passes a whole character.
size_t characterLength(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

}  // namespace

NamePattern::NamePattern(std::string pattern, Case letterCase)
    : pattern_(std::move(pattern)), case_(letterCase) {
  if (case_ == Case::Ignore) foldText(pattern_, foldedPattern_);
}

bool NamePattern::matches(std::string_view text) const {
  if (case_ == Case::Exact) return matchesAsIs(pattern_, text, [](char c) { return c; });
  // Most names are ASCII, whose folding is a byte's small letter: compared
  // so as they are met, a name that fails at its first character costs no
  // copy. The pattern is folded already; its other characters never meet
  // an ASCII byte.
  if (isAscii(text)) return matchesAsIs(foldedPattern_, text, [](char c) { return asciiSmall(c); });
  foldText(text, foldedText_);
  return matchesAsIs(foldedPattern_, foldedText_, [](char c) { return c; });
}

template <typename Fold>
bool NamePattern::matchesAsIs(std::string_view pattern, std::string_view text, Fold fold) {
  // The usual one-star backtracking walk: after a mismatch the last "*"
  // takes one more character and the rest is tried again. Linear in the
  // text for each star, never exponential.
  size_t p = 0, t = 0;
  size_t starAt = std::string::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += characterLength(text, t);
    } else if (p < pattern.size() && pattern[p] == fold(text[t])) {
      ++p;
      ++t;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      resumeAt += characterLength(text, resumeAt);
      t = resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> NamePattern::literalRuns() const {
  std::vector<std::string> runs;
  std::string run;
  for (const char c : pattern_) {
    if (!isWildcard(c)) {
      run += c;
      continue;
    }
    if (!run.empty()) runs.push_back(run);
    run.clear();
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

std::string NamePattern::literalSuffix() const {
  const size_t last = pattern_.find_last_of("*?");
  return last == std::string::npos ? pattern_ : pattern_.substr(last + 1);
}

bool NamePattern::isLiteral() const { return pattern_.find_first_of("*?") == std::string::npos; }

}  // namespace library
