// Reading a local folder; see fs_listing.h.
#include "filemanager/panels/fs_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/panels/fs_paths.h"

namespace {

void SetTimes(FmEntry& e, const struct stat& st) {
  e.WriteTimeUtc = FileTimeFromUnix(int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec));
  e.Modified = LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec));
}

}  // namespace

bool FmEntryAt(int dirFd, const std::string& name, FmEntry& out) {
  struct stat own {};
  if (fstatat(dirFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  out = FmEntry{};
  out.Name = name;
  out.Attributes = uint32_t(own.st_mode);
  out.IsLink = S_ISLNK(own.st_mode);
  struct stat shown = own;
  if (out.IsLink) {
    struct stat followed {};
    if (fstatat(dirFd, name.c_str(), &followed, 0) == 0) shown = followed;
  }
  out.IsDir = S_ISDIR(shown.st_mode);
  if (!out.IsDir) {
    out.Size = S_ISREG(shown.st_mode) ? int64_t(shown.st_size) : 0;
    out.Ext = FmEntryExtension(name);
  }
  SetTimes(out, shown);
  return true;
}

int ListDirectoryEntries(std::string_view path, std::vector<FmEntry>& entries) {
  entries.clear();
  const std::string folder = NormalizeFmPath(path);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    const int e = errno;
    close(fd);
    return e;
  }
  while (dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    FmEntry e;
    if (FmEntryAt(dirfd(dir), n, e)) entries.push_back(std::move(e));
  }
  closedir(dir);
  return 0;
}

int ListFolderNamesAt(int dirFd, std::vector<FmDirName>& names) {
  names.clear();
  const int listFd = dup(dirFd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    const int e = errno ? errno : EIO;
    if (listFd >= 0) close(listFd);
    return e;
  }
  while (dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode)   ? DT_DIR
             : S_ISREG(st.st_mode) ? DT_REG
             : S_ISLNK(st.st_mode) ? DT_LNK
                                   : DT_FIFO;  // any other special file
    }
    names.push_back({n, type});
  }
  closedir(dir);
  return 0;
}

int ListDirectoryNames(std::string_view path, std::vector<FmDirName>& names) {
  names.clear();
  const int fd = open(NormalizeFmPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = ListFolderNamesAt(fd, names);
  close(fd);
  return e;
}

int ListDirectory(std::string_view path, std::vector<FmEntry>& entries, std::string* errorText) {
  entries.clear();
  if (errorText) errorText->clear();
  const std::string folder = NormalizeFmPath(path);
  if (folder.empty()) {
    if (errorText) *errorText = "Path is empty";
    return 0;
  }
  std::vector<FmEntry> found;
  const int error = ListDirectoryEntries(folder, found);
  if (error) {
    if (errorText) {
      if (error == ENOENT || error == ENOTDIR) *errorText = "Path not found";
      else if (error == EACCES || error == EPERM) *errorText = "Access denied";
      else *errorText = "Error opening directory (code " + std::to_string(error) + ")";
    }
    return 0;
  }
  if (!IsRootPath(folder)) {
    FmEntry parent = MakeParentEntry();
    parent.Attributes = S_IFDIR;
    entries.reserve(found.size() + 1);
    entries.push_back(std::move(parent));
    for (FmEntry& e : found) entries.push_back(std::move(e));
  } else {
    entries = std::move(found);
  }
  return 1;
}
