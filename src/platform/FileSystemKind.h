#pragma once
// What kind of file system holds a path: some features (shared-memory
// journals, byte-range locks) work only on a file system of this machine.
//
// Implemented under platform/posix.

#include <string>

// True when `hostPath` (a file or directory that exists) lies on a network
// file system: NFS, SMB/CIFS, AFS, Coda, NCP, 9P, Ceph, GPFS, Lustre. FUSE
// mounts (sshfs among them) cannot be told apart and count as local.
// False when the path cannot be examined.
bool isOnNetworkFileSystem(const std::string& hostPath);
