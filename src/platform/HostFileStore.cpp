// The store of this machine's files: every name goes through hostPath.
#include <optional>

#include "platform/FileStore.h"
#include "platform/HostPath.h"

namespace {

// Each operation maps the name through hostPath first; a name with no host path fails without
// touching the file system.
class HostFileStore : public FileStore {
 public:
  bool reaches(const std::string& name) const override { return hostPath(name).has_value(); }

  std::unique_ptr<File> open(const std::string& name, File::Mode mode, int* errnoOut) override {
    std::optional<std::string> host = hostPath(name);
    if (host) return File::open(*host, mode, errnoOut);
    // Zero tells the caller that the name has no place, as opposed to a failure of the system.
    if (errnoOut) *errnoOut = 0;
    return nullptr;
  }

  bool exists(const std::string& name) const override {
    std::optional<std::string> host = hostPath(name);
    return host && pathExists(*host);
  }

  bool remove(const std::string& name) override {
    std::optional<std::string> host = hostPath(name);
    return host && removeFile(*host);
  }

  bool rename(const std::string& from, const std::string& to, int* errnoOut) override {
    std::optional<std::string> fromHost = hostPath(from);
    std::optional<std::string> toHost = hostPath(to);
    // Both names must map; if either has no place nothing is renamed.
    if (fromHost && toHost) return renameFile(*fromHost, *toHost, errnoOut);
    if (errnoOut) *errnoOut = 0;
    return false;
  }

  std::unique_ptr<MappedFile> map(const std::string& name) const override {
    std::optional<std::string> host = hostPath(name);
    return host ? MappedFile::open(*host) : nullptr;
  }
};

}  // namespace

FileStore& hostFileStore() {
  // One store, built on the first call and shared by the whole process.
  static HostFileStore store;
  return store;
}
