// Holding the file a replacement renames over (see replaced_file_release.h).
#include "platform/os/files/replaced_file_release.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Files {

// Keeps one descriptor on a file so that its closing, which can free the blocks of a file renamed
// over, may run on another thread. Hold finishes any earlier hold first, LetGo hands the
// descriptor to closer_, and Finish also waits for that thread.
void ReplacedFileRelease::Hold(const std::string& path) {
  Finish();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

void ReplacedFileRelease::LetGo() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier closer is
  // joined first.
  if (closer_.joinable()) closer_.join();
  try {
    closer_ = std::thread([fd] { ::close(fd); });
  } catch (...) {
    ::close(fd);
  }
}

void ReplacedFileRelease::Finish() {
  LetGo();
  if (closer_.joinable()) closer_.join();
}

}  // namespace Platform_Files
