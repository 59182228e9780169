// File-safety primitives; see file_safety.h.
#include "core/files/file_safety.h"
#include "platform/os/files/file_calls.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace Document_Core {

// Protects files around saves and conversions: it makes ".bak" copies, puts them back, swaps
// finished temps into place and clears up what killed saves left behind. Backups are copied
// through a replacement, while restoring prefers to rename the backup itself and copies only if
// that fails. Leftovers are recognised by name and then by an flock, which a live writer is
// expected to hold on its temp. Functions answer 1 or 0, or a count. A small opt-in trace log sits
// at the end.
std::string BackupPath(const std::string& path) { return path + ".bak"; }

// A missing file is a failure here, whereas MakeRotatedBackup treats it as nothing to keep and
// answers 1.
int MakeBackup(const std::string& path) {
  if (path.empty()) return 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return Platform_Files::CopyFileReplacing(path, BackupPath(path)).ok ? 1 : 0;
}

int MakeRotatedBackup(const std::string& path) {
  if (path.empty()) return 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 1;  // nothing to keep
  if (!S_ISREG(st.st_mode)) return 0;
  // The new copy is whole before any generation moves: a failure up to then leaves ".bak" and
  // ".bak.prev" as they were.
  const std::string bak = BackupPath(path), prev = bak + ".prev", next = bak + ".next";
  if (!Platform_Files::CopyFileReplacing(path, next).ok) {
    unlink(next.c_str());  // a copy whose folder could not be flushed stands there otherwise
    return 0;
  }
  struct stat old {};
  // lstat looks at the name itself, so a ".bak" that is a dangling link is still moved aside.
  const bool hadBackup = lstat(bak.c_str(), &old) == 0;
  if (hadBackup && Platform_Files::FileRename(bak.c_str(), prev.c_str()) != 0) {
    unlink(next.c_str());
    return 0;
  }
  if (Platform_Files::FileRename(next.c_str(), bak.c_str()) != 0) {
    // The older backup goes back to ".bak", so a failed last rename does not leave that name
    // empty.
    if (hadBackup) Platform_Files::FileRename(prev.c_str(), bak.c_str());
    unlink(next.c_str());
    return 0;
  }
  return 1;
}

namespace {

// An empty string is refused, so a suffix with a missing number, such as ".tmp.412.", does not
// match.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// ".tmp.<pid>.<n>" exactly.
bool IsPidTempSuffix(std::string_view s) {
  if (s.rfind(".tmp.", 0) != 0) return false;
  s.remove_prefix(5);
  // Splits at the first dot: ".tmp.412.7" gives "412" and "7" and matches, while ".tmp.412.7.1"
  // fails because "7.1" holds a dot.
  const size_t dot = s.find('.');
  return dot != std::string_view::npos && AllDigits(s.substr(0, dot)) && AllDigits(s.substr(dot + 1));
}

// For "a.txt" this accepts ".a.txt.saving.tmp", ".a.txt.saving.tmp.3", "a.txt.bak.next" and
// "a.txt.bak.tmp.412.7". The backups "a.txt.bak" and "a.txt.bak.prev" never match, so cleaning up
// cannot delete them.
bool IsSaveLeftoverName(std::string_view entry, const std::string& name) {
  const std::string saving = "." + name + ".saving.tmp";
  if (entry.rfind(saving, 0) == 0) {
    const std::string_view rest = entry.substr(saving.size());
    return rest.empty() || (rest[0] == '.' && AllDigits(rest.substr(1)));
  }
  for (const std::string& base : {name + ".bak.next", name + ".bak"}) {
    if (entry.rfind(base, 0) != 0) continue;
    const std::string_view rest = entry.substr(base.size());
    if (IsPidTempSuffix(rest) || (rest.empty() && base == name + ".bak.next")) return true;
  }
  return false;
}

}  // namespace

// Does not wait: 0 means another open of the file holds the lock. The lock lasts until the
// descriptor and its duplicates are closed.
int LockTempBeingWritten(int fd) { return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0; }

int RemoveSaveLeftovers(const std::string& path) {
  if (path.empty()) return 0;
  const size_t slash = path.find_last_of('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* e = readdir(dir)) {
    if (!IsSaveLeftoverName(e->d_name, name)) continue;
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO of that name from hanging
    // the open.
    const int fd = openat(dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Ours, a plain file, and no writer holds it: a save that was killed left it.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && LockTempBeingWritten(fd) &&
        unlinkat(dirfd(dir), e->d_name, 0) == 0)
      ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

int FlushFile(int fileHandle) { return fileHandle >= 0 && Platform_Files::FileSync(fileHandle) == 0 ? 1 : 0; }

int AtomicReplaceFile(const std::string& tempPath, const std::string& targetPath, Platform_Files::ReplaceResult* last) {
  Platform_Files::ReplaceResult r;
  if (tempPath.empty() || targetPath.empty()) {
    if (last) *last = r;
    return 0;
  }
  for (int attempt = 0; attempt < G_ReplaceAttempts; ++attempt) {
    r = Platform_Files::ReplaceWithFile(tempPath, targetPath);
    // Only a busy or interrupted system is worth another try; a missing file or a refused
    // permission will not change in 5 ms, and once renamed the temp is gone.
    if (r.ok || r.replaced || (r.error != EBUSY && r.error != EINTR && r.error != EAGAIN && r.error != ETXTBSY)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(G_ReplaceRetryWaitMs));
  }
  if (last) *last = r;
  return r.ok ? 1 : 0;
}

// On success the ".bak" is gone, either renamed over the file or copied and then deleted, so a
// second call finds nothing to restore and answers 0.
int RestoreBackup(const std::string& path) {
  if (path.empty()) return 0;
  const std::string bak = BackupPath(path);
  struct stat st {};
  if (stat(bak.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (AtomicReplaceFile(bak, path)) return 1;
  if (Platform_Files::CopyFileReplacing(bak, path).ok) {
    unlink(bak.c_str());
    return 1;
  }
  return 0;
}

int RestoreBackups(const std::vector<std::string>& paths) {
  int n = 0;
  for (const std::string& p : paths) n += RestoreBackup(p);
  return n;
}

void TabDebugLog(const std::string& text) {
  // A negative value means the environment has not been asked yet; the answer is kept, so later
  // changes to the variable have no effect. Unset, empty and "0" mean off.
  if (G_TabDebugTrace < 0) {
    const char* asked = std::getenv("QUORVEX_TAB_DEBUG");
    G_TabDebugTrace = asked && *asked && std::string_view(asked) != "0" ? 1 : 0;
  }
  if (!G_TabDebugTrace) return;
  const std::string dir = Platform_Folders::EnsureStateDir();
  if (dir.empty()) return;
  // Opened in append mode and closed for each entry, so earlier lines stay and none waits in a
  // buffer.
  FILE* f = std::fopen((dir + "/tab_debug.log").c_str(), "ab");
  if (!f) return;
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::fprintf(f, "%s | %s\n", stamp, text.c_str());
  std::fflush(f);
  std::fclose(f);
}

}  // namespace Document_Core
