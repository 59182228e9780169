// Lock files; see lock_files.h.
#include "platform/os/files/lock_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace Platform_Files {

namespace {

// Takes or tests a write lock over the whole file: l_start and l_len stay zero, which reaches to
// the end however it grows, and l_pid stays zero, as open file description locks require.
struct flock WholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

}  // namespace

int TakeLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct flock lock = WholeFileWriteLock();
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool LockFileHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock lock = WholeFileWriteLock();
  // The query overwrites lock with a conflicting one, or sets l_type to F_UNLCK when none
  // conflicts; a failed query counts as not held.
  const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return held;
}

}  // namespace Platform_Files
