#pragma once
// NameMirrorFile: the writing of a mirror file (byte layout in NameMirror.h),
// shared by the writer that reads every list from the library and the
// draft that a disc's recording fills as it goes (NameMirrorDraft.h), so
// that both end the file the same way, byte for byte.
//
// MirrorFile is the file under a temporary name, written in large pieces,
// put on the disk and renamed over the mirror once whole, and removed when
// anything fails. MirrorDirectory gathers the directory entries (and the
// disc names they point to) of the lists written, and ends the file with
// the disc names, the directory and the header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

namespace library {
namespace mirror_file {

constexpr char kMagic[8] = {'Q', 'N', 'M', 'I', 'R', 'R', '0', '2'};
constexpr size_t kHeaderBytes = 40;
constexpr size_t kEntryBytes = 32;

uint64_t getLe64(const uint8_t* p);
void putLe64(uint8_t* p, uint64_t v);

}  // namespace mirror_file

class MirrorFile {
 public:
  // `hostPath` is the mirror's name, `temporaryPath` the one it is written
  // under; each writer has a name of its own.
  MirrorFile(std::string hostPath, std::string temporaryPath)
      : path_(std::move(hostPath)), temporary_(std::move(temporaryPath)) {}
  ~MirrorFile() { drop(); }
  MirrorFile(const MirrorFile&) = delete;
  MirrorFile& operator=(const MirrorFile&) = delete;

  // Creates the temporary file (replacing what a kill left under its
  // name); append() writes from `appendAt` on. The bytes before are the
  // header's and those copy() fills.
  bool open(uint64_t appendAt);
  bool append(std::string_view bytes);
  // Where the next appended byte goes.
  uint64_t end() const { return written_ + pending_.size(); }
  // Copies `bytes` bytes at `from` in `source` to `to` in this file, a
  // large piece at a time (never all in memory).
  bool copy(File& source, uint64_t from, uint64_t to, uint64_t bytes);
  // Puts what is written so far on the disk, so that the sync at the end
  // has only what follows left to do.
  bool sync();
  // Writes `header` over the file's first bytes, then puts the file on
  // the disk and gives it the mirror's name.
  bool finish(std::string_view header);
  // Closes and removes the temporary file, unless it was renamed.
  void drop();

 private:
  bool flush();

  std::string path_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  std::string pending_;
  uint64_t written_ = 0;
  bool created_ = false;  // the temporary file exists, made by open()
  bool renamed_ = false;
};

class MirrorDirectory {
 public:
  // The pack of ids firstId .. firstId + rows - 1 of disc `disc`, whose
  // list lies at `listOffset`, `listBytes` long; packs come in rising
  // order of ids. False when the pack does not fit the layout (no rows,
  // too large, out of order).
  bool add(int64_t firstId, int64_t rows, std::string_view disc, uint64_t listOffset, uint64_t listBytes);
  // One past the last id of the packs added; INT64_MIN when none.
  int64_t endId() const { return endId_; }
  // Appends the disc names and the directory after the lists written to
  // `file`, then the header of names_version `version`, and renames it
  // over the mirror.
  bool finish(MirrorFile& file, int64_t version) const;

 private:
  struct Entry {
    int64_t firstId = 0;
    uint64_t listOffset = 0;
    uint32_t listBytes = 0;
    uint32_t rows = 0;
    uint32_t discOffset = 0;
    uint32_t discBytes = 0;
  };
  std::vector<Entry> entries_;
  std::string discs_;
  int64_t endId_ = INT64_MIN;
};

}  // namespace library
