// Free-space check before a copy (statvfs through the platform layer).
#include "core/document/io/disk_space.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/document_hooks.h"
#include "core/files/file_op_error.h"
#include "core/text/number_text.h"
#include "platform/os/folders.h"
#include "platform/os/files/disk_space.h"

namespace Document_Core {

namespace {

bool IsFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as one; a path that does not exist
  // yet answers false and is treated as a file name.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

int CheckDiskSpace(const std::string& path, int64_t required) {
  std::string folder = path;
  if (!IsFolder(folder)) {
    const size_t slash = folder.find_last_of('/');
    // Only the last component is cut: "/x/a.txt" gives "/x", "/a.txt" keeps the root "/", and a
    // bare "a.txt" gives an empty text, replaced by the current folder below.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
  }
  if (folder.empty()) folder = CurrentFolder();
  // The step above leaves the text non-empty, so reading its first character is valid.
  if (folder[0] != '/') folder = CurrentFolder() + "/" + folder;
  int64_t available = 0;
  if (!Platform_Disk::FreeBytesAvailable(folder, available)) {
    SetLastFileOpError("Failed to query free disk space for " + folder);
    return 0;
  }
  if (available >= required) return 1;
  SetLastFileOpError("Insufficient disk space: " + std::to_string(available) + " bytes available, " +
                     std::to_string(required) + " required");
  return 0;
}

bool QueryTempFreeBytes(int64_t& freeBytes) {
  return Platform_Disk::FreeBytesAvailable(Platform_Folders::SystemTempDir(), freeBytes);
}

void ShowTimedStatusText(const std::u16string& text, int64_t milliseconds) {
  if (G_ShowTimedStatusText)
    G_ShowTimedStatusText(text, milliseconds);
  else
    ShowStatusText(text);
}

int CheckTempDiskSpace(int64_t needed, int64_t* budget) {
  int64_t available = 0;
  // A failed query does not block the operation; it only keeps the history small.
  if (!G_TempFreeBytesQuery || !G_TempFreeBytesQuery(available)) {
    if (budget) *budget = 2;
    return 1;
  }
  const double want = 1.5 * double(needed);
  if (needed > 0 && double(available) < want) {
    ShowTimedStatusText(u"Operation aborted: Insufficient disk space in Temp directory (need at least " +
                            ::FormatDoubleU16(want / 1073741824.0, 2) + u" GB).",
                        2500);
    return 0;
  }
  const int64_t space = std::min<int64_t>(int64_t(std::llround(double(available) * 0.3)), 53687091200);
  // The zero test prevents a division by zero. With 100 GiB free and 4 GiB needed, 30 / 4 gives 7
  // snapshots.
  const int64_t count = needed == 0 ? 2 : space / needed;
  // The lower limit matters when space is tight: 1.5 GiB free for 1 GiB passes the check above,
  // yet 0.45 / 1 rounds down to 0.
  if (budget) *budget = std::clamp<int64_t>(count, 1, 10);
  return 1;
}

}  // namespace Document_Core
