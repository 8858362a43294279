#pragma once
// FindPattern: a file-name pattern of the search command, in code page 437.
// "?" stands for exactly one character, "*" for any run of characters (none
// included), every other character for itself; "*.*" stands for every name,
// as in the directory search. Letters compare without regard to case unless
// the pattern was made for exact case: the letters a to z and the code page
// 437 letters that have both forms (for example 0x82 and 0x90) fold to their
// capitals.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FindPattern {
 public:
  enum class Case { Ignore, Exact };

  // `pattern` is taken as it stands (code page 437 bytes); it may be empty,
  // and then it matches only the empty text.
  FindPattern(std::string pattern, Case letterCase);

  const std::string& text() const { return pattern_; }
  bool ignoresCase() const { return case_ == Case::Ignore; }

  // True when `text` as a whole matches the pattern.
  bool matches(std::string_view text) const;
  // True when `text` is the beginning of some text that matches the pattern
  // (every text is the beginning of a match of a pattern that starts with "*").
  bool matchesBeginning(std::string_view text) const;

  // Stored file names are cut to `width` characters. `name` is a stored name
  // without its trailing blanks. A pattern that fits in the width is matched
  // against the whole name; a pattern whose shortest match is longer than the
  // width can only mean a name that was cut, so a name of the full width
  // matches when it is the beginning of a match ("VERYLONGNAME.TXT" finds the
  // stored "VERYLONGNAME").
  bool matchesStoredName(std::string_view name, size_t width) const;

  // The number of characters the shortest matching text has.
  size_t shortestMatch() const;
  // The characters before the first "*" or "?": every match begins with them
  // (compared with the pattern's regard to case). Empty for "*.*".
  std::string literalPrefix() const;

  // The capital that byte `c` folds to (itself when it has none).
  static uint8_t fold(uint8_t c);
  // Every byte that folds like `c` (c included), in ascending order.
  static const std::vector<uint8_t>& caseVariants(uint8_t c);

 private:
  bool sameChar(uint8_t patternChar, uint8_t textChar) const;
  // Whether the part after the last "*" fits the end of `text` (at least
  // shortestMatch() characters long).
  bool tailFits(std::string_view text) const;
  // Runs the pattern over `text` as a set of reachable pattern positions;
  // returns that set (one flag per position 0..size).
  std::vector<char> reach(std::string_view text) const;
  // The same for a pattern of at most kMaskPositions - 1 characters, one
  // bit per position.
  uint64_t reachMask(std::string_view text) const;
  void buildMasks();

  static constexpr size_t kMaskPositions = 64;
  std::string pattern_;
  Case case_;
  size_t shortest_ = 0;   // characters that are not "*"
  size_t tailStart_ = 0;  // after the last "*"; 0 when there is none
  bool useMasks_ = false;
  uint64_t starMask_ = 0;          // positions holding "*"
  std::vector<uint64_t> advance_;  // per byte: positions that byte may pass
};
