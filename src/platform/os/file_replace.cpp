// Atomic file replacement; see file_replace.h.
#include "platform/os/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Files {
namespace {

// Fills a temp file next to the target and renames it into place, which rename can do in one step
// because both names lie in the same folder. ReplaceFileContents drives the work: it follows
// links, notes the old file's mode and owner, writes the temp and syncs it before the rename, so
// the name cannot reach the disk ahead of the data. The first errno is kept and the later steps
// are skipped, which leaves one place for the cleanup.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ReplaceResult Fail(const std::string& path, const char* what, int err) {
  ReplaceResult r;
  r.error = err;
  r.message = std::string("Could not ") + what + " \"" + path + "\": " + std::strerror(err) + ".";
  return r;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace

std::string ResolveLinkTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return current;
    std::string target(buf, size_t(n));
    // A relative link counts from the folder that holds it: /etc/a/conf linking to ../b/conf
    // becomes /etc/a/../b/conf, which the next round looks up.
    current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
  }
  return path;  // a link loop: let the open fail on the original name
}

bool SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned newFileMode) {
  const std::string target = ResolveLinkTarget(path);
  const std::string folder = FolderOf(target);

  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return Fail(path, "replace", EISDIR);
  const mode_t mode = exists ? (old.st_mode & 07777) : mode_t(newFileMode);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(attempt);
    // O_EXCL refuses a name that is already there, so EEXIST just moves the loop on to the next
    // number. Mode 0600 applies while the contents are still partial.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return Fail(path, "create a temporary file for", errno);
  }
  if (fd < 0) return Fail(path, "create a temporary file for", EEXIST);

  int err = 0;
  if (!WriteAll(fd, bytes)) err = errno;
  if (!err && exists) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* only root may give a file away; keep ours */ }
  }
  // The mode comes after fchown because a change of owner can clear the set-user-ID and
  // set-group-ID bits.
  if (!err && fchmod(fd, mode) != 0) err = errno;
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return Fail(path, "write", err);
  }
  SyncDirectory(folder);
  ReplaceResult ok;
  ok.ok = true;
  return ok;
}

}  // namespace Platform_Files
