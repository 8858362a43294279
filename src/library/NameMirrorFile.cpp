#include "library/NameMirrorFile.h"

#include <algorithm>
#include <cstring>

#include "core/ByteHash.h"
#include "core/ByteOrder.h"

namespace library {

namespace mirror_file {

uint64_t getLe64(const uint8_t* p) { return uint64_t{getLe32(p)} | (uint64_t{getLe32(p + 4)} << 32); }

void putLe64(uint8_t* p, uint64_t v) {
  putLe32(p, static_cast<uint32_t>(v));
  putLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace mirror_file

using namespace mirror_file;

namespace {

// Written out in pieces of about this size: a write a list would be some
// thousands of calls for a large library.
constexpr size_t kWriteChunk = size_t{1} << 20;

}  // namespace

bool MirrorFile::open(uint64_t appendAt) {
  file_ = File::open(temporary_, File::Mode::CreateTruncate);
  written_ = appendAt;
  pending_.clear();
  // The piece's room is taken once, whole: grown a doubling at a time it
  // would be copied some sixteen times on its way to a megabyte, each copy
  // into memory never touched before. Room past what a piece fills is
  // never touched, and costs nothing.
  pending_.reserve(2 * kWriteChunk);
  renamed_ = false;
  created_ = file_ != nullptr;
  return created_;
}

bool MirrorFile::append(std::string_view bytes) {
  pending_.append(bytes);
  return pending_.size() < kWriteChunk || flush();
}

bool MirrorFile::flush() {
  if (pending_.empty()) return true;
  const bool written = file_->write(written_, pending_.data(), pending_.size());
  // The disk takes each piece while the next is made (a disc's lists are
  // written as it is read), rather than all of them at the sync that the
  // check's end waits for.
  if (written) file_->startWriting(written_, pending_.size());
  written_ += pending_.size();
  pending_.clear();
  return written;
}

bool MirrorFile::copy(File& source, uint64_t from, uint64_t to, uint64_t bytes) {
  std::string piece(static_cast<size_t>(std::min<uint64_t>(bytes, kWriteChunk)), '\0');
  while (bytes > 0) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(bytes, piece.size()));
    if (source.read(from, piece.data(), length) != static_cast<long>(length) ||
        !file_->write(to, piece.data(), length))
      return false;
    from += length;
    to += length;
    bytes -= length;
  }
  return true;
}

bool MirrorFile::sync() { return file_ && flush() && file_->sync(); }

bool MirrorFile::finish(std::string_view header) {
  if (!file_ || !flush() || !file_->write(0, header.data(), header.size()) || !file_->sync()) return false;
  file_.reset();
  renamed_ = renameFile(temporary_, path_);
  return renamed_;
}

void MirrorFile::drop() {
  file_.reset();
  pending_ = {};
  if (created_ && !renamed_) removeFile(temporary_);
  created_ = false;
}

bool MirrorDirectory::add(int64_t firstId, int64_t rows, std::string_view disc, uint64_t listOffset,
                          uint64_t listBytes) {
  if (rows <= 0 || rows > UINT32_MAX || listBytes > UINT32_MAX || entries_.size() >= UINT32_MAX ||
      firstId < endId_ || firstId > INT64_MAX - rows)
    return false;
  Entry entry;
  entry.firstId = firstId;
  entry.rows = static_cast<uint32_t>(rows);
  entry.listOffset = listOffset;
  entry.listBytes = static_cast<uint32_t>(listBytes);
  // A disc's packs follow each other: its name is kept once for them.
  if (entries_.empty() ||
      disc != std::string_view(discs_).substr(entries_.back().discOffset, entries_.back().discBytes)) {
    if (discs_.size() + disc.size() > UINT32_MAX) return false;
    entry.discOffset = static_cast<uint32_t>(discs_.size());
    discs_.append(disc);
  } else {
    entry.discOffset = entries_.back().discOffset;
  }
  entry.discBytes = static_cast<uint32_t>(disc.size());
  entries_.push_back(entry);
  endId_ = firstId + rows;
  return true;
}

bool MirrorDirectory::finish(MirrorFile& file, int64_t version) const {
  // The disc names and the directory, which end the file, under one hash.
  std::string tail = discs_;
  tail.resize(discs_.size() + kEntryBytes * entries_.size());
  auto* at = reinterpret_cast<uint8_t*>(tail.data() + discs_.size());
  for (const Entry& entry : entries_) {
    putLe64(at, static_cast<uint64_t>(entry.firstId));
    putLe64(at + 8, entry.listOffset);
    putLe32(at + 16, entry.listBytes);
    putLe32(at + 20, entry.rows);
    putLe32(at + 24, entry.discOffset);
    putLe32(at + 28, entry.discBytes);
    at += kEntryBytes;
  }
  const uint64_t size = file.end() + tail.size();
  uint8_t header[kHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  putLe64(header + 8, static_cast<uint64_t>(version));
  putLe32(header + 16, static_cast<uint32_t>(entries_.size()));
  putLe32(header + 20, static_cast<uint32_t>(discs_.size()));
  putLe64(header + 24, size);
  putLe64(header + 32, core::hashBytes(tail));
  return file.append(tail) &&
         file.finish(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
}

}  // namespace library
