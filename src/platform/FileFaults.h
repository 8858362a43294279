#pragma once
// FileFaults: a seam for tests that makes file and directory operations of
// this machine fail on purpose, as a full disc, a file size limit, a failing
// device or a process out of descriptors would. A fault names the kind of
// operation, which of the coming operations of that kind fails (1 = the
// next), the system error number it fails with, and optionally a part of the
// host path that the operation's file must contain (empty: any file).
//
// The program itself never sets a fault; without one every operation runs as
// it is. Only the posix file and directory code consults the list.

#include <atomic>
#include <string>

enum class FileOperation {
  Open,           // File::open, every mode
  Read,           // File::read
  Write,          // File::write
  OpenDirectory,  // a directory search starting (or entering a directory)
  ReadDirectory,  // a directory search reading its next entry
  Rename,         // renameFile (the path is the one renamed from)
};

// Makes the `nth` coming operation of kind `operation` on a path containing
// `pathPart` fail with `errorNumber`. Several faults may wait at once; each
// fires once.
void injectFileFault(FileOperation operation, int nth, int errorNumber, const std::string& pathPart = "");

// Makes every coming operation of kind `operation` on a path containing
// `pathPart` wait, on the thread that asked for it, until
// releaseFileOperations() or, so that a test that goes wrong ends, ten
// seconds: a test can so hold a thread in the middle of its work.
void holdFileOperations(FileOperation operation, const std::string& pathPart);
// Lets the operations held for `pathPart` (for any path part when empty) go
// on, and those to come run as they are.
void releaseFileOperations(const std::string& pathPart = "");
// How many operations wait on a hold now.
int heldFileOperations();

// Forgets every fault still waiting, and lets held operations go on.
void clearFileFaults();

// How many faults are still waiting (have not fired); holds aside.
int waitingFileFaults();

namespace file_faults {
// How many faults and holds wait, read without a lock; and the look at the
// list when some do.
extern std::atomic<int> waiting;
int take(FileOperation operation, const std::string& hostPath);
}  // namespace file_faults

// For the posix code: counts one operation of kind `operation` on
// `hostPath`; the error number to fail it with, or 0 to let it run. With no
// fault waiting (always, outside tests) it costs one load where it is
// asked: a scan asks it for every entry.
inline int takeFileFault(FileOperation operation, const std::string& hostPath) {
  if (file_faults::waiting.load(std::memory_order_relaxed) == 0) return 0;
  return file_faults::take(operation, hostPath);
}
