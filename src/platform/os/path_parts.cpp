// Path parts; see path_parts.h.
#include "platform/os/path_parts.h"

namespace Platform_Files {

// Both functions cut at the last slash; the root needs its own case because cutting "/b" at index
// 0 would leave an empty folder.
std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Platform_Files
