#include "library/SpanGrams.h"

namespace library {

namespace {
constexpr size_t kFirstTableSlots = 1 << 14;

size_t slotOf(Gram gram, size_t slots) {
  // Trigrams of text differ mostly in their low bytes: mixed before masking.
  return (static_cast<size_t>(gram) * 0x9E3779B1u >> 8) & (slots - 1);
}
}  // namespace

void SpanGrams::clear() {
  if (table_.size() != kFirstTableSlots) {
    table_.assign(kFirstTableSlots, {0, 0});
  } else if (!grams_.empty()) {
    std::fill(table_.begin(), table_.end(), std::pair<uint32_t, uint32_t>{0, 0});
  }
  grams_.clear();
  counts_.clear();
  occurrences_.clear();
  rowGrams_.clear();
}

void SpanGrams::startRow(uint32_t offset) { rowGrams_.emplace_back(static_cast<uint16_t>(offset), 0); }

uint32_t SpanGrams::numberOf(Gram gram) {
  const size_t mask = table_.size() - 1;
  for (size_t slot = slotOf(gram, table_.size());; slot = (slot + 1) & mask) {
    std::pair<uint32_t, uint32_t>& entry = table_[slot];
    if (entry.first == gram + 1) {
      ++counts_[entry.second];
      return entry.second;
    }
    if (entry.first != 0) continue;
    const auto number = static_cast<uint32_t>(grams_.size());
    entry = {gram + 1, number};
    grams_.push_back(gram);
    counts_.push_back(1);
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

}  // namespace library
