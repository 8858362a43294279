#pragma once
// DiscIndexWriter: the name packs (NamePack.h) with their name lists
// (NameList.h), and the runs of the name index (NameGrams.h) of one disc's
// rows, written as the rows come, inside the transaction of whoever records
// the disc. Both recording a disc and upgrading a library of an earlier
// layout go through it, so the index is always built one way.
//
// The rows' trigrams are sorted a span of kRunRowsWritten ids at a time
// (SpanGrams.h) into a chunk, kept in memory until kRunsMerged chunks are
// there: those are written as one run of level 1, the run that merging their
// runs of level 0 would give (NameRunMerge.h), without writing, reading and
// removing those first. Chunks left over at the end, and the chunks that
// complete a tier of level-0 runs the library already ends with, are
// written as runs of level 0, so that the levels still never rise along the
// ids once the due tiers are merged.

#include <cstdint>
#include <string>
#include <vector>

#include "library/NameGrams.h"
#include "library/NameList.h"
#include "library/NameMirrorDraft.h"
#include "library/NamePack.h"
#include "library/SpanGrams.h"
#include "library/Sqlite.h"
#include "library/TailPages.h"

namespace library {

class DiscIndexWriter {
 public:
  explicit DiscIndexWriter(Database& db) : db_(db) {}

  // Starts the rows of `disc`, whose ids come after every run the library
  // has; each name list written goes to `mirror` too, when given. False
  // when the library cannot be written.
  bool begin(const std::string& disc, NameMirrorDraft* mirror = nullptr);
  // The row of `id`; ids must ascend. Directories go into the packs only: a
  // search finds files. False when writing failed.
  bool add(int64_t id, const PackRow& row);
  // Writes the pack and the runs under way. False when writing failed.
  // After a failure here or in add() the transaction is to be rolled back:
  // what was written may stop part way.
  bool finish();
  // Drops whatever is pending and gives its memory back.
  void discard();

 private:
  // The lists of one chunk: for each trigram (ascending) its ids' offsets
  // from firstId, ascending, each once. Kept as they are rather than
  // encoded: they are read once, when their run is written.
  struct Chunk {
    int64_t firstId = 0;
    int64_t lastId = 0;
    std::vector<uint32_t> grams;
    std::vector<uint32_t> listEnds;  // where each trigram's offsets end in `offsets`
    SpanGrams::Offsets offsets;
  };

  bool flushPack();
  // Sorts the trigrams of the span under way into a chunk and writes or
  // keeps it as above.
  bool closeChunk();
  // Writes `count` chunks from `chunks` (side by side in id order) as one
  // run of `level`.
  bool writeRun(const Chunk* chunks, size_t count, int64_t level);
  bool writePendingChunks();
  // Writes the name_gram rows gathered (a whole batch in one statement).
  bool writeGramRows();
  size_t pendingBytes() const;

  // The most the chunks kept for a run of level 1 may take: eight spans of
  // names of some 50 bytes (longer ones are written as runs of level 0).
  static constexpr size_t kPendingBytes = size_t{6} << 20;
  // The most trigrams a span gathers (some 5 MB while they are sorted): 8,192
  // names of 128 bytes; a span of longer names ends sooner.
  static constexpr size_t kSpanOccurrences = size_t{1} << 20;

  Database& db_;
  std::string disc_;
  Statement insertPack_;
  Statement insertGram_;
  Statement insertGrams_;  // kGramRowsPerInsert rows at once
  Statement insertRun_;
  Statement lastRun_;
  // The pages every pack and run changes again, kept from being written out
  // before the commit (TailPages.h).
  TailPages tails_{db_};
  NamePackWriter pack_;
  NameListWriter names_;  // the same rows' names, for the check of a search's candidates
  NameMirrorDraft* mirror_ = nullptr;
  int64_t packFirstId_ = -1;
  int64_t nextId_ = -1;  // the id that continues the pack under way
  // The span under way: its first and last file ids, and the trigrams of
  // its names.
  int64_t spanFirstId_ = -1;
  int64_t spanLastId_ = -1;
  SpanGrams span_;
  // Level-0 runs still to write so that the library's last tier of them is
  // complete (0 once it is, or when it has none).
  int64_t lowRunsToComplete_ = 0;
  // The name_gram rows of the run under way not yet written: each key and
  // where its list ends in gramLists_.
  std::vector<std::pair<int64_t, size_t>> gramRows_;
  std::string gramLists_;
  PostingWriter postings_{0};   // the list being written, its memory kept from run to run
  std::vector<Chunk> pending_;  // chunks kept for a run of level 1
  std::vector<Chunk> spare_;    // emptied chunks, their memory kept
};

}  // namespace library
