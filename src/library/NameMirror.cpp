#include "library/NameMirror.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/ByteHash.h"
#include "core/ByteOrder.h"
#include "library/LibrarySchema.h"
#include "platform/File.h"

namespace library {

namespace {

constexpr char kMagic[8] = {'Q', 'N', 'M', 'I', 'R', 'R', '0', '2'};
constexpr size_t kHeaderBytes = 40;
constexpr size_t kEntryBytes = 32;
// Written out in pieces of about this size: a write a list would be some
// thousands of calls for a large library.
constexpr size_t kWriteChunk = size_t{1} << 20;

uint64_t getLe64(const uint8_t* p) { return uint64_t{getLe32(p)} | (uint64_t{getLe32(p + 4)} << 32); }

void putLe64(uint8_t* p, uint64_t v) {
  putLe32(p, static_cast<uint32_t>(v));
  putLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

struct DirectoryEntry {
  int64_t firstId = 0;
  uint64_t listOffset = 0;
  uint32_t listBytes = 0;
  uint32_t rows = 0;
  uint32_t discOffset = 0;
  uint32_t discBytes = 0;
};

// The file written under a temporary name, in pieces, and renamed over
// the mirror once whole; removed when anything fails.
class MirrorFile {
 public:
  explicit MirrorFile(const std::string& hostPath) : path_(hostPath), temporary_(hostPath + ".new") {}
  ~MirrorFile() {
    if (!renamed_) {
      file_.reset();
      removeFile(temporary_);
    }
  }
  MirrorFile(const MirrorFile&) = delete;
  MirrorFile& operator=(const MirrorFile&) = delete;

  bool open() {
    file_ = File::open(temporary_, File::Mode::CreateTruncate);
    return file_ != nullptr;
  }
  bool append(std::string_view bytes) {
    pending_.append(bytes);
    return pending_.size() < kWriteChunk || flush();
  }
  // Writes `header` over the file's first bytes, then puts the file on
  // the disk and gives it the mirror's name.
  bool finish(std::string_view header) {
    if (!flush() || !file_->write(0, header.data(), header.size()) || !file_->sync()) return false;
    file_.reset();
    renamed_ = renameFile(temporary_, path_);
    return renamed_;
  }

 private:
  bool flush() {
    if (pending_.empty()) return true;
    const bool written = file_->write(written_, pending_.data(), pending_.size());
    written_ += pending_.size();
    pending_.clear();
    return written;
  }

  std::string path_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  std::string pending_;
  uint64_t written_ = 0;
  bool renamed_ = false;
};

// The mirror of the packs as `db`'s transaction sees them, in one pass
// (each page of the packs read once): the lists as they come, then the
// disc names and the directory, and the header, which tells where they
// are, last of all.
bool writeMirrorFile(Database& db, int64_t version, const std::string& hostPath) {
  MirrorFile file(hostPath);
  if (!file.open() || !file.append(std::string(kHeaderBytes, '\0'))) return false;
  std::vector<DirectoryEntry> entries;
  std::string discs;
  uint64_t offset = kHeaderBytes;
  Statement packs = db.prepare("SELECT first_id, rows, disc, names FROM name_pack ORDER BY first_id");
  while (packs.step()) {
    const int64_t rows = packs.integer(1);
    const std::string_view disc = packs.text(2);
    const std::string_view list = packs.blob(3);
    if (rows <= 0 || rows > UINT32_MAX || list.size() > UINT32_MAX || !file.append(list)) return false;
    DirectoryEntry entry;
    entry.firstId = packs.integer(0);
    entry.rows = static_cast<uint32_t>(rows);
    entry.listOffset = offset;
    entry.listBytes = static_cast<uint32_t>(list.size());
    offset += list.size();
    // A disc's packs follow each other: its name is kept once for them.
    if (entries.empty() ||
        disc != std::string_view(discs).substr(entries.back().discOffset, entries.back().discBytes)) {
      if (discs.size() + disc.size() > UINT32_MAX) return false;
      entry.discOffset = static_cast<uint32_t>(discs.size());
      discs.append(disc);
    } else {
      entry.discOffset = entries.back().discOffset;
    }
    entry.discBytes = static_cast<uint32_t>(disc.size());
    entries.push_back(entry);
  }
  if (packs.lastResult() != SQLITE_DONE || entries.size() > UINT32_MAX) return false;

  std::string directory(kEntryBytes * entries.size(), '\0');
  auto* at = reinterpret_cast<uint8_t*>(directory.data());
  for (const DirectoryEntry& entry : entries) {
    putLe64(at, static_cast<uint64_t>(entry.firstId));
    putLe64(at + 8, entry.listOffset);
    putLe32(at + 16, entry.listBytes);
    putLe32(at + 20, entry.rows);
    putLe32(at + 24, entry.discOffset);
    putLe32(at + 28, entry.discBytes);
    at += kEntryBytes;
  }
  // The disc names and the directory, which end the file, under one hash.
  const size_t discBytes = discs.size();
  std::string tail = std::move(discs);
  tail.append(directory);
  const uint64_t size = offset + tail.size();
  uint8_t header[kHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  putLe64(header + 8, static_cast<uint64_t>(version));
  putLe32(header + 16, static_cast<uint32_t>(entries.size()));
  putLe32(header + 20, static_cast<uint32_t>(discBytes));
  putLe64(header + 24, size);
  putLe64(header + 32, core::hashBytes(tail));
  return file.append(tail) &&
         file.finish(std::string_view(reinterpret_cast<const char*>(header), sizeof header));
}

}  // namespace

std::string nameMirrorPath(const std::string& libraryHostPath) {
  const size_t slash = libraryHostPath.find_last_of('/');
  const size_t dot = libraryHostPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? libraryHostPath.substr(0, dot) : libraryHostPath) + ".NAM";
}

std::optional<int64_t> readNamesVersion(Database& db) {
  Statement version = db.prepare(kReadNamesVersion);
  if (!version.step() || version.isNull(0)) return std::nullopt;
  return version.integer(0);
}

std::optional<int64_t> mirroredVersion(const std::string& hostPath) {
  const std::unique_ptr<File> file = File::open(hostPath, File::Mode::ReadOnly);
  uint8_t header[kHeaderBytes];
  if (!file || file->read(0, header, sizeof header) != static_cast<long>(sizeof header) ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  return static_cast<int64_t>(getLe64(header + 8));
}

bool writeNameMirror(Database& db, const std::string& hostPath) {
  // Packs changed since the value was drawn: a new one, which no mirror
  // records, for the state about to be mirrored.
  if (!readNamesVersion(db)) {
    if (!db.execute("BEGIN IMMEDIATE")) return false;
    if (!db.execute(kDrawNamesVersion) || !db.execute("COMMIT")) {
      db.execute("ROLLBACK");
      return false;
    }
  }
  // The version and the packs from one state of the library. They are read
  // through SQLite's small page cache, not a map of the file: every page
  // of name_pack is read once, and mapped they would all count in the
  // check's memory (some 100 MB for a million names).
  const ReadTransaction reading(db);
  const std::optional<int64_t> version = readNamesVersion(db);
  if (!version) return false;
  return mirroredVersion(hostPath) == version || writeMirrorFile(db, *version, hostPath);
}

bool NameMirrorReader::refresh(const std::string& hostPath) {
  const std::optional<FileStamp> stamp = fileStamp(hostPath);
  if (!stamp) {
    mapped_.reset();
    stamp_.reset();
    return false;
  }
  if (stamp_ && *stamp_ == *stamp) return mapped_ != nullptr;
  stamp_ = stamp;
  mapped_ = MappedFile::open(hostPath, MappedFile::Reading::Scattered);
  if (mapped_ && !check()) mapped_.reset();
  return mapped_ != nullptr;
}

bool NameMirrorReader::check() {
  const uint8_t* const bytes = mapped_->data();
  const uint64_t size = mapped_->size();
  if (size < kHeaderBytes || std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || getLe64(bytes + 24) != size)
    return false;
  const uint64_t packs = getLe32(bytes + 16);
  const uint64_t discBytes = getLe32(bytes + 20);
  // The lists, then the disc names, then the directory, which ends the file.
  if (kEntryBytes * packs + discBytes > size - kHeaderBytes) return false;
  const uint64_t directoryStart = size - kEntryBytes * packs;
  const uint64_t listsEnd = directoryStart - discBytes;
  // A directory changed in any byte (a first id moved, which nothing else
  // would show) is refused whole.
  if (core::hashBytes(std::string_view(reinterpret_cast<const char*>(bytes) + listsEnd, size - listsEnd)) !=
      getLe64(bytes + 32))
    return false;
  int64_t end = INT64_MIN;  // one past the last id of the pack before
  for (uint64_t i = 0; i < packs; ++i) {
    const uint8_t* const entry = bytes + directoryStart + kEntryBytes * i;
    const auto firstId = static_cast<int64_t>(getLe64(entry));
    const uint64_t listOffset = getLe64(entry + 8);
    const uint64_t listBytes = getLe32(entry + 16);
    const uint32_t rows = getLe32(entry + 20);
    const uint64_t discOffset = getLe32(entry + 24);
    const uint64_t discLength = getLe32(entry + 28);
    // Packs in rising order that do not overlap, each of a row at least.
    if (rows == 0 || (i > 0 && firstId < end) || firstId > INT64_MAX - rows) return false;
    if (listOffset < kHeaderBytes || listOffset > listsEnd || listBytes > listsEnd - listOffset) return false;
    if (discOffset + discLength > discBytes) return false;
    end = firstId + rows;
  }
  version_ = static_cast<int64_t>(getLe64(bytes + 8));
  packs_ = static_cast<size_t>(packs);
  directory_ = bytes + directoryStart;
  discs_ = reinterpret_cast<const char*>(bytes) + listsEnd;
  return true;
}

NameMirrorReader::Pack NameMirrorReader::pack(size_t index) const {
  const uint8_t* const entry = directory_ + kEntryBytes * index;
  const char* const text = reinterpret_cast<const char*>(mapped_->data());
  Pack pack;
  pack.firstId = static_cast<int64_t>(getLe64(entry));
  pack.rows = getLe32(entry + 20);
  pack.list = std::string_view(text + getLe64(entry + 8), getLe32(entry + 16));
  pack.disc = std::string_view(discs_ + getLe32(entry + 24), getLe32(entry + 28));
  return pack;
}

size_t NameMirrorReader::packAtOrBefore(int64_t id, size_t from) const {
  const auto firstIdAt = [&](size_t index) {
    return static_cast<int64_t>(getLe64(directory_ + kEntryBytes * index));
  };
  // Mostly the pack at hand or one of the next few; else a binary search
  // from there on.
  size_t low = from < packs_ && firstIdAt(from) <= id ? from : 0;
  for (int step = 0; step < 4; ++step) {
    if (low + 1 >= packs_ || firstIdAt(low + 1) > id) break;
    ++low;
  }
  size_t high = packs_;  // the first pack known to start past id
  if (low + 1 < packs_ && firstIdAt(low + 1) > id) high = low + 1;
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (firstIdAt(middle) <= id) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return packs_ > 0 && firstIdAt(low) <= id ? low : packs_;
}

bool NameMirrorCursor::openPack(size_t index) {
  index_ = index;
  pack_ = mirror_.pack(index);
  if (names_.open(pack_.list, pack_.rows)) return true;
  index_ = SIZE_MAX;
  pack_ = {};
  return false;
}

void NameMirrorCursor::prefetch(int64_t id) const {
  if (id >= firstId() && id < endId())
    __builtin_prefetch(names_.entryHint(static_cast<uint32_t>(id - firstId())));
}

NameMirrorCursor::Result NameMirrorCursor::moveTo(int64_t id) {
  if (index_ != SIZE_MAX && id >= firstId() && id < endId()) return Result::Found;
  const size_t index = mirror_.packAtOrBefore(id, index_ == SIZE_MAX ? 0 : index_);
  if (index == mirror_.packs()) return Result::Missing;
  if (index != index_ && !openPack(index)) return Result::Damaged;
  return id < endId() ? Result::Found : Result::Missing;
}

}  // namespace library
