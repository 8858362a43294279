#pragma once
// FaultingFileStore: a FileStore over another (a MemoryFileStore, say) whose
// files fail as the FileFaults list says (see platform/FileFaults.h), the
// way the files of this machine do: a waiting fault whose path part the
// file's name contains fails the opening, read, write or rename it names,
// with its error number as the reason. Tests give the same faults to a
// table in memory and on disc and compare what reaches the caller.

#include <memory>
#include <string>

#include "platform/FileFaults.h"
#include "platform/FileStore.h"

class FaultingFileStore : public FileStore {
 public:
  explicit FaultingFileStore(FileStore& inner) : inner_(inner) {}

  bool reaches(const std::string& name) const override { return inner_.reaches(name); }
  std::unique_ptr<File> open(const std::string& name, File::Mode mode, int* errnoOut) override {
    if (const int injected = takeFileFault(FileOperation::Open, name)) {
      if (errnoOut) *errnoOut = injected;
      return nullptr;
    }
    std::unique_ptr<File> file = inner_.open(name, mode, errnoOut);
    return file ? std::make_unique<FaultingFile>(std::move(file), name) : nullptr;
  }
  bool exists(const std::string& name) const override { return inner_.exists(name); }
  bool remove(const std::string& name) override { return inner_.remove(name); }
  bool rename(const std::string& from, const std::string& to, int* errnoOut) override {
    if (const int injected = takeFileFault(FileOperation::Rename, from)) {
      if (errnoOut) *errnoOut = injected;
      return false;
    }
    return inner_.rename(from, to, errnoOut);
  }
  std::unique_ptr<MappedFile> map(const std::string& name) const override { return inner_.map(name); }

 private:
  class FaultingFile : public File {
   public:
    FaultingFile(std::unique_ptr<File> inner, std::string name)
        : inner_(std::move(inner)), name_(std::move(name)) {}
    long read(uint64_t offset, void* buffer, size_t length) override {
      return injected(FileOperation::Read) ? -1 : inner_->read(offset, buffer, length);
    }
    bool write(uint64_t offset, const void* buffer, size_t length) override {
      return !injected(FileOperation::Write) && inner_->write(offset, buffer, length);
    }
    int64_t size() override { return inner_->size(); }
    bool truncate(uint64_t length) override { return inner_->truncate(length); }
    bool sync() override { return inner_->sync(); }
    int lastError() const override { return lastError_ != 0 ? lastError_ : inner_->lastError(); }

   private:
    bool injected(FileOperation operation) {
      lastError_ = takeFileFault(operation, name_);
      return lastError_ != 0;
    }
    std::unique_ptr<File> inner_;
    std::string name_;
    int lastError_ = 0;
  };

  FileStore& inner_;
};
