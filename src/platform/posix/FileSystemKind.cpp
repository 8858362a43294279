#include "platform/FileSystemKind.h"

#include <sys/vfs.h>

#include <cstdint>

namespace {

// Magic numbers of statfs's f_type for the network file systems Linux knows
// (linux/magic.h and the file systems' own sources).
constexpr uint32_t kNetworkMagics[] = {
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB (the old smbfs)
    0x5346414F,  // AFS (OpenAFS)
    0x6B414653,  // AFS (kAFS)
    0x73757245,  // Coda
    0x564C,      // NCP (NetWare)
    0x01021997,  // 9P (v9fs)
    0x00C36400,  // Ceph
    0x47504653,  // GPFS
    0x0BD00BD0,  // Lustre
};

}  // namespace

bool isOnNetworkFileSystem(const std::string& hostPath) {
  struct statfs fileSystem;
  if (statfs(hostPath.c_str(), &fileSystem) != 0) return false;
  const auto type = static_cast<uint32_t>(fileSystem.f_type);
  for (const uint32_t magic : kNetworkMagics)
    if (type == magic) return true;
  return false;
}
