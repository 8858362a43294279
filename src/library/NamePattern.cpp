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
  const std::string& compared = case_ == Case::Ignore ? foldedPattern_ : pattern_;
  size_t from = 0;
  for (;;) {
    const size_t star = compared.find('*', from);
    pieces_.push_back(compared.substr(from, star == std::string::npos ? std::string::npos : star - from));
    if (star == std::string::npos) break;
    from = star + 1;
  }
}

namespace {

// Where `piece` ("?" for any one byte) matches `text` at `at`, each byte
// of the text passed through `fold` first.
template <typename Fold>
bool pieceAt(std::string_view piece, std::string_view text, size_t at, Fold fold) {
  if (at + piece.size() > text.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != fold(text[at + i])) return false;
  return true;
}

char same(char c) { return c; }

// The first place from `from` on where `piece` matches; npos when none.
size_t findPiece(std::string_view piece, std::string_view text, size_t from) {
  if (piece.find('?') == std::string_view::npos) return text.find(piece, from);
  for (size_t at = from; at + piece.size() <= text.size(); ++at)
    if (pieceAt(piece, text, at, same)) return at;
  return std::string_view::npos;
}

}  // namespace

bool NamePattern::matchesAsciiPieces(std::string_view text) const {
  // In ASCII text every character is one byte, so each piece between the
  // stars has a fixed length: the first must match at the start, the last at
  // the end, and each other one at its first place after the one before
  // (taking the first place never loses a match that a later one allows).
  // The ends are compared folding as they go, so that most names are
  // turned down before any copy.
  const auto fold = [this](char c) { return case_ == Case::Ignore ? asciiSmall(c) : c; };
  if (pieces_.size() == 1) return pieces_[0].size() == text.size() && pieceAt(pieces_[0], text, 0, fold);
  const std::string& first = pieces_.front();
  const std::string& last = pieces_.back();
  if (first.size() + last.size() > text.size() || !pieceAt(first, text, 0, fold) ||
      !pieceAt(last, text, text.size() - last.size(), fold))
    return false;
  if (pieces_.size() == 2) return true;
  if (case_ == Case::Ignore) {
    foldedText_.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) foldedText_[i] = asciiSmall(text[i]);
    text = foldedText_;
  }
  size_t at = first.size();
  const size_t end = text.size() - last.size();
  for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const size_t found = findPiece(pieces_[i], text.substr(0, end), at);
    if (found == std::string_view::npos) return false;
    at = found + pieces_[i].size();
  }
  return true;
}

bool NamePattern::matches(std::string_view text) const {
  // Most names are ASCII, whose folding is a byte's small letter, and whose
  // characters are bytes: matched piece by piece. The pattern is folded
  // already; its other characters never meet an ASCII byte.
  if (isAscii(text)) return matchesAsciiPieces(text);
  if (case_ == Case::Exact) return matchesAsIs(pattern_, text);
  foldText(text, foldedText_);
  return matchesAsIs(foldedPattern_, foldedText_);
}

bool NamePattern::matchesAsIs(std::string_view pattern, std::string_view text) {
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
    } else if (p < pattern.size() && pattern[p] == text[t]) {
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
