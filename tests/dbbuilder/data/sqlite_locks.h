// Which SQLite locks this process holds on a database, as another process sees them: a child
// asks the kernel (F_GETLK never reports the caller's own locks). POSIX drops every fcntl lock a
// process holds on a file when any descriptor of that file is closed, so these tell whether
// something opened and closed a database file beside its connection.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace DbbTest {

// Byte ranges of the unix VFS: the shared-lock range of the database file and the dead-man
// switch of the WAL index, which every connection read-locks for as long as it is open.
inline constexpr off_t kSharedFirst = 0x40000000 + 2, kSharedSize = 510;
inline constexpr off_t kShmDms = (22 + 8) * 4 + 8;

inline bool LockedByUs(const std::string& path, off_t start, off_t length) {
  const pid_t us = getpid();
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool held = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid == us;
    _exit(held ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Both locks a WAL connection holds while it is open and has read.
inline bool WalLocksHeldByUs(const std::string& database) {
  return LockedByUs(database, kSharedFirst, kSharedSize) && LockedByUs(database + "-shm", kShmDms, 1);
}

}  // namespace DbbTest
