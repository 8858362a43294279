#include "tables/engine/FptFile.h"

#include <vector>

#include "platform/File.h"
#include "tables/engine/ByteOrder.h"

namespace engine {

namespace {

constexpr size_t kNextFreeOffset = 0;
constexpr size_t kBlockSizeOffset = 6;
constexpr size_t kBlockHeaderSize = 8;
constexpr size_t kBlockTypeOffset = 0;
constexpr size_t kBlockLengthOffset = 4;
constexpr uint32_t kTypeText = 1;

}  // namespace

FptFile::~FptFile() = default;

bool FptFile::fail(int code, const std::string& what, EngineError& error) const {
  error.set(code, {"File Name:", name_, what});
  return false;
}

std::unique_ptr<FptFile> FptFile::open(const std::string& hostPath, const std::string& name, EngineError& error) {
  std::unique_ptr<FptFile> fpt(new FptFile);
  fpt->name_ = name;
  fpt->file_ = File::open(hostPath, File::Mode::ReadWrite);
  if (!fpt->file_) {
    fpt->fail(kErrRead, "the memo file cannot be opened", error);
    return nullptr;
  }
  uint8_t header[kBlockHeaderSize];
  if (fpt->file_->read(0, header, sizeof header) != static_cast<long>(sizeof header)) {
    fpt->fail(kErrMemo, "the file is shorter than a memo header", error);
    return nullptr;
  }
  fpt->nextFree_ = getBe32(&header[kNextFreeOffset]);
  fpt->blockSize_ = getBe16(&header[kBlockSizeOffset]);
  if (fpt->blockSize_ == 0) {
    fpt->fail(kErrMemo, "the block size is 0", error);
    return nullptr;
  }
  if (static_cast<uint64_t>(fpt->nextFree_) * fpt->blockSize_ < kHeaderSize) {
    fpt->fail(kErrMemo, "the next free block lies inside the header", error);
    return nullptr;
  }
  return fpt;
}

std::unique_ptr<FptFile> FptFile::create(const std::string& hostPath, const std::string& name, EngineError& error) {
  std::unique_ptr<FptFile> fpt(new FptFile);
  fpt->name_ = name;
  fpt->file_ = File::open(hostPath, File::Mode::CreateTruncate);
  std::vector<uint8_t> header(kHeaderSize, 0);
  fpt->nextFree_ = kHeaderSize / fpt->blockSize_;
  putBe32(&header[kNextFreeOffset], fpt->nextFree_);
  putBe16(&header[kBlockSizeOffset], fpt->blockSize_);
  if (!fpt->file_ || !fpt->file_->write(0, header.data(), header.size())) {
    fpt->fail(kErrCreate, "the memo file cannot be created", error);
    return nullptr;
  }
  return fpt;
}

bool FptFile::read(uint32_t block, std::string& out, EngineError& error) {
  out.clear();
  if (block == 0) return true;
  std::string where = "memo block " + std::to_string(block);
  uint64_t start = static_cast<uint64_t>(block) * blockSize_;
  if (start < kHeaderSize) return fail(kErrMemo, where + " lies inside the header", error);
  if (block >= nextFree_) return fail(kErrMemo, where + " lies past the last memo", error);
  int64_t size = file_->size();
  if (size < 0 || start + kBlockHeaderSize > static_cast<uint64_t>(size))
    return fail(kErrMemo, where + " lies past the end of the file", error);
  uint8_t header[kBlockHeaderSize];
  if (file_->read(start, header, sizeof header) != static_cast<long>(sizeof header))
    return fail(kErrRead, where + " cannot be read", error);
  uint32_t length = getBe32(&header[kBlockLengthOffset]);
  if (start + kBlockHeaderSize + length > static_cast<uint64_t>(size))
    return fail(kErrMemo, where + " is cut short by the end of the file", error);
  out.resize(length);
  if (length > 0 && file_->read(start + kBlockHeaderSize, &out[0], length) != static_cast<long>(length)) {
    out.clear();
    return fail(kErrRead, where + " cannot be read", error);
  }
  return true;
}

bool FptFile::append(const std::string& text, uint32_t& block, EngineError& error) {
  block = 0;
  if (text.empty()) return true;
  uint64_t blocks = (kBlockHeaderSize + text.size() + blockSize_ - 1) / blockSize_;
  if (nextFree_ + blocks > UINT32_MAX) return fail(kErrWrite, "the memo file is full", error);
  std::vector<uint8_t> bytes(kBlockHeaderSize + text.size());
  putBe32(&bytes[kBlockTypeOffset], kTypeText);
  putBe32(&bytes[kBlockLengthOffset], static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), bytes.begin() + kBlockHeaderSize);
  uint64_t start = static_cast<uint64_t>(nextFree_) * blockSize_;
  if (!file_->write(start, bytes.data(), bytes.size())) return fail(kErrWrite, "a memo cannot be written", error);
  uint8_t nextFree[4];
  putBe32(nextFree, static_cast<uint32_t>(nextFree_ + blocks));
  if (!file_->write(kNextFreeOffset, nextFree, sizeof nextFree))
    return fail(kErrWrite, "the memo header cannot be written", error);
  block = nextFree_;
  nextFree_ = static_cast<uint32_t>(nextFree_ + blocks);
  return true;
}

}  // namespace engine
