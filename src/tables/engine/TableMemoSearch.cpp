// Table::findMemo: a search of one memo field over every record, on the data
// and memo files mapped into memory. A record costs a look at its block
// number, the memo's 8-byte block header and, when the lengths agree, the
// compared bytes: nothing is copied, so a pass over all records costs no more
// than reading the two files once.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/ByteOrder.h"
#include "platform/MappedFile.h"
#include "tables/engine/MemoField.h"
#include "tables/engine/Table.h"
#include "tables/engine/TableName.h"

namespace engine {

namespace {

// How far ahead of the record compared its memo is fetched.
constexpr uint32_t kRecordsAhead = 12;

}  // namespace

// The ordinary way, for one record: loaded into the buffer, the length from
// the block header, the text only when the lengths agree.
bool Table::memoEqualsAt(int i, std::string_view text, uint32_t recNo, bool& equal, EngineError& error) {
  equal = false;
  size_t length = 0;
  if (!load(recNo, error) || !memoLength(i, length, error)) return false;
  if (length != text.size()) return true;
  std::string stored;
  if (!memoText(i, stored, error)) return false;
  equal = stored == text;
  return true;
}

bool Table::findMemo(int i, std::string_view text, uint32_t from, uint32_t& found, EngineError& error) {
  found = 0;
  if (!writeBack(error) || !dbf_->flush(error)) return false;
  const uint32_t count = recordCount();
  if (from == 0) from = 1;
  const DbfField& f = field(i);
  const uint64_t recordLength = dbf_->recordLength();
  std::unique_ptr<MappedFile> data = count >= from ? files_->map(name_) : nullptr;
  std::unique_ptr<MappedFile> memo = fpt_ ? files_->map(siblingFileName(name_, ".FPT")) : nullptr;
  // The mapped files must be the files this table holds open, as far as it
  // knows them; otherwise every record goes the ordinary way.
  const bool mapped = data && data->size() >= dbf_->headerLength() + uint64_t(count) * recordLength &&
                      (!fpt_ || (memo && memo->size() == fpt_->fileSize()));
  const uint64_t blockSize = fpt_ ? fpt_->blockSize() : 0;
  auto recordAt = [&](uint32_t recNo) {
    return mapped ? reinterpret_cast<const char*>(data->data()) + dbf_->headerLength() +
                        uint64_t(recNo - 1) * recordLength
                  : nullptr;
  };
  // Block numbers are read kRecordsAhead records before their turn, and
  // the memory is asked for that memo's block header at once: the memos lie
  // apart, a page or more each, and it is then at hand when its turn comes.
  struct Ahead {
    bool read = false;
    uint32_t block = 0;
  };
  std::array<Ahead, kRecordsAhead + 1> ahead{};
  auto readAhead = [&](uint32_t recNo) {
    Ahead& slot = ahead[recNo % ahead.size()];
    const char* record = recordAt(recNo);
    slot.read = record && parseMemoBlock(record + f.offset, f.length, slot.block);
    if (slot.read && fpt_ && uint64_t(slot.block) * blockSize < memo->size())
      __builtin_prefetch(memo->data() + uint64_t(slot.block) * blockSize);
  };
  for (uint32_t recNo = from; recNo - from < kRecordsAhead && recNo <= count; ++recNo) readAhead(recNo);
  for (uint32_t recNo = from; recNo <= count; ++recNo) {
    if (count - recNo >= kRecordsAhead) readAhead(recNo + kRecordsAhead);
    const Ahead& slot = ahead[recNo % ahead.size()];
    const uint32_t block = slot.block;
    bool decided = slot.read && (block == 0 || fpt_);
    uint64_t start = uint64_t(block) * blockSize;
    uint32_t length = 0;
    if (decided && block != 0) {
      // The checks of the memo file's own reads: a block that fails one is
      // read the ordinary way, which reports it.
      decided = start >= FptFile::kHeaderSize && block < fpt_->nextFreeBlock() &&
                start + FptFile::kBlockHeaderSize <= memo->size();
      if (decided) {
        length = getBe32(memo->data() + start + FptFile::kBlockLengthOffset);
        decided = start + FptFile::kBlockHeaderSize + length <= memo->size();
      }
    }
    bool equal = false;
    if (!decided) {
      if (!memoEqualsAt(i, text, recNo, equal, error)) return false;
    } else {
      equal = length == text.size() &&
              (length == 0 ||
               std::memcmp(memo->data() + start + FptFile::kBlockHeaderSize, text.data(), length) == 0);
    }
    if (equal) {
      found = recNo;
      return load(recNo, error);
    }
  }
  // Where a walk to the end would have stopped.
  blankBuffer();
  recNo_ = count + 1;
  eof_ = true;
  bof_ = false;
  return true;
}

}  // namespace engine
