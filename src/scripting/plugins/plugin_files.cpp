// Checks and bounded reads of plugin folders; see plugin_files.h.
#include "scripting/plugins/plugin_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"

namespace {

// Stands between plugin folders on disk and the loader: it judges a folder by owner and mode,
// reads a file whole within a byte limit, and decides whether an entry script's real path lies
// under its folder. The read takes type and size from the open descriptor, so what is measured is
// what is read, while the folder and entry checks look paths up by name.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return {};
  return buffer;
}

bool HasParentPart(const std::string& entry) {
  size_t start = 0;
  while (start <= entry.size()) {
    size_t end = entry.find('/', start);
    if (end == std::string::npos) end = entry.size();
    // Whole parts are compared, so "a/../b" is refused while "a..b" and "..." pass.
    if (entry.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

int PluginFolderIsSafe(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? 1 : 0;
}

PluginFileRead ReadPluginFile(const std::string& path, int64_t limit, std::string* bytes, int64_t* size) {
  if (size) *size = 0;
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return errno == ENOENT || errno == EISDIR || errno == ENOTDIR ? PluginFileRead::kMissing
                                                                            : PluginFileRead::kCannotOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return PluginFileRead::kReadError;
  }
  // Set before the limit is tested, so that the caller can name the size of a file that was too
  // large.
  if (size) *size = int64_t(st.st_size);
  if (st.st_size <= 0) {
    ::close(fd);
    return PluginFileRead::kMissing;
  }
  if (int64_t(st.st_size) > limit) {
    ::close(fd);
    return PluginFileRead::kTooLarge;
  }
  // Never more than the limit, even when the file grows while it is read.
  std::string data(size_t(st.st_size), '\0');
  const long long got = Platform_Files::PreadUpTo(fd, data.data(), data.size(), 0);
  ::close(fd);
  if (got < 0) return PluginFileRead::kReadError;
  // A file that shrank after fstat gives fewer bytes; without the cut the text would end in zero
  // bytes.
  data.resize(size_t(got));
  if (data.empty()) return PluginFileRead::kMissing;
  if (bytes) *bytes = std::move(data);
  return PluginFileRead::kOk;
}

int PluginEntryInsideFolder(const std::string& folder, const std::string& entry, std::string* path) {
  // No separator is added, so the folder must end in '/'; LoadPlugin sees to that.
  const std::string joined = folder + entry;
  if (path) *path = joined;
  if (entry.empty() || entry[0] == '/' || HasParentPart(entry)) return 0;
  const std::string root = RealPath(folder);
  const std::string target = RealPath(joined);
  // A missing target is reported as missing by the read that follows, not as outside.
  if (root.empty() || target.empty()) return 1;
  // The '/' after the root matters: for root "/p/foo", the target "/p/foobar/x.js" shares the
  // prefix but is outside.
  return target.size() > root.size() + 1 && target.compare(0, root.size(), root) == 0 && target[root.size()] == '/';
}
