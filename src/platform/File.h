#pragma once
// File: random access to one file of this machine, for the table engine.
// Paths given here are host paths (see HostPath.h). Every operation reports
// failure by its result; none throws. Reads past the end return what exists.
// After a failure, lastError() gives the system's error number, which
// systemErrorText turns into words for a person ("No space left on device").
// Tests can make operations fail on purpose through FileFaults.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class File {
 public:
  enum class Mode { ReadWrite, ReadOnly, CreateTruncate };

  virtual ~File() = default;
  // Opens `hostPath`. ReadWrite falls back to nothing (no silent read-only);
  // CreateTruncate makes an empty file (mode 0644), replacing any file.
  // Returns nullptr on failure; `errnoOut` receives the system's error number.
  static std::unique_ptr<File> open(const std::string& hostPath, Mode mode, int* errnoOut = nullptr);

  // Reads up to `length` bytes at `offset`; returns the number read, or -1.
  virtual long read(uint64_t offset, void* buffer, size_t length) = 0;
  // Writes all `length` bytes at `offset`; false on any failure.
  virtual bool write(uint64_t offset, const void* buffer, size_t length) = 0;
  // Current size in bytes, or -1.
  virtual int64_t size() = 0;
  virtual bool truncate(uint64_t length) = 0;
  // Puts written data on stable storage (fdatasync).
  virtual bool sync() = 0;
  // Asks the system to start writing `length` bytes at `offset` to the
  // disk now, without waiting for it: a sync() that follows later then
  // finds most of them written. Only advice; nothing fails when it is not
  // taken.
  virtual void startWriting(uint64_t /*offset*/, uint64_t /*length*/) {}
  // The system's error number of the last failed operation; 0 when none
  // failed or the failure had no system reason.
  virtual int lastError() const { return 0; }
};

// The system's reason for `errorNumber` in words ("No space left on device").
std::string systemErrorText(int errorNumber);

// File system helpers on host paths.
bool pathExists(const std::string& hostPath);     // file or directory
bool isDirectory(const std::string& hostPath);    // an existing directory
bool makeDirectory(const std::string& hostPath);  // false when it exists or fails
bool removeFile(const std::string& hostPath);     // false when missing or fails
// Replaces `to`; on failure `errnoOut` receives the system's error number.
bool renameFile(const std::string& from, const std::string& to, int* errnoOut = nullptr);
