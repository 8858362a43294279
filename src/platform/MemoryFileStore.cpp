/*
 * Holds each name's bytes in one shared vector; open hands out a MemoryFile over that same vector,
 * so writes through one opening are seen by the others and by bytes().
 */
#include "platform/MemoryFileStore.h"

#include <cerrno>

#include "platform/MemoryFile.h"

void MemoryFileStore::put(const std::string& name, std::vector<uint8_t> bytes) {
  files_[name] = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

const std::vector<uint8_t>* MemoryFileStore::bytes(const std::string& name) const {
  auto found = files_.find(name);
  return found == files_.end() ? nullptr : found->second.get();
}

std::unique_ptr<File> MemoryFileStore::open(const std::string& name, File::Mode mode, int* errnoOut) {
  auto found = files_.find(name);
  // An existing file is cleared in place, not replaced, so MemoryFiles already open on it see it
  // empty.
  if (mode == File::Mode::CreateTruncate) {
    if (found == files_.end())
      found = files_.emplace(name, std::make_shared<std::vector<uint8_t>>()).first;
    else
      found->second->clear();
  }
  if (found == files_.end()) {
    if (errnoOut) *errnoOut = ENOENT;
    return nullptr;
  }
  if (errnoOut) *errnoOut = 0;
  // Only ReadOnly yields a refusing file; every other mode may write.
  return std::make_unique<MemoryFile>(found->second, mode == File::Mode::ReadOnly);
}

bool MemoryFileStore::rename(const std::string& from, const std::string& to, int* errnoOut) {
  auto found = files_.find(from);
  if (errnoOut) *errnoOut = found == files_.end() ? ENOENT : 0;
  if (found == files_.end()) return false;
  // The vector moves to the new name unchanged, so open files keep it; a file already named `to`
  // is replaced, its holders keeping the old bytes.
  std::shared_ptr<std::vector<uint8_t>> bytes = found->second;
  files_.erase(found);
  files_[to] = std::move(bytes);
  return true;
}
