// Free-space check before a copy (statvfs through the platform layer).
#include "core/disk_space.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_op_error.h"
#include "platform/os/disk_space.h"

namespace Document_Core {

namespace {

// stat follows symbolic links, so a link to a folder counts as one; a path that does not exist yet
// gives false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

// Answers 1 when the space suffices, else 0 with the reason left in the last file-operation error.
int CheckDiskSpace(const std::string& path, int64_t required) {
  std::string folder = path;
  if (!IsFolder(folder)) {
    const size_t slash = folder.find_last_of('/');
    // A target file gives way to its parent: "/data/x.csv" asks about "/data", "/x.csv" keeps the
    // root slash, and a bare "x.csv" becomes empty, which the next step turns into the current
    // folder.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
  }
  if (folder.empty()) folder = CurrentFolder();
  if (folder[0] != '/') folder = CurrentFolder() + "/" + folder;
  int64_t available = 0;
  if (!Platform_Disk::FreeBytesAvailable(folder, available)) {
    SetLastFileOpError("Failed to query free disk space for " + folder);
    return 0;
  }
  // An exact fit passes.
  if (available >= required) return 1;
  SetLastFileOpError("Insufficient disk space: " + std::to_string(available) + " bytes available, " +
                     std::to_string(required) + " required");
  return 0;
}

}  // namespace Document_Core
