#pragma once
// ScanBatch: a run of what a catalogue scan found, copied out of the scan so
// that the library can be written on a thread of its own. Each event keeps
// only what the library stores of an entry (its host name, size and time)
// and whether the scan entered a directory, found a file or left a
// directory; the names lie end to end in one buffer. A name of printable
// ASCII is copied from the entry's name, the same bytes, which the catalogue
// has just read: the host name's own room, filled by a directory worker on
// another processor, is then not read at all. A batch is filled to
// about kEvents events or kNameBytes bytes of names and is then handed
// over whole, so the scan pays one copy of each name and one hand-over per
// batch, not a lock per entry. The names' buffer is a plain block: the copy
// of each name, on the scan's thread for every entry, is then the copy of
// its bytes and little more.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectorySearch.h"

namespace catalog {

struct ScanEvent {
  enum class Kind : uint8_t { File, DirectoryEntered, DirectoryLeft };
  Kind kind = Kind::File;
  bool nameIsPrintableAscii = false;  // and so valid UTF-8
  uint32_t nameLength = 0;
  uint32_t nameOffset = 0;  // in the batch's names
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
};

class ScanBatch {
 public:
  // Small enough that the recorder is never far behind the scan (see
  // LibraryScanRecorder::kBatches), large enough that a hand-over is rare.
  static constexpr size_t kEvents = 512;
  static constexpr size_t kNameBytes = 32 * 1024;

  ScanBatch();

  // Appends a file or an entered directory (with its entry) or a left one.
  // Inline: the scan calls it for every entry.
  void add(ScanEvent::Kind kind, const DirectoryEntry& entry) {
    const std::string& hostName = entry.host();
    const size_t length = hostName.size();
    if (length > namesRoom_ - namesUsed_) growNames(length);
    ScanEvent event;
    event.kind = kind;
    event.nameIsPrintableAscii = entry.nameIsHostName;
    event.nameOffset = static_cast<uint32_t>(namesUsed_);
    event.nameLength = static_cast<uint32_t>(length);
    event.size = entry.size;
    event.mtime = entry.mtime;
    std::memcpy(names_.get() + namesUsed_, hostName.data(), length);
    namesUsed_ += length;
    events_.push_back(event);
  }
  void addDirectoryLeft();
  // Holds as much as one hand-over should carry.
  bool full() const { return events_.size() >= kEvents || namesUsed_ >= kNameBytes; }
  bool empty() const { return events_.empty(); }
  // Empties the batch, keeping its room for the next use.
  void clear();

  const std::vector<ScanEvent>& events() const { return events_; }
  std::string_view nameOf(const ScanEvent& event) const {
    return std::string_view(names_.get() + event.nameOffset, event.nameLength);
  }

 private:
  // Makes room for `length` more bytes of names: a name longer than the room
  // kept for the longest one, when the batch is nearly full.
  void growNames(size_t length);

  std::vector<ScanEvent> events_;
  std::unique_ptr<char[]> names_;
  size_t namesUsed_ = 0;
  size_t namesRoom_ = 0;
};

}  // namespace catalog
