// Atomic file replacement; see file_replace.h.
#include "platform/os/files/file_replace.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/path_parts.h"
#include "platform/os/files/regular_open.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Files {
namespace {

// Replaces files by preparing a temp and renaming it over the target, in one go or in steps.
// BeginReplacement records the target's mode and owner and opens the temp, WriteReplacement
// appends to it, and CommitReplacement or AbortReplacement ends the work; the PendingReplacement
// carries the state between them. ReplaceFileContents and CopyFileReplacing are built from these
// steps, while ReplaceWithFile starts from a file that is already written. Every rename happens in
// Finish, which also closes the descriptor it is given.
ReplaceResult Fail(const std::string& path, const char* what, int err) {
  ReplaceResult r;
  r.error = err;
  r.message = std::string("Could not ") + what + " \"" + path + "\": " + std::strerror(err) + ".";
  return r;
}

ReplaceResult Ok() {
  ReplaceResult r;
  r.ok = true;
  return r;
}

// mode, owner, fsync, close, rename, folder fsync of an open temp; removes the temp on failure.
ReplaceResult Finish(int fd, const std::string& temp, const std::string& target, const std::string& shownPath,
                     bool targetExisted, unsigned mode, unsigned uid, unsigned gid,
                     ReplaceDurability durability = ReplaceDurability::SystemCrash) {
  // ProgramCrash skips both the file sync and the folder sync; the rename alone keeps readers from
  // seeing a mix.
  const bool flush = durability == ReplaceDurability::SystemCrash;
  int err = 0;
  if (targetExisted) {
    if (fchown(fd, uid, gid) != 0) { /* only root may give a file away; keep ours */ }
  }
  // Set after fchown, since a change of owner can clear the set-user-ID and set-group-ID bits.
  // From here each step runs only while err is 0, so the first failure is the one reported.
  if (fchmod(fd, mode_t(mode)) != 0) err = errno;
  if (!err && flush && FileSync(fd) != 0) err = errno;
  // Renamed while still open, so the writer's lock on the temp lasts until it has its name.
  if (!err && FileRename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (err) {
    unlink(temp.c_str());
    return Fail(shownPath, "write", err);
  }
  ReplaceResult done = Ok();
  // Set before the folder flush, so a caller can tell a failure with the new contents in place
  // from one that left the old file.
  done.replaced = true;
  if (flush && !SyncDirectory(FolderOfPath(target))) {
    // The rename stands (the target holds the new contents), but the system did not confirm it
    // is on disk: it may not outlive a crash, so this is no success.
    const int syncErr = errno;
    done.ok = false;
    done.error = syncErr;
    done.message = "The new version of \"" + shownPath + "\" is in place, but its folder could not be flushed to disk: " +
                   std::strerror(syncErr) + ".";
  }
  return done;
}

}  // namespace

std::string ResolveLinkTarget(const std::string& path) {
  std::string current = path;
  // The limit ends a chain of links that leads back to itself.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char buf[PATH_MAX];
    // One byte less than the buffer is offered, and the text is taken by its returned length
    // because readlink writes no terminating zero.
    const ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return current;
    std::string target(buf, size_t(n));
    // A relative link counts from the folder of the link, not from the working directory:
    // /srv/app/log linking to data/log becomes /srv/app/data/log.
    current = target[0] == '/' ? target : FolderOfPath(current) + "/" + target;
  }
  return path;  // a link loop: let the open fail on the original name
}

bool SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = FileSync(fd) == 0;
  const int err = errno;
  close(fd);
  errno = err;  // the sync's reason, not the close's
  return ok;
}

ReplaceResult BeginReplacement(const std::string& path, PendingReplacement& out, unsigned newFileMode,
                               const std::string& tempSuffix) {
  // Every field goes back to its default, durability included, so a caller that wants another
  // durability must set it after this call. A descriptor still held in `out` would be lost, so an
  // earlier replacement has to be committed or aborted first.
  out = PendingReplacement{};
  out.path = path;
  out.target = ResolveLinkTarget(path);
  struct stat old {};
  out.targetExisted = stat(out.target.c_str(), &old) == 0;
  // Anything that is there but is not a regular file is refused with EISDIR, be it a folder, a
  // device or a FIFO.
  if (out.targetExisted && !S_ISREG(old.st_mode)) return Fail(path, "replace", EISDIR);
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  out.mode = out.targetExisted ? unsigned(old.st_mode & 07777) : newFileMode;
  out.uid = out.targetExisted ? unsigned(old.st_uid) : 0;
  out.gid = out.targetExisted ? unsigned(old.st_gid) : 0;

  for (int attempt = 0; attempt < 1000 && out.fd < 0; ++attempt) {
    if (tempSuffix.empty()) {
      out.tempPath = out.target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(attempt);
    } else {
      // The first try has no number: with the suffix ".new" the names run "x.new", "x.new.1",
      // "x.new.2".
      out.tempPath = out.target + tempSuffix + (attempt ? "." + std::to_string(attempt) : std::string());
    }
    out.fd = FileOpen(out.tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Held until the temp is renamed or removed: a leftover nobody holds is a killed writer's.
    if (out.fd >= 0) (void)flock(out.fd, LOCK_EX | LOCK_NB);
    // Only a taken name is worth another try; any other error, such as a missing folder or no
    // permission, would come back for the next name too.
    if (out.fd < 0 && errno != EEXIST) {
      const int err = errno;
      // Cleared because this name was not created here: AbortReplacement unlinks any name left in
      // tempPath and would remove somebody else's file.
      out.tempPath.clear();
      return Fail(path, "create a temporary file for", err);
    }
  }
  if (out.fd < 0) {
    out.tempPath.clear();
    return Fail(path, "create a temporary file for", EEXIST);
  }
  return Ok();
}

ReplaceResult WriteReplacement(PendingReplacement& r, const void* bytes, int64_t n) {
  // A descriptor of -1 means Begin failed or the replacement has already ended.
  if (r.fd < 0) return Fail(r.path, "write", EBADF);
  // A failed write leaves the temp open and in place, so the caller still has to call
  // AbortReplacement.
  if (n > 0 && !WriteAllBytes(r.fd, static_cast<const char*>(bytes), size_t(n))) return Fail(r.path, "write", errno);
  return Ok();
}

ReplaceResult CommitReplacement(PendingReplacement& r) {
  if (r.fd < 0) return Fail(r.path, "write", EBADF);
  const int fd = r.fd;
  // Finish closes the descriptor whatever happens, so it is given up first; a later
  // AbortReplacement then cannot close a number that may have been reused.
  r.fd = -1;
  ReplaceResult res = Finish(fd, r.tempPath, r.target, r.path, r.targetExisted, r.mode, r.uid, r.gid, r.durability);
  r.tempPath.clear();
  return res;
}

// Can be called after a failed Begin, after a commit or twice: the descriptor and the name are
// each checked, then reset.
void AbortReplacement(PendingReplacement& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  if (!r.tempPath.empty()) unlink(r.tempPath.c_str());
  r.tempPath.clear();
}

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, unsigned newFileMode,
                                  ReplaceDurability durability) {
  PendingReplacement r;
  ReplaceResult res = BeginReplacement(path, r, newFileMode);
  // Has to follow BeginReplacement, which resets the whole record.
  r.durability = durability;
  if (res.ok) res = WriteReplacement(r, bytes.data(), int64_t(bytes.size()));
  if (!res.ok) {
    AbortReplacement(r);
    return res;
  }
  return CommitReplacement(r);
}

ReplaceResult ReplaceWithFile(const std::string& tempPath, const std::string& path) {
  if (tempPath.empty() || path.empty()) return Fail(path, "replace", EINVAL);
  const std::string target = ResolveLinkTarget(path);
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return Fail(path, "replace", EISDIR);
  struct stat tst {};
  if (stat(tempPath.c_str(), &tst) != 0) return Fail(tempPath, "read", errno);
  const int fd = open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);  // fsync and fchmod need no write access
  if (fd < 0) return Fail(tempPath, "open", errno);
  if (!existed || old.st_dev == tst.st_dev) {
    // An existing target passes on its permissions; for a new one the temp keeps its own.
    const unsigned mode = existed ? unsigned(old.st_mode & 07777) : unsigned(tst.st_mode & 07777);
    return Finish(fd, tempPath, target, path, existed, mode, old.st_uid, old.st_gid);
  }
  // Another file system: rename cannot move it, so copy it beside the target first.
  close(fd);
  ReplaceResult res = CopyFileReplacing(tempPath, path);
  // The source goes only after a full success. If the copy is in place but its folder flush
  // failed, `ok` is false and the source stays.
  if (res.ok) unlink(tempPath.c_str());
  return res;
}

ReplaceResult CopyFileReplacing(const std::string& from, const std::string& to) {
  const int in = Platform_Files::OpenRegularForRead(from);
  if (in < 0) return Fail(from, "read", errno);
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno ? errno : EINVAL;
    close(in);
    return Fail(from, "read", err);
  }
  PendingReplacement r;
  // The source's mode counts only when `to` does not exist yet; otherwise BeginReplacement takes
  // the mode of the existing file.
  ReplaceResult res = BeginReplacement(to, r, unsigned(st.st_mode & 07777));
  static constexpr size_t kBlock = 1 << 16;
  char buf[kBlock];
  // A failed Begin skips the loop and a failed write ends it, both through res.ok. A block may be
  // short, so exactly the n bytes read are passed on, and a read of 0 marks the end of the source.
  while (res.ok) {
    const ssize_t n = read(in, buf, kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      res = Fail(from, "read", errno);
      break;
    }
    if (n == 0) break;
    res = WriteReplacement(r, buf, n);
  }
  close(in);
  // The commit is reached only when the source was read to its end, so a partial copy never gets
  // the target's name.
  if (!res.ok) {
    AbortReplacement(r);
    return res;
  }
  return CommitReplacement(r);
}

}  // namespace Platform_Files
