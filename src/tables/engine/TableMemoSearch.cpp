// Table::findMemo and Table::visitMemos: passes over one memo field of every
// record, on the data and memo files mapped into memory. A record costs a
// look at its block number and the memo's 8-byte block header; findMemo
// compares the bytes only when the lengths agree. Nothing is copied, so a
// pass over all records costs no more than reading the two files once.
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

template <class Mapped, class Ordinary>
bool Table::walkMemos(int i, uint32_t from, Mapped mapped, Ordinary ordinary, uint32_t& stoppedAt,
                      EngineError& error) {
  stoppedAt = 0;
  if (!writeBack(error) || !dbf_->flush(error)) return false;
  const uint32_t count = recordCount();
  if (from == 0) from = 1;
  const DbfField& f = field(i);
  const uint64_t recordLength = dbf_->recordLength();
  std::unique_ptr<MappedFile> data = count >= from ? files_->map(name_) : nullptr;
  std::unique_ptr<MappedFile> memo = fpt_ ? files_->map(siblingFileName(name_, ".FPT")) : nullptr;
  // The mapped files must be the files this table holds open, as far as it
  // knows them; otherwise every record goes the ordinary way.
  const bool isMapped = data && data->size() >= dbf_->headerLength() + uint64_t(count) * recordLength &&
                        (!fpt_ || (memo && memo->size() == fpt_->fileSize()));
  const uint64_t blockSize = fpt_ ? fpt_->blockSize() : 0;
  const uint32_t nextFreeBlock = fpt_ ? fpt_->nextFreeBlock() : 0;
  const uint64_t memoSize = memo ? memo->size() : 0;
  const char* memoBytes = memo ? reinterpret_cast<const char*>(memo->data()) : nullptr;
  const char* firstField =
      isMapped ? reinterpret_cast<const char*>(data->data()) + dbf_->headerLength() + f.offset : nullptr;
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
    slot.read =
        firstField && parseMemoBlock(firstField + uint64_t(recNo - 1) * recordLength, f.length, slot.block);
    if (slot.read && memoBytes && uint64_t(slot.block) * blockSize < memoSize)
      __builtin_prefetch(memoBytes + uint64_t(slot.block) * blockSize);
  };
  for (uint32_t recNo = from; recNo - from < kRecordsAhead && recNo <= count; ++recNo) readAhead(recNo);
  for (uint32_t recNo = from; recNo <= count; ++recNo) {
    if (count - recNo >= kRecordsAhead) readAhead(recNo + kRecordsAhead);
    const Ahead& slot = ahead[recNo % ahead.size()];
    const uint32_t block = slot.block;
    bool decided = slot.read && (block == 0 || fpt_);
    const uint64_t start = uint64_t(block) * blockSize;
    uint32_t length = 0;
    if (decided && block != 0) {
      // The checks of the memo file's own reads: a block that fails one is
      // read the ordinary way, which reports it.
      decided = start >= FptFile::kHeaderSize && block < nextFreeBlock &&
                start + FptFile::kBlockHeaderSize <= memoSize;
      if (decided) {
        length = getBe32(reinterpret_cast<const uint8_t*>(memoBytes) + start + FptFile::kBlockLengthOffset);
        decided = start + FptFile::kBlockHeaderSize + length <= memoSize;
      }
    }
    bool stop = false;
    if (!decided) {
      if (!ordinary(recNo, stop, error)) return false;
    } else {
      stop = mapped(recNo,
                    std::string_view(length ? memoBytes + start + FptFile::kBlockHeaderSize : "", length));
    }
    if (stop) {
      stoppedAt = recNo;
      return true;
    }
  }
  return true;
}

// Where a walk to the end would have stopped.
void Table::positionPastLast() {
  blankBuffer();
  recNo_ = recordCount() + 1;
  eof_ = true;
  bof_ = false;
}

bool Table::findMemo(int i, std::string_view text, uint32_t from, uint32_t& found, EngineError& error) {
  found = 0;
  auto mapped = [&](uint32_t, std::string_view stored) {
    return stored.size() == text.size() &&
           (text.empty() || std::memcmp(stored.data(), text.data(), text.size()) == 0);
  };
  auto ordinary = [&](uint32_t recNo, bool& equal, EngineError& e) {
    return memoEqualsAt(i, text, recNo, equal, e);
  };
  if (!walkMemos(i, from, mapped, ordinary, found, error)) return false;
  if (found != 0) return load(found, error);
  positionPastLast();
  return true;
}

bool Table::visitMemos(int i, const std::function<void(uint32_t recNo, std::string_view text)>& visit,
                       EngineError& error) {
  auto mapped = [&](uint32_t recNo, std::string_view stored) {
    visit(recNo, stored);
    return false;
  };
  auto ordinary = [&](uint32_t recNo, bool& stop, EngineError& e) {
    stop = false;
    std::string stored;
    if (!load(recNo, e) || !memoText(i, stored, e)) return false;
    visit(recNo, stored);
    return true;
  };
  uint32_t stoppedAt = 0;
  const bool read = walkMemos(i, 1, mapped, ordinary, stoppedAt, error);
  positionPastLast();
  return read;
}

}  // namespace engine
