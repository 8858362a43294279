#pragma once
// NamePattern: a search pattern over the library's UTF-8 names and paths.
// "*" stands for any run of characters (none included), "?" for exactly one
// character (a whole UTF-8 character), every other byte for itself; the
// letters A-Z and a-z are the same unless exact case was asked. Characters
// outside ASCII compare as they are written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace library {

class NamePattern {
 public:
  enum class Case { Ignore, Exact };

  NamePattern(std::string pattern, Case letterCase);

  const std::string& text() const { return pattern_; }
  bool ignoresCase() const { return case_ == Case::Ignore; }

  // True when `text` as a whole matches.
  bool matches(std::string_view text) const;

  // The runs of literal bytes between the wildcards, in pattern order, as
  // written (not folded).
  std::vector<std::string> literalRuns() const;
  // The literal run after the last wildcard (the whole pattern when it has
  // none): every match ends with it.
  std::string literalSuffix() const;
  // True when the pattern has no wildcard.
  bool isLiteral() const;

  // A part of the pattern between stars, as compared.
  struct Piece {
    std::string text;
    bool anyByte = false;  // holds a "?"
    // Its first bytes (up to eight) as one word in memory order, and the
    // mask of those bytes, for comparing them at once.
    uint64_t head = 0;
    uint64_t headMask = 0;
    uint64_t caseMask = 0;  // 0x20 in each byte of the head that is a letter, ignoring case
    uint8_t lastCase = 0;   // 0x20 when its last byte is a letter, ignoring case
  };

 private:
  static bool matchesAsIs(std::string_view pattern, std::string_view text);
  // `text` with its ASCII capitals folded, written to `folded` in whole words
  // of 8 bytes (room for the text rounded up); false when a byte of it is
  // beyond ASCII.
  static bool foldAsciiWords(std::string_view text, char* folded);
  bool matchesAsciiPieces(std::string_view text) const;
  // The pieces (bytePieces_) on `text`, its ASCII capitals folded.
  bool bytePiecesMatchFolded(std::string_view text) const;

  std::string pattern_;
  std::string foldedPattern_;
  Case case_;
  // The pattern as compared (folded unless exact case), cut at its stars.
  std::vector<Piece> pieces_;
  bool bytePieces_ = false;  // every piece ASCII, without "?"
  // Reused for each text matched: its ASCII letters folded (as long as it or
  // longer), and the whole of it folded.
  mutable std::string foldedText_;
  mutable std::string foldedUtf8_;
};

}  // namespace library
