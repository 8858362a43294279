#include "library/NameMirror.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/ByteHash.h"
#include "core/ByteOrder.h"
#include "library/LibrarySchema.h"
#include "library/NameMirrorFile.h"
#include "platform/File.h"

namespace library {

using namespace mirror_file;

namespace {

// The mirror of the packs as `db`'s transaction sees them, in one pass
// (each page of the packs read once): the lists as they come, then the
// disc names and the directory, and the header, which tells where they
// are, last of all.
bool writeMirrorFile(Database& db, int64_t version, const std::string& hostPath) {
  MirrorFile file(hostPath, hostPath + ".new");
  if (!file.open(kHeaderBytes)) return false;
  MirrorDirectory directory;
  Statement packs = db.prepare("SELECT first_id, rows, disc, names FROM name_pack ORDER BY first_id");
  while (packs.step()) {
    const std::string_view list = packs.blob(3);
    if (!directory.add(packs.integer(0), packs.integer(1), packs.text(2), file.end(), list.size()) ||
        !file.append(list))
      return false;
  }
  return packs.lastResult() == SQLITE_DONE && directory.finish(file, version);
}

}  // namespace

std::string nameMirrorPath(const std::string& libraryHostPath) {
  const size_t slash = libraryHostPath.find_last_of('/');
  const size_t dot = libraryHostPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? libraryHostPath.substr(0, dot) : libraryHostPath) + ".NAM";
}

std::string nameMirrorDraftPath(const std::string& hostPath) { return hostPath + ".draft"; }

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

uint64_t NameMirrorReader::listOffset(size_t index) const {
  return getLe64(directory_ + kEntryBytes * index + 8);
}

std::string_view NameMirrorReader::header() const {
  return std::string_view(reinterpret_cast<const char*>(mapped_->data()), kHeaderBytes);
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
