// inotify watches on single files; see file_watch.h.
#include "platform/os/watch/file_watch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace Platform_Files {

// Each descriptor is its own inotify instance with a single watch, so draining need not parse
// events: any bytes read count as a change, and closing the descriptor also drops the watch.
int OpenFileWatch(const std::string& path) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  if (inotify_add_watch(fd, path.c_str(), IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool DrainFileWatch(int watch) {
  if (watch < 0) return false;
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t n = read(watch, buffer, sizeof buffer);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty queue ends here with EAGAIN, because the descriptor is non-blocking.
    return any;
  }
}

void CloseFileWatch(int watch) {
  if (watch >= 0) close(watch);
}

}  // namespace Platform_Files
