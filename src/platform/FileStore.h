#pragma once
// FileStore: the place where files are found by name. The table engine opens
// a table, its memo and index files and a pack's copy through one, so that
// the same code runs over the files of this machine (hostFileStore: names in
// the program's form, "CTL\_MDC.DBF", mapped by hostPath) and over files held
// in memory (MemoryFileStore, for tests and fuzzing).
//
// Every operation reports failure by its result, as File does.

#include <memory>
#include <string>

#include "platform/File.h"
#include "platform/MappedFile.h"

class FileStore {
 public:
  virtual ~FileStore() = default;

  // Whether `name` names a place in this store at all (on this machine, a
  // path on a drive without a directory does not).
  virtual bool reaches(const std::string& name) const = 0;
  // Opens the file `name` as File::open opens a host path. nullptr on
  // failure, `*errnoOut` the system's error number (0 when the name has no
  // place).
  virtual std::unique_ptr<File> open(const std::string& name, File::Mode mode, int* errnoOut) = 0;
  virtual bool exists(const std::string& name) const = 0;
  // False when there is no such file or it cannot be removed.
  virtual bool remove(const std::string& name) = 0;
  // Gives the file `from` the name `to`, replacing a file of that name. On
  // failure `*errnoOut` receives the system's error number (0 when a name
  // has no place).
  virtual bool rename(const std::string& from, const std::string& to, int* errnoOut) = 0;
  // The whole file mapped into memory for reading (see MappedFile.h), or
  // nullptr when it cannot be: the caller then reads through open.
  virtual std::unique_ptr<MappedFile> map(const std::string& name) const = 0;
};

// The files of this machine, one store for the whole process.
FileStore& hostFileStore();
