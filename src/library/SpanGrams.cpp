#include "library/SpanGrams.h"

#include <algorithm>
#include <array>

#include "library/NameFold.h"

namespace library {

namespace {

constexpr size_t kFirstTableSlots = 1 << 14;
constexpr size_t kFirstNumbers = size_t{1} << 16;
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
  grams_.assign(1, 0);
  rows_.assign(1, 0);
  used_ = added_ = 0;
  rowMark_ = 0;
  rowNumbers_.clear();
}

void SpanGrams::addName(uint32_t offset, std::string_view name) {
  if (direct_.empty()) clear();
  rowMark_ = offset + 1;
  // A name holds at most as many trigrams as bytes, folded or not (folding
  // keeps every length). Grown by doubling from room for a span of short
  // names, not from a few numbers.
  if (numbers_.size() < used_ + name.size())
    numbers_.resize(std::max({2 * numbers_.size(), used_ + name.size(), kFirstNumbers}));
  const size_t before = used_;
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
  rowNumbers_.emplace_back(static_cast<uint16_t>(offset), static_cast<uint32_t>(used_ - before));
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
  uint32_t direct = state.direct;
  uint16_t* const directSlots = direct_.data();
  uint64_t* rows = rows_.data();  // again after a number is made: it may move
  uint32_t* out = numbers_.data() + used_;
  // What a trigram's count and last row gain in one addition, less the last
  // row they had; its low half is the row (kept once: the loop has few
  // registers to spare).
  const uint64_t rowStep = (uint64_t{1} << 32) + rowMark_;
  for (; from != to; ++from) {
    const auto byte = static_cast<uint8_t>(*from);
    if constexpr (!kAsciiOnly) gram = (gram << 8) | (kByteEntries[byte] & 0xFF);
    direct = ((direct << kCodeBits) | kByteCodes[byte]) & (kDirectSlots - 1);
    uint32_t number = directSlots[direct];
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
      number = numberOutsideSlots(gram, direct);
      rows = rows_.data();
    }
    // A trigram met again in the same name: its row is listed once. The
    // row counted and made the last, in one addition: the low half, the
    // last row, becomes this row.
    uint64_t& rowsOfNumber = rows[number];
    const auto last = static_cast<uint32_t>(rowsOfNumber);
    if (last == static_cast<uint32_t>(rowStep)) continue;
    rowsOfNumber += rowStep - last;
    *out++ = number;
  }
  used_ = static_cast<size_t>(out - numbers_.data());
  state = {gram, direct, state.at + static_cast<size_t>(from - begin)};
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
  rows_.push_back(0);
  return number;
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
  start_.resize(distinct + 1);
  grams.resize(distinct);
  listEnds.resize(distinct);
  uint32_t at = 0;
  for (uint32_t i = 0; i < distinct; ++i) {
    const auto n = static_cast<uint32_t>(order_[i]);
    start_[n] = at;
    at += static_cast<uint32_t>(rows_[n] >> 32);
    grams[i] = static_cast<Gram>(order_[i] >> 32);
    listEnds[i] = at;
  }
  // Each row's offset goes to the place of each of its trigrams: rows come
  // in ascending order, so each list ascends.
  // The vectors' memory through locals: a store through one must not make
  // the compiler load the others' places again. The buffer (a chunk's
  // before) is emptied first, so that when it is too small nothing of it
  // is copied into the larger one.
  offsets_.clear();
  offsets_.resize(used_);
  uint16_t* const out = offsets_.data();
  uint32_t* const next = start_.data();
  const uint32_t* number = numbers_.data();
  for (const auto& row : rowNumbers_) {
    // Taken into locals: a store of an offset could otherwise be to them,
    // and have them loaded again for each trigram.
    const uint16_t offset = row.first;
    const uint32_t* const end = number + row.second;
    for (; number != end; ++number) out[next[*number]++] = offset;
  }
  offsets.swap(offsets_);
  clear();
}

}  // namespace library
