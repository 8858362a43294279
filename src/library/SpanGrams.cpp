#include "library/SpanGrams.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "library/NameFold.h"

namespace library {

namespace {

constexpr size_t kFirstTableSlots = 1 << 14;
// The pool's first size: the blocks of a span of short names.
constexpr size_t kFirstPoolSlots = size_t{1} << 18;
constexpr int kCodeBits = 6;
constexpr uint32_t kDirectSlots = uint32_t{1} << (3 * kCodeBits);
// A direct slot holds a number (from 1) in 16 bits (512 KB for the table).
constexpr size_t kMostDirectNumbers = 0xFFFF;

// The characters whose trigrams the direct table holds, 1 to 63 in this
// order; capitals share their small letter's code. Every other byte has
// code 0, and a trigram with one goes through the hash table.
constexpr std::string_view kCodedCharacters =
    " abcdefghijklmnopqrstuvwxyz0123456789.-_(),'&[]!+~#@$%;={}^`\":*";
static_assert(kCodedCharacters.size() < (1u << kCodeBits), "each code fits in its bits, 0 left free");

// For each byte: the byte folded (ASCII capitals to small letters, every
// other byte as it is) in the low 8 bits, its code above them.
constexpr std::array<uint16_t, 256> makeByteEntries() {
  std::array<uint16_t, 256> entries{};
  for (int b = 0; b < 256; ++b) entries[b] = static_cast<uint16_t>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
  for (size_t i = 0; i < kCodedCharacters.size(); ++i) {
    const auto c = static_cast<uint8_t>(kCodedCharacters[i]);
    entries[c] = static_cast<uint16_t>(entries[c] | (i + 1) << 8);
    if (c >= 'a' && c <= 'z') entries[c - 0x20] = static_cast<uint16_t>(entries[c - 0x20] | (i + 1) << 8);
  }
  return entries;
}

constexpr std::array<uint16_t, 256> kByteEntries = makeByteEntries();

// The codes alone, for the path every byte of an ASCII name goes through:
// one load, nothing to shift out.
constexpr std::array<uint8_t, 256> makeByteCodes() {
  std::array<uint8_t, 256> codes{};
  for (int b = 0; b < 256; ++b) codes[b] = static_cast<uint8_t>(kByteEntries[b] >> 8);
  return codes;
}

constexpr std::array<uint8_t, 256> kByteCodes = makeByteCodes();

uint32_t codeOf(uint32_t byte) { return kByteCodes[byte]; }
uint32_t folded(char byte) { return kByteEntries[static_cast<uint8_t>(byte)] & 0xFF; }

// The direct slot of a trigram of folded bytes, or kDirectSlots when one of
// them has no code.
uint32_t directSlotOf(Gram gram) {
  const uint32_t a = codeOf(gram >> 16), b = codeOf((gram >> 8) & 0xFF), c = codeOf(gram & 0xFF);
  if (a == 0 || b == 0 || c == 0) return kDirectSlots;
  return (a << (2 * kCodeBits)) | (b << kCodeBits) | c;
}

// Whether each of the three codes of a direct slot is a character's.
bool allCoded(uint32_t direct) {
  constexpr uint32_t kCode = (1u << kCodeBits) - 1;
  return (direct & kCode) != 0 && (direct >> kCodeBits & kCode) != 0 && (direct >> (2 * kCodeBits)) != 0;
}

// A list's blocks: most trigrams are in a few rows of a span, so a list
// starts small; a common one's blocks double up to a size whose copy is one
// run of memory and whose unused end costs little.
constexpr uint16_t kNoRow = 0xFFFF;
constexpr uint32_t kFirstBlockOffsets = 4;
constexpr uint32_t kMostBlockOffsets = 256;
// Slot 0, the block's end and the two of the next block's start.
constexpr uint32_t kBlockOverhead = 4;
static_assert(SpanGrams::kMostRows <= kNoRow, "no row's offset is the end of a block");
static_assert(kFirstBlockOffsets % 4 == 0 && kMostBlockOffsets % 4 == 0, "blocks hold fours of offsets");

// Copies `count` offsets of a block. A small block four at a time (8
// bytes, one move) rather than through a call for a run of a few bytes:
// a block holds a multiple of four, and what is copied past a list's last
// offset lies in room the next list's offsets then overwrite.
void copyOffsets(const uint16_t* from, uint32_t count, uint16_t* to) {
  constexpr uint32_t kMostCopiedByFours = 16;
  if (count > kMostCopiedByFours) {
    std::memcpy(to, from, count * sizeof(uint16_t));
    return;
  }
  for (uint32_t i = 0; i < count; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(uint16_t));
}

size_t slotOf(Gram gram, size_t slots) {
  // Trigrams of text differ mostly in their low bytes: mixed before masking.
  return (static_cast<size_t>(gram) * 0x9E3779B1u >> 8) & (slots - 1);
}

}  // namespace

void SpanGrams::clear() {
  if (direct_.size() != kDirectSlots) {
    direct_.assign(kDirectSlots, 0);
  } else {
    // grams_[0], which stands for none, has no slot (its bytes no code).
    for (const Gram gram : grams_) {
      const uint32_t slot = directSlotOf(gram);
      if (slot != kDirectSlots) direct_[slot] = 0;
    }
  }
  if (table_.size() != kFirstTableSlots) {
    table_.assign(kFirstTableSlots, {0, 0});
  } else if (grams_.size() > 1) {
    std::fill(table_.begin(), table_.end(), std::pair<uint32_t, uint32_t>{0, 0});
  }
  // A span cleared before it was sorted (a recording given up) leaves its
  // blocks' ends in the pool.
  std::fill_n(pool_.begin(), poolUsed_, uint16_t{0});
  grams_.assign(1, 0);
  tails_.assign(1, nullptr);
  firstBlocks_.assign(1, 0);
  lastBlockOffsets_.assign(1, 0);
  poolUsed_ = 0;
  added_ = 0;
}

void SpanGrams::addName(uint32_t offset, std::string_view name) {
  if (direct_.empty()) clear();
  row_ = static_cast<uint16_t>(offset);
  // Counted here rather than in the loop, where a count kept in the span
  // would be stored and loaded again for every byte.
  if (name.size() >= 3) added_ += name.size() - 2;
  // ASCII is folded as it is taken; the rest of a name from its first
  // other byte by foldText, which folds character by character.
  Trigrams state;
  const char* const end = name.data() + name.size();
  const char* const stop = take<true>(name.data(), end, state);
  if (stop != end) {
    foldText(std::string_view(stop, static_cast<size_t>(end - stop)), folded_);
    take<false>(folded_.data(), folded_.data() + folded_.size(), state);
  }
}

template <bool kAsciiOnly>
const char* SpanGrams::take(const char* from, const char* to, Trigrams& state) {
  // The loop every byte of every name goes through, its state in locals.
  // Every byte looks up the direct slot of the last three codes: a slot
  // whose codes include a 0 (a byte without a code, or the start of the
  // name, where the codes are 0) is never given a number, so one test of
  // the slot sends the trigrams new to the span, those the direct table
  // does not hold and (in ASCII) the first other byte off the common path.
  // Only that path needs the trigram itself: in ASCII it is made there from
  // the name's last three bytes; past it, where bytes come from the folded
  // rest, it is kept as they come (the bytes before its three shift out of
  // 32 bits, and it is cut to them where it is used).
  const char* const begin = from;
  Gram gram = state.gram;
  // Pointer-wide, so that it indexes the table as it is.
  size_t direct = state.direct;
  const uint16_t* const directSlots = direct_.data();
  // Again after a number is made: it may move.
  uint16_t** tails = tails_.data();
  const uint16_t row = row_;
  if constexpr (kAsciiOnly) {
    // A name's first two bytes end no trigram: their codes are taken
    // without a look at the slots, which would send each off the common
    // path (a non-ASCII one is left to the loop, which stops there).
    if (to - from >= 2 && static_cast<uint8_t>(from[0]) < 0x80 && static_cast<uint8_t>(from[1]) < 0x80) {
      direct = codeOf(static_cast<uint8_t>(from[0])) << kCodeBits | codeOf(static_cast<uint8_t>(from[1]));
      from += 2;
    }
  }
  for (; from != to; ++from) {
    const auto byte = static_cast<uint8_t>(*from);
    if constexpr (!kAsciiOnly) gram = (gram << 8) | (kByteEntries[byte] & 0xFF);
    direct = ((direct << kCodeBits) | kByteCodes[byte]) & (kDirectSlots - 1);
    size_t number = directSlots[direct];
    if (number == 0) {
      const auto taken = state.at + static_cast<size_t>(from - begin);  // bytes before this one
      if constexpr (kAsciiOnly) {
        if (byte >= 0x80) {
          // Left to the folded rest, which takes this byte again: the
          // codes and bytes before it go on with it.
          direct >>= kCodeBits;
          gram = (taken >= 2 ? folded(from[-2]) << 8 : 0) | (taken >= 1 ? folded(from[-1]) : 0);
          break;
        }
        if (taken < 2) continue;  // the name's first two bytes end no trigram
        gram = folded(from[-2]) << 16 | folded(from[-1]) << 8 | folded(*from);
      } else {
        if (taken < 2) continue;
        gram &= 0xFFFFFF;
      }
      number = numberOutsideSlots(gram, static_cast<uint32_t>(direct));
      tails = tails_.data();
    }
    // The row goes at the end of the trigram's list, unless it is there
    // already (the trigram met again in this name): the slot before a
    // list's next holds its last row, or kNoRow in a new list. The slot a
    // block ends with holds kNoRow too, which no row has, so one compare
    // tells a full block. The tail is the slot's address, reached with no
    // arithmetic of the loop's own.
    uint16_t*& tail = tails[number];
    if (tail[-1] == row) continue;
    if (*tail == kNoRow) continueList(static_cast<uint32_t>(number));
    *tail++ = row;
  }
  state = {gram, static_cast<uint32_t>(direct), state.at + static_cast<size_t>(from - begin)};
  return from;
}

uint32_t SpanGrams::numberOutsideSlots(Gram gram, uint32_t direct) {
  if (!allCoded(direct)) return numberOf(gram);
  // The slots' numbers used up (a span of very many distinct trigrams):
  // the hash table holds the rest of this span's.
  if (grams_.size() > kMostDirectNumbers) return numberOf(gram);
  const uint32_t number = newNumber(gram);
  direct_[direct] = static_cast<uint16_t>(number);
  return number;
}

uint32_t SpanGrams::newNumber(Gram gram) {
  const auto number = static_cast<uint32_t>(grams_.size());
  grams_.push_back(gram);
  const uint32_t block = newBlock(kFirstBlockOffsets);
  firstBlocks_.push_back(block);
  tails_.push_back(pool_.data() + block + 1);
  lastBlockOffsets_.push_back(kFirstBlockOffsets);
  return number;
}

uint32_t SpanGrams::newBlock(uint32_t offsets) {
  const uint32_t block = poolUsed_;
  const size_t end = size_t{block} + offsets + kBlockOverhead;
  if (pool_.size() < end) growPool(end);
  poolUsed_ = static_cast<uint32_t>(end);
  // The offsets' slots are read before they are written (to tell a full
  // block), so none of them may hold kNoRow: those the span before wrote
  // were set back to 0 when it was sorted or cleared.
  pool_[block] = kNoRow;
  pool_[block + 1 + offsets] = kNoRow;
  return block;
}

void SpanGrams::growPool(size_t slots) {
  // Grown with zeros: no slot outside a block's ends may hold kNoRow.
  std::vector<uint16_t> larger(std::max({2 * pool_.size(), slots, kFirstPoolSlots}), 0);
  std::copy_n(pool_.begin(), poolUsed_, larger.begin());
  // The tails point into the pool: moved with it.
  for (size_t number = 1; number < tails_.size(); ++number)
    tails_[number] = larger.data() + (tails_[number] - pool_.data());
  pool_.swap(larger);
}

void SpanGrams::continueList(uint32_t number) {
  const auto end = static_cast<uint32_t>(tails_[number] - pool_.data());
  const uint32_t offsets = std::min(2 * lastBlockOffsets_[number], kMostBlockOffsets);
  const uint32_t block = newBlock(offsets);
  lastBlockOffsets_[number] = offsets;
  pool_[end + 1] = static_cast<uint16_t>(block);
  pool_[end + 2] = static_cast<uint16_t>(block >> 16);
  tails_[number] = pool_.data() + block + 1;
}

uint32_t SpanGrams::numberOf(Gram gram) {
  const size_t mask = table_.size() - 1;
  for (size_t slot = slotOf(gram, table_.size());; slot = (slot + 1) & mask) {
    std::pair<uint32_t, uint32_t>& entry = table_[slot];
    if (entry.first == gram + 1) return entry.second;
    if (entry.first != 0) continue;
    const uint32_t number = newNumber(gram);
    entry = {gram + 1, number};
    // At most half full, so that a lookup ends after a slot or two.
    if (grams_.size() * 2 > table_.size()) grow();
    return number;
  }
}

void SpanGrams::grow() {
  std::vector<std::pair<uint32_t, uint32_t>> old(table_.size() * 2, {0, 0});
  old.swap(table_);
  const size_t mask = table_.size() - 1;
  for (const auto& entry : old) {
    if (entry.first == 0) continue;
    size_t slot = slotOf(entry.first - 1, table_.size());
    while (table_[slot].first != 0) slot = (slot + 1) & mask;
    table_[slot] = entry;
  }
}

void SpanGrams::sorted(std::vector<Gram>& grams, std::vector<uint32_t>& listEnds, Offsets& offsets) {
  // Only the distinct trigrams are sorted, each with its number beside it.
  const auto distinct = static_cast<uint32_t>(grams_.empty() ? 0 : grams_.size() - 1);
  order_.resize(distinct);
  for (uint32_t n = 1; n <= distinct; ++n) order_[n - 1] = uint64_t{grams_[n]} << 32 | n;
  std::sort(order_.begin(), order_.end());
  grams.resize(distinct);
  listEnds.resize(distinct);
  // The lists copied out in that order, a block at a time. They hold fewer
  // offsets than the pool has slots, which leaves room for copyOffsets to
  // run past each. The buffer (a chunk's before) is emptied first, so that
  // when it is too small nothing of it is copied into the larger one.
  offsets_.clear();
  offsets_.resize(poolUsed_);
  uint16_t* const begin = offsets_.data();
  uint16_t* out = begin;
  uint16_t* const pool = pool_.data();
  for (uint32_t i = 0; i < distinct; ++i) {
    const auto number = static_cast<uint32_t>(order_[i]);
    grams[i] = static_cast<Gram>(order_[i] >> 32);
    const auto tail = static_cast<uint32_t>(tails_[number] - pool);
    uint32_t block = firstBlocks_[number];
    uint32_t blockOffsets = kFirstBlockOffsets;
    // A list's blocks lie in the pool in the order they were made, its
    // last one past the others: the tail is in the first block that
    // reaches it. Each block's ends and link are set back to 0 as it is
    // left, so that the next span finds no kNoRow among its offsets'
    // slots, without a pass over the pool.
    for (;;) {
      const uint32_t end = block + 1 + blockOffsets;
      pool[block] = 0;
      if (tail <= end) break;
      copyOffsets(pool + block + 1, blockOffsets, out);
      out += blockOffsets;
      block = pool[end + 1] | uint32_t{pool[end + 2]} << 16;
      std::fill_n(pool + end, kBlockOverhead - 1, uint16_t{0});
      blockOffsets = std::min(2 * blockOffsets, kMostBlockOffsets);
    }
    copyOffsets(pool + block + 1, tail - (block + 1), out);
    out += tail - (block + 1);
    pool[block + 1 + blockOffsets] = 0;
    listEnds[i] = static_cast<uint32_t>(out - begin);
  }
  offsets_.resize(static_cast<size_t>(out - begin));
  poolUsed_ = 0;
  offsets.swap(offsets_);
  clear();
}

}  // namespace library
