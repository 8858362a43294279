#pragma once
// FptFile: the memo file of a table (".FPT", FoxPro 2). All integers
// big-endian. The file is an array of blocks of `blockSize` bytes; block k
// starts at k * blockSize; the first 512 bytes are the header, so with 64-byte
// blocks the first memo block is 8.
//
//   HEADER   OFFSET SIZE CONTENT
//            0      4    next free block (where the next memo goes)
//            4      2    zero
//            6      2    block size in bytes (64 for the files made here)
//            8      504  unused, zero
//   MEMO     OFFSET SIZE CONTENT
//            0      4    block type: 1 text, 0 picture, 2 object
//            4      4    length of the data
//            8      len  the data, then padding to the next block boundary
//                        (none after the last memo of the file)
//
// A record's memo field holds the first block number as decimal text, right-
// aligned; blanks (or 0) mean no memo. A changed memo is always written anew
// at the end; the old blocks stay unused.
//
// Reading: the engine is the only writer of the file while it is open, so
// the size is taken once at open and followed on every append. Reads go
// through a window of the file read ahead in one piece: a walk over the
// memos of consecutive records costs one read per window, not one per memo.
// Any write drops the window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "tables/error/EngineError.h"

namespace engine {

class FptFile {
 public:
  static constexpr uint16_t kNewBlockSize = 64;
  static constexpr uint32_t kHeaderSize = 512;

  // Reads the header of the memo file in `file` (open for reading and
  // writing, or read-only for readers that never write); `name` names the
  // file in errors. A damaged header is kErrMemo, an unreadable size kErrRead.
  static std::unique_ptr<FptFile> open(std::unique_ptr<File> file, const std::string& name,
                                       EngineError& error);
  // The same for the file at `hostPath`, opened with `mode` (ReadOnly: a
  // file on read-only storage still opens); a missing or unopenable file is
  // kErrRead naming the file.
  static std::unique_ptr<FptFile> open(const std::string& hostPath, const std::string& name,
                                       EngineError& error, File::Mode mode = File::Mode::ReadWrite);
  // Writes a new, empty memo file into `file`, just made empty.
  static std::unique_ptr<FptFile> create(std::unique_ptr<File> file, const std::string& name,
                                         EngineError& error);
  ~FptFile();

  // Reads the memo that starts at `block` (0: the empty memo). A block inside
  // the header, at or past the next free block, or whose data runs past the
  // end of the file is kErrMemo; a failed read of the file kErrRead.
  bool read(uint32_t block, std::string& out, EngineError& error);
  // Gives the length of the memo that starts at `block` (0 for block 0)
  // from its 8-byte block header alone, after the same checks as read():
  // the length given is the one read() would give.
  bool length(uint32_t block, uint32_t& out, EngineError& error);
  // Appends `text` as a new memo and gives its first block (0 for an empty
  // text, which takes no block). The data is written before the header's
  // next free block moves past it.
  bool append(const std::string& text, uint32_t& block, EngineError& error);

  uint16_t blockSize() const { return blockSize_; }
  uint32_t nextFreeBlock() const { return nextFree_; }
  uint64_t fileSize() const { return fileSize_; }
  static constexpr size_t kBlockHeaderSize = 8;  // type (4), length (4)
  static constexpr size_t kBlockLengthOffset = 4;

 private:
  FptFile() = default;
  bool fail(int code, const std::string& what, EngineError& error) const;
  // A failure of a file operation: `what` with the system's reason in words.
  bool failFile(int code, const std::string& what, int systemError, EngineError& error) const;
  // Checks `block` and reads its header: the data starts at `dataStart` and
  // is `length` bytes long, wholly inside the file.
  bool locate(uint32_t block, uint64_t& dataStart, uint32_t& length, EngineError& error);
  // Copies `count` bytes at `offset` (inside the file) to `out`, through the
  // window when they fit in one.
  bool fetch(uint64_t offset, void* out, size_t count);
  bool fillWindow(uint64_t offset);

  std::unique_ptr<File> file_;
  std::string name_;
  uint16_t blockSize_ = kNewBlockSize;
  uint32_t nextFree_ = 0;
  uint64_t fileSize_ = 0;
  std::vector<uint8_t> window_;  // bytes of the file from windowStart_ on
  uint64_t windowStart_ = 0;
};

}  // namespace engine
