// Reading a local folder; see fs_listing.h.
#include "filemanager/panels/fs_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/panels/fs_paths.h"

namespace {

// Turns a local folder into rows in two steps: one readdir pass collects names and kinds, then
// fstatat fills a row per name. ListDirectory and ListDirectoryEntries do both through a single
// open descriptor, so a folder renamed in between still yields its own entries. ListDirectoryNames
// stops after the first step. Results are reported in two ways: ListDirectory and FmEntryAt answer
// nonzero for success, while the listing functions beneath them answer 0 for success and an errno
// value for failure.
void SetTimes(FmEntry& e, const struct stat& st) {
  e.WriteTimeUtc = FileTimeFromUnix(int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec));
  e.Modified = LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec));
}

int AppendFolderEntries(const std::string& folder, std::vector<FmEntry>& entries);

}  // namespace

bool FmEntryAt(int dirFd, const std::string& name, FmEntry& out) {
  struct stat own {};
  if (fstatat(dirFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Reset only after the first lookup has succeeded, so a failed call leaves the caller's row as
  // it was.
  out = FmEntry{};
  out.Name = name;
  out.Attributes = uint32_t(own.st_mode);
  out.IsLink = S_ISLNK(own.st_mode);
  struct stat shown = own;
  // A link whose target cannot be reached keeps its own facts and shows as a non-folder of size 0.
  // A link to a folder gets IsDir, while Attributes still hold the link's own mode.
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
  return AppendFolderEntries(NormalizeFmPath(path), entries);
}

int ListFolderNamesAt(int dirFd, std::vector<FmDirName>& names) {
  names.clear();
  // closedir also closes the descriptor under the stream, so the stream gets a duplicate and dirFd
  // stays open. The two share one read position, so dirFd must be freshly opened, as the callers
  // here do.
  const int listFd = dup(dirFd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    // Taken before close can change errno; EIO replaces a 0, which callers would read as success.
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

namespace {

// The rows of a folder after those in `entries`. The names come first (one read of the folder),
// so the rows are made in a list of their exact size: a folder of 200,000 entries never holds a
// half-empty list twice its size, nor a second copy.
int AppendFolderEntries(const std::string& folder, std::vector<FmEntry>& entries) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::vector<FmDirName> names;
  const int e = ListFolderNamesAt(fd, names);
  if (e) {
    close(fd);
    return e;
  }
  entries.reserve(entries.size() + names.size());
  for (const FmDirName& n : names) {
    FmEntry row;
    // An entry deleted since the names were read is skipped and does not fail the listing.
    if (FmEntryAt(fd, n.name, row)) entries.push_back(std::move(row));
  }
  close(fd);
  return 0;
}

}  // namespace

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
  if (!IsRootPath(folder)) {
    FmEntry parent = MakeParentEntry();
    parent.Attributes = S_IFDIR;
    entries.push_back(std::move(parent));
  }
  const int error = AppendFolderEntries(folder, entries);
  if (error) {
    // Also takes out the ".." row added above, so a failure leaves no rows.
    entries.clear();
    if (errorText) {
      if (error == ENOENT || error == ENOTDIR) *errorText = "Path not found";
      else if (error == EACCES || error == EPERM) *errorText = "Access denied";
      else *errorText = "Error opening directory (code " + std::to_string(error) + ")";
    }
    return 0;
  }
  return 1;
}
