// The free-space check made before writing a copy of a file.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {

// 1 when the volume that holds `path` (a folder, or the folder of a file that may not exist yet;
// the current directory when there is none) has at least `required` bytes free for this user.
// Otherwise 0, and the last file-operation error says "Insufficient disk space: N bytes
// available, M required" or "Failed to query free disk space for " + the folder.
int CheckDiskSpace(const std::string& path, int64_t required);

}  // namespace Document_Core
