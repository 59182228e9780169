// Free-space query; see disk_space.h.
#include "platform/os/files/disk_space.h"

#include <sys/statvfs.h>

namespace Platform_Disk {

// Asks statvfs about the path and, while that fails, cuts off the last component and asks again,
// ending at "/" or, for a relative path, at ".".
bool FreeBytesAvailable(const std::string& path, int64_t& freeBytes) {
  std::string p = path.empty() ? std::string(".") : path;
  for (int depth = 0; depth < 256; ++depth) {
    struct statvfs st {};
    if (statvfs(p.c_str(), &st) == 0) {
      // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks
      // of 4096 bytes give 4096000.
      freeBytes = int64_t(st.f_bavail) * int64_t(st.f_frsize);
      return true;
    }
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) p = ".";
    else if (slash == 0) p = "/";
    else p = p.substr(0, slash);
    if (p == "/" || p == ".") {
      if (statvfs(p.c_str(), &st) != 0) return false;
      freeBytes = int64_t(st.f_bavail) * int64_t(st.f_frsize);
      return true;
    }
  }
  return false;
}

}  // namespace Platform_Disk
