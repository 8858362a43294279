#pragma once
// The name index: for every three consecutive bytes of a file's name,
// folded as NameFold.h folds it, a posting list of the file rows whose name
// holds them. A search intersects the lists of its pattern's rarest
// trigrams and checks only the names in the intersection.
//
// Row ids are given in ascending order and never used again, so the index
// is kept in runs (name_run), each covering a range of ids that no other run
// covers, with one posting list per trigram (name_gram). Recording a disc
// adds runs of at most kRunRowsWritten ids; NameRunMerge.h joins them into
// larger ones. A posting list holds its run's ids in ascending order, in
// blocks of kIdsInBlock, so that an intersection with few candidates reads
// only the blocks that may hold one, however long the list. Its byte layout:
//
//   varint        B, the blocks
//   B times       varint: the block's first id, as its distance from the
//                 previous block's first (from the run's first id for the
//                 first block); varint: the block's bytes
//   4 bytes       a check over that table (little-endian)
//   B blocks      the ids after the first, each as its distance from the one
//                 before, in varints (Varint.h); then 4 bytes of a check over
//                 the block's ids
//
// A block's ids lie below the next block's first. A list cut short, with a
// distance or a table entry changed, reads as damaged instead of as other
// rows: the table is checked whenever the list is read, a block whenever it
// is.
//
// Rows that were removed (a disc catalogued again) may stay in a run's lists
// until the run is merged: a search takes only ids that a name pack still
// holds, so they never produce an answer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace library {

// The most ids a run spans as recording writes it. Bounds the memory that
// sorting a span's trigrams takes (SpanGrams.h: some 5 bytes an
// occurrence with the lists copied out, 1.3 MB for 8,192 names of 45
// trigrams), so that the check stays within 32 MB; the merges make up for
// the smaller runs.
constexpr int64_t kRunRowsWritten = 8192;
// The ids of a block of a posting list (the first of them in its table).
constexpr int kIdsInBlock = 128;

using Gram = uint32_t;

// Calls `onGram` for each trigram of `text` (already folded), repeats included.
template <typename OnGram>
void forEachGram(std::string_view text, OnGram&& onGram) {
  if (text.size() < 3) return;
  Gram gram = (Gram{static_cast<uint8_t>(text[0])} << 8) | static_cast<uint8_t>(text[1]);
  for (size_t i = 2; i < text.size(); ++i) {
    gram = ((gram << 8) | static_cast<uint8_t>(text[i])) & 0xFFFFFF;
    onGram(gram);
  }
}

// Reads one run's posting list id by id (the whole list is read and
// checked first: a run's list holds some hundred thousand ids at most).
class PostingReader {
 public:
  PostingReader(int64_t firstId, int64_t lastId, std::string_view list);
  // The next id; false at the end of the list or when it is damaged.
  bool next(int64_t& id);
  // True when the list is damaged: a varint past the end, ids out of the
  // run's range or out of order, a check that does not match.
  bool damaged() const { return damaged_; }

 private:
  std::vector<int64_t> ids_;
  size_t at_ = 0;
  bool damaged_ = false;
};

// The check of a posting list folds in each id's distance from the run's
// first id (and the table each block's first and bytes), then is cut to 32
// bits.
constexpr uint64_t kPostingHashStart = 0xCBF29CE484222325ULL;
inline uint64_t postingHashStep(uint64_t hash, uint64_t offset) { return (hash ^ offset) * 0x100000001B3ULL; }
inline uint32_t postingCheckOf(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

// Writes a run's posting list.
class PostingWriter {
 public:
  explicit PostingWriter(int64_t firstId) { clear(firstId); }
  // Ids must come in ascending order; a repeat is left out.
  void add(int64_t id);
  // Adds the ids base + offsets[i], which must ascend, each above every id
  // added before: a chunk of a trigram's list at a time, as recording
  // writes them.
  void addAscending(int64_t base, const uint16_t* offsets, size_t count);
  bool empty() const { return ids_ == 0; }
  // The list with its table and checks, as stored.
  const std::string& finish();
  // The same appended to `out`.
  void finishInto(std::string& out);
  void clear(int64_t firstId);

 private:
  // The most bytes a block takes: its ids after the first, a varint each,
  // and its check.
  static constexpr size_t kMostBlockBytes = (kIdsInBlock - 1) * 10 + 4;

  void startBlock(uint64_t offset);
  void closeBlock();

  std::string list_;
  // The blocks written so far are its first blocksEnd_ bytes; the rest is
  // room, made before each block, for that block's varints to be written
  // without a check per byte.
  std::string blocks_;
  size_t blocksEnd_ = 0;
  std::vector<std::pair<uint64_t, uint64_t>> table_;  // each block's first offset and bytes
  int64_t firstId_ = 0;
  int64_t previous_ = 0;
  uint64_t blockFirst_ = 0;
  size_t blockStart_ = 0;
  uint64_t blockHash_ = 0;
  int inBlock_ = 0;
  uint64_t ids_ = 0;
};

// Called for every id of every list a run is written with: kept inline,
// the usual id a byte or two after the one before.
inline void PostingWriter::add(int64_t id) {
  if (id == previous_ && ids_ != 0) return;
  const auto offset = static_cast<uint64_t>(id - firstId_);
  if (inBlock_ == 0 || inBlock_ == kIdsInBlock) {
    startBlock(offset);
  } else {
    auto gap = static_cast<uint64_t>(id - previous_);
    char* out = &blocks_[blocksEnd_];
    while (gap >= 0x80) {
      *out++ = static_cast<char>(gap | 0x80);
      gap >>= 7;
    }
    *out++ = static_cast<char>(gap);
    blocksEnd_ = static_cast<size_t>(out - blocks_.data());
    blockHash_ = postingHashStep(blockHash_, offset);
    ++inBlock_;
  }
  ++ids_;
  previous_ = id;
}

// Appends the ids of one run's list to `ids`. False when it is damaged.
bool decodePostings(int64_t firstId, int64_t lastId, std::string_view list, std::vector<int64_t>& ids);
// Appends the ids of one run's list that are also in [from, to) (ascending)
// to `ids`. False when the list is damaged.
bool intersectPostings(int64_t firstId, int64_t lastId, std::string_view list, const int64_t* from,
                       const int64_t* to, std::vector<int64_t>& ids);

}  // namespace library
