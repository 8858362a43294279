#pragma once
// SqliteWriteFaults: makes SQLite's writes to a chosen file fail, as a full
// disc would, for tests of what the program does when its library cannot be
// written. While an instance lives, a shim over the default VFS is the
// default VFS: every connection opened meanwhile reads and writes through it.
// Writes to files whose path ends with `fileSuffix` are counted from 1; the
// `firstFailing`-th and the `failing` - 1 after it fail with `result` (the
// others pass through). Only connections opened while the instance lives
// use the shim; they must be closed before it ends.
//
// Files that SQLite names itself (its temporary files, which have no path
// to match) are watched by kind instead: watchKinds(SQLITE_OPEN_SUBJOURNAL)
// counts the writes to statement journals.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

class SqliteWriteFaults {
 public:
  SqliteWriteFaults(std::string fileSuffix, int firstFailing, int failing = 1 << 30,
                    int result = SQLITE_FULL) {
    state().suffix = std::move(fileSuffix);
    state().firstFailing = firstFailing;
    state().lastFailing = int64_t{firstFailing} + failing - 1;
    state().result = result;
    state().writes = 0;
    state().failed = 0;
    state().kinds = 0;
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    vfs_ = *real;
    vfs_.zName = "quennet-write-faults";
    vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    vfs_.pAppData = real;
    vfs_.xOpen = &open;
    vfs_.xDelete = [](sqlite3_vfs* vfs, const char* name, int sync) {
      return realOf(vfs)->xDelete(realOf(vfs), name, sync);
    };
    vfs_.xAccess = [](sqlite3_vfs* vfs, const char* name, int flags, int* out) {
      return realOf(vfs)->xAccess(realOf(vfs), name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* vfs, const char* name, int size, char* out) {
      return realOf(vfs)->xFullPathname(realOf(vfs), name, size, out);
    };
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SqliteWriteFaults() { sqlite3_vfs_unregister(&vfs_); }
  SqliteWriteFaults(const SqliteWriteFaults&) = delete;
  SqliteWriteFaults& operator=(const SqliteWriteFaults&) = delete;

  // Watches the files opened with any of the SQLITE_OPEN_* `kinds` (a
  // file's kind is one of them), whatever their path, in place of the
  // files named by the suffix.
  static void watchKinds(int kinds) { state().kinds = kinds; }

  // Writes to the chosen file so far, and how many of them failed.
  static int writes() { return state().writes; }
  static int failed() { return state().failed; }

 private:
  struct State {
    std::string suffix;
    int64_t firstFailing = 0;
    int64_t lastFailing = 0;
    int result = SQLITE_FULL;
    int kinds = 0;  // 0: the files named by `suffix`
    // The library may be written from a thread of its own.
    std::atomic<int> writes{0};
    std::atomic<int> failed{0};
  };
  static State& state() {
    static State shared;
    return shared;
  }

  // The shim's file comes first; the real VFS's file follows it.
  struct ShimFile {
    sqlite3_file base;
    bool watched;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_vfs* realOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
  static sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real(); }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->base.pMethods = nullptr;
    const int opened = realOf(vfs)->xOpen(realOf(vfs), name, shim->real(), flags, outFlags);
    if (shim->real()->pMethods == nullptr) return opened;
    const std::string& suffix = state().suffix;
    const size_t length = name ? std::strlen(name) : 0;
    shim->watched = state().kinds != 0 ? (flags & state().kinds) != 0
                                       : length >= suffix.size() &&
                                             std::strcmp(name + length - suffix.size(), suffix.c_str()) == 0;
    shim->base.pMethods = &methods();
    return opened;
  }

  static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (reinterpret_cast<ShimFile*>(file)->watched) {
      const int nth = ++state().writes;
      if (nth >= state().firstFailing && nth <= state().lastFailing) {
        ++state().failed;
        return state().result;
      }
    }
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
  }

  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods shim = {
        3,
        [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
          return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
        },
        &write,
        [](sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
        [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
        [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
        [](sqlite3_file* f, int op, void* arg) {
          return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
          return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
          return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
        [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
        [](sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); },
        // A file of an older method version maps nothing: SQLite then reads.
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
          if (realOf(f)->pMethods->iVersion < 3) {
            *out = nullptr;
            return SQLITE_OK;
          }
          return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
          if (realOf(f)->pMethods->iVersion < 3) return SQLITE_OK;
          return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
        },
    };
    return shim;
  }

  sqlite3_vfs vfs_;
};
