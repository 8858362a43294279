#include "library/NameMirrorDraft.h"

#include "library/NameMirror.h"

namespace library {

using namespace mirror_file;

bool NameMirrorDraft::begin(Database& db, const std::string& hostPath, const std::string& disc) {
  drop();
  path_ = hostPath;
  disc_ = disc;
  Statement anyPack = db.prepare("SELECT EXISTS(SELECT 1 FROM name_pack)");
  if (!anyPack.step()) return false;
  if (anyPack.integer(0) != 0) {
    const std::optional<int64_t> version = readNamesVersion(db);
    if (!version || !keepOtherDiscs(hostPath, *version)) {
      drop();
      return false;
    }
    before_ = version;
  }
  uint64_t keptBytes = 0;
  for (const Piece& piece : kept_) keptBytes += piece.bytes;
  file_ = std::make_unique<MirrorFile>(hostPath, nameMirrorDraftPath(hostPath));
  bool made = file_->open(kHeaderBytes + keptBytes);
  // The kept lists are copied now, while the disc is being read, and put on
  // the disk: what the check waits for after the disc's commit is then the
  // new disc's part alone, whatever the size of the library.
  uint64_t to = kHeaderBytes;
  for (size_t i = 0; made && i < kept_.size(); ++i) {
    made = file_->copy(*old_, kept_[i].from, to, kept_[i].bytes);
    to += kept_[i].bytes;
  }
  if (made && keptBytes > 0) made = file_->sync();
  old_.reset();
  kept_ = {};
  if (!made) drop();
  return made;
}

bool NameMirrorDraft::keepOtherDiscs(const std::string& hostPath, int64_t version) {
  // The file read from is opened before it is mapped and checked: both
  // must be the same file (their headers, with the hash, agree), and the
  // one opened is the one copied from, whatever replaces the name since.
  old_ = File::open(hostPath, File::Mode::ReadOnly);
  NameMirrorReader mirror;
  if (!old_ || !mirror.refresh(hostPath) || !mirror.mirrors(version)) return false;
  std::string header(kHeaderBytes, '\0');
  if (old_->read(0, header.data(), header.size()) != static_cast<long>(header.size()) ||
      header != mirror.header())
    return false;
  uint64_t offset = kHeaderBytes;
  for (size_t i = 0; i < mirror.packs(); ++i) {
    // The disc's old packs are removed by its transaction: exactly those
    // of its name.
    const NameMirrorReader::Pack pack = mirror.pack(i);
    if (pack.disc == disc_) continue;
    const uint64_t from = mirror.listOffset(i);
    if (!directory_.add(pack.firstId, pack.rows, pack.disc, offset, pack.list.size())) return false;
    if (!kept_.empty() && kept_.back().from + kept_.back().bytes == from) {
      kept_.back().bytes += pack.list.size();
    } else {
      kept_.push_back(Piece{from, pack.list.size()});
    }
    offset += pack.list.size();
  }
  return true;
}

void NameMirrorDraft::addPack(int64_t firstId, int64_t rows, std::string_view list) {
  if (!active()) return;
  // Past the kept packs' ids, as ids are given; a draft that cannot hold
  // the pack is given up rather than left without it.
  if (!directory_.add(firstId, rows, disc_, file_->end(), list.size()) || !file_->append(list)) drop();
}

void NameMirrorDraft::noteVersion(std::optional<int64_t> version) {
  after_ = version;
  if (!after_) drop();
}

bool NameMirrorDraft::finish() {
  // The mirror on disk must still be of the state the kept lists were
  // taken from, or there was none to keep.
  const bool sound = active() && after_ && (!before_ || mirroredVersion(path_) == before_);
  const bool written = sound && directory_.finish(*file_, *after_);
  drop();
  return written;
}

void NameMirrorDraft::drop() {
  file_.reset();
  old_.reset();
  kept_ = {};
  directory_ = MirrorDirectory();
  before_.reset();
  after_.reset();
}

}  // namespace library
