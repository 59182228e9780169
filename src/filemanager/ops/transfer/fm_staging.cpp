// The staging folder of server-to-server copies; see fm_staging.h.
#include "filemanager/ops/transfer/fm_staging.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/folders.h"

namespace {

// The folder is ours only as a real folder of this user that nobody else may enter.
bool IsPrivateFolder(int fd) {
  struct stat st {};
  // The mask keeps the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
  // refused.
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

int OpenStaging() {
  const std::string dir = FM_StagingDir();
  if (dir.size() <= 1) return -1;
  // The final "/" has to go: with it, open would follow a link of that name in spite of
  // O_NOFOLLOW.
  const std::string path = dir.substr(0, dir.size() - 1);
  // EEXIST says only that the name is taken; whether it is a folder of ours is judged below, on
  // the open descriptor.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && !IsPrivateFolder(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string FM_StagingDir() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return {};
  return base + "/fm-xfer-" + std::to_string(getpid()) + "/";
}

bool FM_PrepareStagingDir() {
  const int fd = OpenStaging();
  if (fd < 0) return false;
  // closedir closes the descriptor its stream was given, so the stream gets a duplicate and fd
  // stays open for unlinkat.
  if (DIR* dir = fdopendir(dup(fd))) {
    std::vector<std::string> files;
    // Names are gathered first and deleted afterwards, so the folder does not change while it is
    // being read. "." and ".." drop out as directories.
    while (dirent* e = readdir(dir)) {
      struct stat st {};
      if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) files.emplace_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& name : files) (void)unlinkat(fd, name.c_str(), 0);
  }
  close(fd);
  return true;
}

std::string FmNewStagingFile() {
  static std::atomic<unsigned> counter{0};
  const int dirFd = OpenStaging();
  if (dirFd < 0) return {};
  std::random_device device;
  std::string made;
  // Only a name already taken is tried again, with a new random part and counter value; other
  // errors end the loop at once.
  for (int attempt = 0; attempt < 16 && made.empty(); ++attempt) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The longest name has 43 characters (5 + 16 + 1 + 8 + 1 + 8 + 4), so it is not cut short.
    char name[96];
    snprintf(name, sizeof name, "xfer_%llX_%X_%X.tmp", static_cast<unsigned long long>(ms),
             unsigned(device() & 0x7fffffff), counter.fetch_add(1));
    const int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The empty file stays behind to hold the name; the caller gets a path, not a descriptor.
      close(fd);
      made = FM_StagingDir() + name;
    } else if (errno != EEXIST) {
      break;
    }
  }
  close(dirFd);
  return made;
}
