#include "library/NamePattern.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "library/NameFold.h"

namespace library {

namespace {

bool isWildcard(char c) { return c == '*' || c == '?'; }

bool isAscii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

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
    Piece piece;
    piece.text = compared.substr(from, star == std::string::npos ? std::string::npos : star - from);
    piece.anyByte = piece.text.find('?') != std::string::npos;
    const size_t head = std::min<size_t>(piece.text.size(), 8);
    std::memcpy(&piece.head, piece.text.data(), head);
    piece.headMask = head == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * head)) - 1;
    if (case_ == Case::Ignore) {
      char letters[8] = {};
      for (size_t i = 0; i < head; ++i) letters[i] = piece.text[i] >= 'a' && piece.text[i] <= 'z' ? 0x20 : 0;
      std::memcpy(&piece.caseMask, letters, 8);
      if (!piece.text.empty() && piece.text.back() >= 'a' && piece.text.back() <= 'z') piece.lastCase = 0x20;
    }
    pieces_.push_back(piece);
    if (star == std::string::npos) break;
    from = star + 1;
  }
  bytePieces_ = true;
  for (const Piece& piece : pieces_) bytePieces_ = bytePieces_ && !piece.anyByte && isAscii(piece.text);
}

namespace {

// Whether `piece` ("?" for any one byte) matches `text` at `at`.
bool pieceAt(const NamePattern::Piece& piece, std::string_view text, size_t at) {
  if (at + piece.text.size() > text.size()) return false;
  if (!piece.anyByte) return text.compare(at, piece.text.size(), piece.text) == 0;
  for (size_t i = 0; i < piece.text.size(); ++i)
    if (piece.text[i] != '?' && piece.text[i] != text[at + i]) return false;
  return true;
}

// The first place from `from` on where `piece` matches; npos when none.
size_t findPiece(const NamePattern::Piece& piece, std::string_view text, size_t from) {
  if (!piece.anyByte) return text.find(piece.text, from);
  for (size_t at = from; at + piece.text.size() <= text.size(); ++at)
    if (pieceAt(piece, text, at)) return at;
  return std::string_view::npos;
}

}  // namespace

bool NamePattern::matchesAsciiPieces(std::string_view text) const {
  // In ASCII text every character is one byte, so each piece between the
  // stars has a fixed length: the first must match at the start, the last at
  // the end, and each other one at its first place after the one before
  // (taking the first place never loses a match that a later one allows).
  if (pieces_.size() == 1) return pieces_[0].text.size() == text.size() && pieceAt(pieces_[0], text, 0);
  const Piece& first = pieces_.front();
  const Piece& last = pieces_.back();
  if (first.text.size() + last.text.size() > text.size() || !pieceAt(first, text, 0) ||
      !pieceAt(last, text, text.size() - last.text.size()))
    return false;
  size_t at = first.text.size();
  const std::string_view between = text.substr(0, text.size() - last.text.size());
  for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const size_t found = findPiece(pieces_[i], between, at);
    if (found == std::string_view::npos) return false;
    at = found + pieces_[i].text.size();
  }
  return true;
}

namespace {

// Whether `piece` (ASCII, small letters) is at `text[at]`, the text's ASCII
// capitals folded as they are compared.
bool foldedAt(std::string_view piece, std::string_view text, size_t at) {
  for (size_t i = 0; i < piece.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (piece[i] != static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c + 0x20 : c)) return false;
  }
  return true;
}

// The first place from `from` on where `piece` (not empty, its letters
// small) is in `text`, `size` bytes with a word of room after them, its ASCII
// capitals taken for small letters. Eight places are looked at a time for
// the piece's first byte and, as far on as the piece is long, its last one:
// setting bit 0x20 makes a capital small (and nothing else a small letter),
// XOR with the byte leaves a zero byte where it is, and a zero byte is one
// whose high bit subtracting 1 sets while the byte's own is clear (a byte
// after a zero one may be taken too; each place found is compared in full,
// its first eight bytes at once). The last byte rules out most places that
// begin with the first, such as each other word that does.
size_t findInWords(const NamePattern::Piece& piece, const char* text, size_t size, size_t from) {
  const std::string& wanted = piece.text;
  if (wanted.size() > size || from > size - wanted.size()) return std::string_view::npos;
  const size_t lastStart = size - wanted.size();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const uint64_t first = kOnes * static_cast<unsigned char>(wanted[0]);
  const uint64_t firstCase = kOnes * (piece.caseMask & 0xFF);
  const size_t lastAt = wanted.size() - 1;
  const uint64_t last = kOnes * static_cast<unsigned char>(wanted[lastAt]);
  const uint64_t lastCase = kOnes * piece.lastCase;
  // Each word's places reach `lastAt` bytes further for the last byte:
  // within the text and its word of room, as they start at lastStart at most.
  for (size_t word = from; word <= lastStart; word += 8) {
    uint64_t starts, ends;
    std::memcpy(&starts, text + word, 8);
    std::memcpy(&ends, text + word + lastAt, 8);
    const uint64_t x = (starts | firstCase) ^ first;
    const uint64_t y = (ends | lastCase) ^ last;
    for (uint64_t hits = (x - kOnes) & ~x & (y - kOnes) & ~y & kHigh; hits != 0; hits &= hits - 1) {
      const size_t at = word + static_cast<size_t>(__builtin_ctzll(hits)) / 8;
      if (at > lastStart) return std::string_view::npos;
      uint64_t there;
      std::memcpy(&there, text + at, 8);
      if ((((there | piece.caseMask) ^ piece.head) & piece.headMask) == 0 &&
          (wanted.size() <= 8 || foldedAt(wanted.substr(8), std::string_view(text, size), at + 8)))
        return at;
    }
  }
  return std::string_view::npos;
#else
  for (size_t at = from; at <= lastStart; ++at)
    if (foldedAt(wanted, std::string_view(text, size), at)) return at;
  return std::string_view::npos;
#endif
}

}  // namespace

bool NamePattern::bytePiecesMatchFolded(std::string_view text) const {
  const std::string& first = pieces_.front().text;
  if (pieces_.size() == 1) return first.size() == text.size() && foldedAt(first, text, 0);
  const std::string& last = pieces_.back().text;
  if (first.size() + last.size() > text.size() || !foldedAt(first, text, 0) ||
      !foldedAt(last, text, text.size() - last.size()))
    return false;
  if (pieces_.size() == 2) return true;
  // The pieces between, in a copy of the text with a word of room after it:
  // they are looked for a word at a time.
  if (foldedText_.size() < text.size() + 8) foldedText_.resize(2 * text.size() + 8);
  std::memcpy(foldedText_.data(), text.data(), text.size());
  size_t at = first.size();
  const size_t between = text.size() - last.size();
  for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    if (piece.text.empty()) continue;
    const size_t found = findInWords(piece, foldedText_.data(), between, at);
    if (found == std::string_view::npos) return false;
    at = found + piece.text.size();
  }
  return true;
}

bool NamePattern::matches(std::string_view text) const {
  if (bytePieces_) {
    // Pieces of ASCII bytes without "?": a character beyond ASCII never
    // equals one of their bytes, before folding or after (which keeps its
    // length), so the text's bytes match where its characters do, each as it
    // stands or with an ASCII capital folded as it is compared.
    return case_ == Case::Exact ? matchesAsciiPieces(text) : bytePiecesMatchFolded(text);
  }
  // Most names are ASCII, whose folding is a byte's small letter, and whose
  // characters are bytes: matched piece by piece. The pattern is folded
  // already; its other characters never meet an ASCII byte.
  if (case_ == Case::Exact) return isAscii(text) ? matchesAsciiPieces(text) : matchesAsIs(pattern_, text);
  // One pass folds the ASCII letters and finds whether any byte is beyond.
  const size_t words = (text.size() + 7) / 8;
  if (foldedText_.size() < 8 * words) foldedText_.resize(16 * words);
  char* const folded = foldedText_.data();
  if (!foldAsciiWords(text, folded)) {
    foldText(text, foldedUtf8_);
    return matchesAsIs(foldedPattern_, foldedUtf8_);
  }
  return matchesAsciiPieces(std::string_view(folded, text.size()));
}

bool NamePattern::foldAsciiWords(std::string_view text, char* folded) {
  // Eight bytes at a time: in each byte below 0x80, adding 0x3F sets the high
  // bit from "A" up, adding 0x25 from past "Z" up; where exactly one of them
  // is set the byte is a capital, which gains 0x20.
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t any = 0;
  const auto fold = [&](uint64_t word, size_t at) {
    any |= word;
    const uint64_t low = word & kLow;
    const uint64_t capital = ((low + 0x3F3F3F3F3F3F3F3FULL) ^ (low + 0x2525252525252525ULL)) & ~word & kHigh;
    word |= capital >> 2;
    std::memcpy(folded + at, &word, 8);
  };
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    fold(word, at);
  }
  if (at < text.size()) {
    // The last few bytes, the rest of the word zeros (no capitals).
    char tail[8] = {};
    for (size_t i = 0; at + i < text.size(); ++i) tail[i] = text[at + i];
    uint64_t word;
    std::memcpy(&word, tail, 8);
    fold(word, at);
  }
  return (any & kHigh) == 0;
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
