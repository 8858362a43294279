#pragma once
// MemoryFileStore: a FileStore whose files are held in memory (MemoryFile),
// by name exactly as given. It behaves as a file system does where the
// engine can tell: a missing file does not open (ENOENT) unless it is
// created; creating truncates an existing file in place, so that files
// already open on it see it empty; a file opened read-only refuses writes;
// files renamed or removed stay whole for whoever holds them open. Nothing
// is mapped (map gives nullptr), so readers take the ordinary way.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileStore.h"

class MemoryFileStore : public FileStore {
 public:
  // Puts a file `name` holding `bytes` in the store, replacing one of that
  // name (files open on the old one keep its bytes).
  void put(const std::string& name, std::vector<uint8_t> bytes);
  // The bytes of the file `name`; nullptr when there is none.
  const std::vector<uint8_t>* bytes(const std::string& name) const;

  bool reaches(const std::string&) const override { return true; }
  std::unique_ptr<File> open(const std::string& name, File::Mode mode, int* errnoOut) override;
  bool exists(const std::string& name) const override { return files_.count(name) != 0; }
  bool remove(const std::string& name) override { return files_.erase(name) != 0; }
  bool rename(const std::string& from, const std::string& to, int* errnoOut) override;
  std::unique_ptr<MappedFile> map(const std::string&) const override { return nullptr; }

 private:
  std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files_;
};
