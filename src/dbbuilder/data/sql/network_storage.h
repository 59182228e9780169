// Whether a file lives on network storage, where SQLite's locking and WAL mode are unreliable.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// True for NFS, SMB/SMB2, CIFS, AFS, Coda and Ceph volumes and for FUSE mounts of network file
// systems (sshfs, rclone, s3fs ...), judged by statfs of the path (or of its folder when the
// file does not exist yet). False when the volume cannot be queried.
bool IsNetworkStoragePath(const std::u16string& path);

// The decision for a statfs magic number; a FUSE volume needs the mount's type ("fuse.sshfs").
bool IsNetworkFileSystem(int64_t magic, const std::string& fuseType);

}  // namespace Dbb
