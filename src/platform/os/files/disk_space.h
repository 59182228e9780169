// Free space of the volume that holds a path (statvfs), as the calling user may use it.
#pragma once

#include <cstdint>
#include <string>

namespace Platform_Disk {

// Bytes available to this user on the volume of `path` (a file or a folder; a path that does not
// exist yet is answered for its nearest existing parent). false when the query fails.
bool FreeBytesAvailable(const std::string& path, int64_t& freeBytes);

}  // namespace Platform_Disk
