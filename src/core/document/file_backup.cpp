// Backup copies of SQLite database files (see file_backup.h).
#include "core/document/file_backup.h"
#include "platform/os/file_calls.h"
#include "platform/os/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "core/document/disk_space.h"
#include "core/files/file_op_error.h"
#include "core/files/file_safety.h"

namespace Document_Core {

namespace {

// Copies a database file to a backup path through a temp file beside the target. The write-ahead
// log is folded in first, then size and free space are checked, the bytes are copied in chunks,
// and the temp file is moved onto the backup path last. Failures found here go through one helper
// that records the reason and answers 0, so callers can return its result directly.
int Fail(const std::string& text) {
  SetLastFileOpError(text);
  return 0;
}

bool Cancelled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

// Closes a descriptor when it goes out of scope.
struct Fd {
  // Owns the descriptor, hence no copying: two owners would close the same number twice. -1 means
  // nothing to close.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// "/data/a.db" gives "/data", "/a.db" gives "/", and a bare "a.db" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int BackupFileWithWal(const std::string& source, const std::string& backup, sqlite3* db,
                      const std::atomic<int64_t>* cancel, BackupProgress progress, void* progressData) {
  SetLastFileOpError("");
  if (source.empty() || backup.empty()) return Fail("Source or backup path is empty");
  struct stat st {};
  if (stat(source.c_str(), &st) != 0) return Fail("Source file does not exist: " + source);

  // Fold the write-ahead log into the main file, which is all that is copied.
  if (db) {
    if (G_BackupDatabaseHooks.checkpointConnection) G_BackupDatabaseHooks.checkpointConnection(db);
  } else {
    struct stat wal {};
    if (stat((source + "-wal").c_str(), &wal) == 0 && wal.st_size > 0 && G_BackupDatabaseHooks.checkpointFile)
      G_BackupDatabaseHooks.checkpointFile(source);
  }

  // Asked again because the checkpoint may have changed the main file's size; this size bounds the
  // copy loop.
  if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail("Cannot read source file size: " + source);
  const int64_t size = st.st_size;
  if (!CheckDiskSpace(FolderOf(backup), size)) return 0;
  if (Cancelled(cancel)) return Fail("Backup cancelled by user");

  Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Fail("Failed to open source file for reading: " + source);
  const std::string temp = backup + ".tmp";
  // O_EXCL below refuses an existing name, so a leftover temp file has to go first.
  unlink(temp.c_str());
  Fd out(Platform_Files::FileOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) return Fail("Failed to create temporary backup file: " + temp);

  const int64_t chunk = G_BackupChunkBytes > 0 ? G_BackupChunkBytes : 1048576;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(chunk)]);
  if (!buffer) {
    unlink(temp.c_str());
    return Fail("Failed to allocate memory buffer for backup");
  }
  int64_t copied = 0;
  bool cancelled = false, incomplete = false;
  while (copied < size) {
    if (Cancelled(cancel)) {
      cancelled = true;
      break;
    }
    // With 2500000 bytes and the default chunk, the reads ask for 1048576, 1048576 and 402848
    // bytes. Bytes appended after the size was taken are not copied.
    const ssize_t n = read(in.fd, buffer.get(), size_t(std::min<int64_t>(chunk, size - copied)));
    if (n < 0 && errno == EINTR) continue;
    // An early end of file or a read error leaves copied below size, which is reported as
    // incomplete after the loop.
    if (n <= 0) break;
    if (!Platform_Files::WriteAllBytes(out.fd, buffer.get(), size_t(n))) {
      incomplete = true;
      break;
    }
    copied += n;
    // An answer of 0 cancels even after the last chunk. The division is never by zero, since an
    // empty file skips the loop.
    if (progress && size >= G_BackupProgressMinBytes && progress(copied * 100 / size, copied, size, progressData) == 0) {
      cancelled = true;
      break;
    }
  }
  buffer.reset();
  const bool flushed = FlushFile(out.fd) == 1;
  close(out.fd);
  // Keeps the destructor from closing a number that may already belong to another file.
  out.fd = -1;
  if (cancelled) {
    unlink(temp.c_str());
    return Fail("Backup cancelled by user or progress callback");
  }
  if (incomplete || copied < size || !flushed) {
    unlink(temp.c_str());
    return Fail("Incomplete file copy during backup");
  }
  if (!AtomicReplaceFile(temp, backup)) {
    unlink(temp.c_str());
    return Fail("Failed to atomically replace backup target: " + backup);
  }
  return 1;
}

}  // namespace Document_Core
