#include "library/NameGrams.h"

#include <algorithm>

#include "core/ByteOrder.h"
#include "library/Varint.h"

namespace library {

namespace {

constexpr size_t kCheckBytes = 4;
constexpr uint64_t kHashStart = kPostingHashStart;

uint64_t hashStep(uint64_t hash, int64_t offset) {
  return postingHashStep(hash, static_cast<uint64_t>(offset));
}

uint32_t checkOf(uint64_t hash) { return postingCheckOf(hash); }

// Reads a run's list block by block: `visit(firstOffset, limit)` says
// whether the block that begins at `firstOffset` (and whose ids lie below
// `limit`, the next block's first) is to be read; `onId` is called for each
// id of the blocks read. A block passed over is not read, but the table that
// says where it begins and ends is always checked whole.
template <typename Visit, typename OnId>
bool readBlocks(int64_t firstId, int64_t lastId, std::string_view list, Visit&& visit, OnId&& onId) {
  if (lastId < firstId) return false;
  const auto span = static_cast<uint64_t>(lastId - firstId);
  // The table: its blocks, each one's first id and bytes, then its check.
  size_t at = 0;
  uint64_t blocks = 0;
  if (!readVarint(list, at, blocks) || blocks == 0 || blocks > list.size()) return false;
  const size_t tableAt = at;
  uint64_t hash = kHashStart, first = 0, bytes = 0, total = 0;
  for (uint64_t b = 0; b < blocks; ++b) {
    uint64_t gap = 0;
    if (!readVarint(list, at, gap) || !readVarint(list, at, bytes)) return false;
    // Blocks begin at ascending ids within the run, each holds its check.
    if ((b > 0 && gap == 0) || gap > span - first || bytes < kCheckBytes || bytes > list.size()) return false;
    first += gap;
    total += bytes;
    hash = hashStep(hashStep(hash, static_cast<int64_t>(first)), static_cast<int64_t>(bytes));
  }
  if (list.size() - at < kCheckBytes || getLe32(list.data() + at) != checkOf(hash)) return false;
  at += kCheckBytes;
  if (total != list.size() - at) return false;

  // The blocks, read again from the table.
  size_t entry = tableAt;
  uint64_t blockFirst = 0, blockBytes = 0, gap = 0;
  readVarint(list, entry, gap);
  readVarint(list, entry, blockBytes);
  blockFirst = gap;
  for (uint64_t b = 0; b < blocks; ++b) {
    uint64_t nextFirst = span + 1, nextBytes = 0;
    if (b + 1 < blocks) {
      readVarint(list, entry, gap);
      readVarint(list, entry, nextBytes);
      nextFirst = blockFirst + gap;
    }
    if (visit(blockFirst, nextFirst)) {
      // The ids after the first as gaps, each at least one, all below the
      // next block's first; then the check over the block's ids.
      const std::string_view block = list.substr(at, static_cast<size_t>(blockBytes - kCheckBytes));
      uint64_t offset = blockFirst;
      uint64_t blockHash = hashStep(kHashStart, static_cast<int64_t>(offset));
      onId(firstId + static_cast<int64_t>(offset));
      size_t in = 0;
      while (in < block.size()) {
        uint64_t step = static_cast<uint8_t>(block[in]);
        if (step < 0x80) {
          ++in;
        } else if (!readVarint(block, in, step)) {
          return false;
        }
        if (step == 0 || step >= nextFirst - offset) return false;
        offset += step;
        blockHash = hashStep(blockHash, static_cast<int64_t>(offset));
        onId(firstId + static_cast<int64_t>(offset));
      }
      if (getLe32(list.data() + at + block.size()) != checkOf(blockHash)) return false;
    }
    at += static_cast<size_t>(blockBytes);
    blockFirst = nextFirst;
    blockBytes = nextBytes;
  }
  return true;
}

}  // namespace

PostingReader::PostingReader(int64_t firstId, int64_t lastId, std::string_view list) {
  damaged_ = !decodePostings(firstId, lastId, list, ids_);
}

bool PostingReader::next(int64_t& id) {
  if (damaged_ || at_ >= ids_.size()) return false;
  id = ids_[at_++];
  return true;
}

void PostingWriter::closeBlock() {
  if (inBlock_ == 0) return;
  // Within the room made before the block.
  putLe32(reinterpret_cast<uint8_t*>(&blocks_[blocksEnd_]), checkOf(blockHash_));
  blocksEnd_ += kCheckBytes;
  table_.emplace_back(blockFirst_, blocksEnd_ - blockStart_);
  inBlock_ = 0;
}

void PostingWriter::startBlock(uint64_t offset) {
  closeBlock();
  if (blocks_.size() < blocksEnd_ + kMostBlockBytes)
    blocks_.resize(std::max(2 * blocks_.size(), blocksEnd_ + kMostBlockBytes));
  blockFirst_ = offset;
  blockStart_ = blocksEnd_;
  blockHash_ = hashStep(kHashStart, static_cast<int64_t>(offset));
  inBlock_ = 1;
}

void PostingWriter::addAscending(int64_t base, const uint16_t* offsets, size_t count) {
  const uint16_t* const end = offsets + count;
  // The ids are taken as their offsets from the run's first id, which is
  // what the check folds in: one addition an id.
  const auto baseOffset = static_cast<uint64_t>(base - firstId_);
  while (offsets != end) {
    if (inBlock_ == 0 || inBlock_ == kIdsInBlock) {
      add(base + *offsets++);
      continue;
    }
    // The rest of the block under way, its state kept in locals: the bytes
    // written through `out` could otherwise be any member.
    const auto room = static_cast<size_t>(kIdsInBlock - inBlock_);
    const uint16_t* const blockEnd = static_cast<size_t>(end - offsets) > room ? offsets + room : end;
    char* out = &blocks_[blocksEnd_];
    uint64_t hash = blockHash_;
    auto previous = static_cast<uint64_t>(previous_ - firstId_);
    const auto taken = static_cast<int>(blockEnd - offsets);
    auto addOne = [&](uint16_t at) {
      const uint64_t offset = baseOffset + at;
      const uint64_t gap = offset - previous;
      previous = offset;
      // Mostly a byte: the rows of a trigram lie close together.
      if (gap < 0x80) {
        *out++ = static_cast<char>(gap);
      } else {
        out = putVarint(out, gap);
      }
      hash = postingHashStep(hash, offset);
    };
    // Two ids a turn: the loop's own count and test are then shared.
    const uint16_t* const pairsEnd = offsets + (taken & ~1);
    for (; offsets != pairsEnd; offsets += 2) {
      addOne(offsets[0]);
      addOne(offsets[1]);
    }
    if (offsets != blockEnd) addOne(*offsets++);
    blocksEnd_ = static_cast<size_t>(out - blocks_.data());
    blockHash_ = hash;
    previous_ = firstId_ + static_cast<int64_t>(previous);
    inBlock_ += taken;
    ids_ += static_cast<uint64_t>(taken);
  }
}

const std::string& PostingWriter::finish() {
  list_.clear();
  finishInto(list_);
  return list_;
}

void PostingWriter::finishInto(std::string& out) {
  closeBlock();
  // The table written through a pointer into room made once: a run writes
  // thousands of lists, most of them a block or two.
  const size_t start = out.size();
  out.resize(start + (1 + 2 * table_.size()) * kMostVarintBytes + kCheckBytes);
  char* const begin = &out[start];
  char* at = putVarint(begin, table_.size());
  uint64_t hash = kHashStart, previousFirst = 0;
  for (const auto& [first, bytes] : table_) {
    at = putVarint(at, first - previousFirst);
    at = putVarint(at, bytes);
    previousFirst = first;
    hash = hashStep(hashStep(hash, static_cast<int64_t>(first)), static_cast<int64_t>(bytes));
  }
  putLe32(reinterpret_cast<uint8_t*>(at), checkOf(hash));
  at += kCheckBytes;
  out.resize(start + static_cast<size_t>(at - begin));
  out.append(blocks_.data(), blocksEnd_);
}

void PostingWriter::clear(int64_t firstId) {
  list_.clear();
  blocksEnd_ = 0;
  table_.clear();
  firstId_ = previous_ = firstId;
  inBlock_ = 0;
  ids_ = 0;
}

bool decodePostings(int64_t firstId, int64_t lastId, std::string_view list, std::vector<int64_t>& ids) {
  // At most an id a byte; grown by doubling, as the lists of many runs are
  // appended one after the other.
  const size_t most = ids.size() + list.size();
  if (most > ids.capacity()) ids.reserve(std::max(most, 2 * ids.capacity()));
  return readBlocks(
      firstId, lastId, list, [](uint64_t, uint64_t) { return true; }, [&](int64_t id) { ids.push_back(id); });
}

bool intersectPostings(int64_t firstId, int64_t lastId, std::string_view list, const int64_t* from,
                       const int64_t* to, std::vector<int64_t>& ids) {
  // Only the blocks whose range holds a candidate are read.
  return readBlocks(
      firstId, lastId, list,
      [&](uint64_t first, uint64_t limit) {
        while (from != to && *from < firstId + static_cast<int64_t>(first)) ++from;
        return from != to && *from < firstId + static_cast<int64_t>(limit);
      },
      [&](int64_t id) {
        while (from != to && *from < id) ++from;
        if (from != to && *from == id) ids.push_back(id);
      });
}

}  // namespace library
