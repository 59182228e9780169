// Non-blocking opens of regular files; see regular_open.h.
#include "platform/os/files/regular_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Files {

// Opens without blocking, so a FIFO with no writer cannot hang the call, then checks the
// descriptor rather than the path and returns it only for a regular file.
int OpenRegularForReadAt(int dirFd, const std::string& name, int extraFlags) {
  int fd;
  do fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  if (error != 0) {
    close(fd);
    // Set after close, which may itself change errno.
    errno = error;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  // Drops the flag needed only for the open, unless the caller passed O_NONBLOCK itself.
  if (flags >= 0 && (extraFlags & O_NONBLOCK) == 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int OpenRegularForRead(const std::string& path, int extraFlags) {
  return OpenRegularForReadAt(AT_FDCWD, path, extraFlags);
}

}  // namespace Platform_Files
