/*
 * Reads and appends memo texts in an FPT memo file, whose header holds the next free block number
 * and the block size, both big-endian. A memo lives at its block number times the block size: a
 * block header with type and length, then the text; block number 0 stands for no memo. Reads go
 * through locate, which checks a block against the header, the next free block and the file size,
 * then through fetch, which serves small reads from a window of up to 64 KiB read ahead. Appends
 * always go at the next free block, and the header's next-free number is written only after the
 * memo.
 */
#include "tables/engine/FptFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ByteOrder.h"
#include "platform/File.h"

namespace engine {

namespace {

// Header offsets: the next free block (32 bits) at 0 and the block size (16 bits) at 6.
constexpr size_t kNextFreeOffset = 0;
constexpr size_t kBlockSizeOffset = 6;
constexpr size_t kBlockTypeOffset = 0;
constexpr uint32_t kTypeText = 1;
// Bytes read ahead at once: a few hundred catalogue memos.
constexpr size_t kWindowSize = 64 * 1024;

std::string blockText(uint32_t block) { return "memo block " + std::to_string(block); }

}  // namespace

FptFile::~FptFile() = default;

bool FptFile::fail(int code, const std::string& what, EngineError& error) const {
  error.set(code, {"File Name:", name_, what});
  return false;
}

bool FptFile::failFile(int code, const std::string& what, int systemError, EngineError& error) const {
  error.set(code, {"File Name:", name_, withReason(what, systemError)}, systemError);
  return false;
}

std::unique_ptr<FptFile> FptFile::open(const std::string& hostPath, const std::string& name,
                                       EngineError& error, File::Mode mode) {
  int openError = 0;
  std::unique_ptr<File> file = File::open(hostPath, mode, &openError);
  if (!file) {
    error.set(kErrRead, {"File Name:", name, withReason("the memo file cannot be opened", openError)},
              openError);
    return nullptr;
  }
  return open(std::move(file), name, error);
}

std::unique_ptr<FptFile> FptFile::open(std::unique_ptr<File> file, const std::string& name,
                                       EngineError& error) {
  std::unique_ptr<FptFile> fpt(new FptFile);
  fpt->name_ = name;
  fpt->file_ = std::move(file);
  int64_t size = fpt->file_->size();
  if (size < 0) {
    fpt->failFile(kErrRead, "the size of the memo file cannot be read", fpt->file_->lastError(), error);
    return nullptr;
  }
  fpt->fileSize_ = static_cast<uint64_t>(size);
  uint8_t header[kBlockHeaderSize];
  if (fpt->file_->read(0, header, sizeof header) != static_cast<long>(sizeof header)) {
    fpt->fail(kErrMemo, "the file is shorter than a memo header", error);
    return nullptr;
  }
  fpt->nextFree_ = getBe32(&header[kNextFreeOffset]);
  fpt->blockSize_ = getBe16(&header[kBlockSizeOffset]);
  // A block size of 0 would put every block at offset 0 and divide by zero in append.
  if (fpt->blockSize_ == 0) {
    fpt->fail(kErrMemo, "the block size is 0", error);
    return nullptr;
  }
  // The 64-bit product cannot overflow; a next free block inside the header would make appends
  // overwrite it.
  if (static_cast<uint64_t>(fpt->nextFree_) * fpt->blockSize_ < kHeaderSize) {
    fpt->fail(kErrMemo, "the next free block lies inside the header", error);
    return nullptr;
  }
  return fpt;
}

std::unique_ptr<FptFile> FptFile::create(std::unique_ptr<File> file, const std::string& name,
                                         EngineError& error) {
  std::unique_ptr<FptFile> fpt(new FptFile);
  fpt->name_ = name;
  fpt->file_ = std::move(file);
  std::vector<uint8_t> header(kHeaderSize, 0);
  fpt->nextFree_ = kHeaderSize / fpt->blockSize_;
  putBe32(&header[kNextFreeOffset], fpt->nextFree_);
  putBe16(&header[kBlockSizeOffset], fpt->blockSize_);
  if (!fpt->file_->write(0, header.data(), header.size())) {
    fpt->failFile(kErrCreate, "the memo file cannot be created", fpt->file_->lastError(), error);
    return nullptr;
  }
  // fileSize_ is the size every bounds check uses; it is re-read from the file only after a failed
  // append.
  fpt->fileSize_ = kHeaderSize;
  return fpt;
}

// The window is clamped to the bytes left before fileSize_ and shrinks to what was read: with
// fileSize_ 1000 and offset 900 it holds 100 bytes. False only when the read fails.
bool FptFile::fillWindow(uint64_t offset) {
  uint64_t left = offset < fileSize_ ? fileSize_ - offset : 0;
  window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindowSize, left)));
  long got = file_->read(offset, window_.data(), window_.size());
  window_.resize(got > 0 ? static_cast<size_t>(got) : 0);
  windowStart_ = offset;
  return got >= 0;
}

bool FptFile::fetch(uint64_t offset, void* out, size_t count) {
  bool inWindow = offset >= windowStart_ && offset + count <= windowStart_ + window_.size();
  // A read larger than the window goes straight to the file and leaves the window untouched.
  if (!inWindow && count > kWindowSize) return file_->read(offset, out, count) == static_cast<long>(count);
  // Refilling at `offset` still fails when the file ends before `count` bytes.
  if (!inWindow && (!fillWindow(offset) || count > window_.size())) return false;
  std::memcpy(out, window_.data() + (offset - windowStart_), count);
  return true;
}

bool FptFile::locate(uint32_t block, uint64_t& dataStart, uint32_t& length, EngineError& error) {
  uint64_t start = static_cast<uint64_t>(block) * blockSize_;
  if (start < kHeaderSize) return fail(kErrMemo, blockText(block) + " lies inside the header", error);
  if (block >= nextFree_) return fail(kErrMemo, blockText(block) + " lies past the last memo", error);
  if (start + kBlockHeaderSize > fileSize_)
    return fail(kErrMemo, blockText(block) + " lies past the end of the file", error);
  uint8_t header[kBlockHeaderSize];
  if (!fetch(start, header, sizeof header))
    return failFile(kErrRead, blockText(block) + " cannot be read", file_->lastError(), error);
  // The length comes from the block header and is checked against the file size next; the sum
  // cannot overflow 64 bits.
  length = getBe32(&header[kBlockLengthOffset]);
  if (start + kBlockHeaderSize + length > fileSize_)
    return fail(kErrMemo, blockText(block) + " is cut short by the end of the file", error);
  dataStart = start + kBlockHeaderSize;
  return true;
}

bool FptFile::length(uint32_t block, uint32_t& out, EngineError& error) {
  out = 0;
  uint64_t dataStart = 0;
  uint32_t found = 0;
  // Block 0 gives length 0 without touching the file.
  if (block != 0 && !locate(block, dataStart, found, error)) return false;
  out = found;
  return true;
}

bool FptFile::read(uint32_t block, std::string& out, EngineError& error) {
  out.clear();
  if (block == 0) return true;
  uint64_t dataStart = 0;
  uint32_t length = 0;
  if (!locate(block, dataStart, length, error)) return false;
  out.resize(length);
  // A zero length skips fetch, since there is no byte to copy into.
  if (length > 0 && !fetch(dataStart, &out[0], length)) {
    out.clear();
    return failFile(kErrRead, blockText(block) + " cannot be read", file_->lastError(), error);
  }
  return true;
}

bool FptFile::append(const std::string& text, uint32_t& block, EngineError& error) {
  block = 0;
  if (text.empty()) return true;
  // Rounded up to whole blocks: block header plus text of 150 bytes with block size 64 take 3
  // blocks.
  uint64_t blocks = (kBlockHeaderSize + text.size() + blockSize_ - 1) / blockSize_;
  // Block numbers are 32-bit, so the memo's last block must still have one.
  if (nextFree_ + blocks > UINT32_MAX) return fail(kErrWrite, "the memo file is full", error);
  std::vector<uint8_t> bytes(kBlockHeaderSize + text.size());
  putBe32(&bytes[kBlockTypeOffset], kTypeText);
  putBe32(&bytes[kBlockLengthOffset], static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), bytes.begin() + kBlockHeaderSize);
  uint64_t start = static_cast<uint64_t>(nextFree_) * blockSize_;
  // Dropped so that no later read is served from bytes read before this write.
  window_.clear();
  if (!file_->write(start, bytes.data(), bytes.size())) {
    const int reason = file_->lastError();
    // Part of the memo may have reached the file, so the size is taken from the file again.
    int64_t size = file_->size();
    if (size >= 0) fileSize_ = static_cast<uint64_t>(size);
    return failFile(kErrWrite, "a memo cannot be written", reason, error);
  }
  fileSize_ = std::max<uint64_t>(fileSize_, start + bytes.size());
  uint8_t nextFree[4];
  putBe32(nextFree, static_cast<uint32_t>(nextFree_ + blocks));
  // Written after the memo, so the header never names as used a block that was not written.
  if (!file_->write(kNextFreeOffset, nextFree, sizeof nextFree))
    return failFile(kErrWrite, "the memo header cannot be written", file_->lastError(), error);
  // nextFree_ advances only when both writes succeeded; otherwise the next append reuses the same
  // blocks.
  block = nextFree_;
  nextFree_ = static_cast<uint32_t>(nextFree_ + blocks);
  return true;
}

}  // namespace engine
