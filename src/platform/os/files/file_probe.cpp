// The one look at a file before opening it; see file_probe.h.
#include "platform/os/files/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/os/files/fd_io.h"

namespace Platform_Files {

// Opens a path once and gathers in one record what later decisions need: what it is, its size and
// its first bytes. OpenFileProbe must come first; ReadProbeHead and ReadProbeWhole then use the
// descriptor and size it stored. They read by position, so the descriptor's offset does not
// matter.
FileProbe::~FileProbe() {
  if (fd >= 0) close(fd);
}

int OpenFileProbe(const std::string& path, FileProbe& probe) {
  // A probe may be reused: its former descriptor is closed here, or it would leak.
  if (probe.fd >= 0) close(probe.fd);
  probe.fd = -1;
  probe.openError = 0;
  probe.exists = probe.regular = probe.folder = probe.headRead = false;
  probe.size = -1;
  probe.head.clear();
  if (path.empty()) {
    probe.openError = ENOENT;
    return 0;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    probe.openError = errno;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {  // there, but it would not open (a socket, no permission)
      probe.exists = true;
      probe.folder = S_ISDIR(st.st_mode);
      probe.regular = S_ISREG(st.st_mode);
    }
    return 0;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    probe.openError = errno;
    close(fd);
    return 0;
  }
  probe.exists = true;
  probe.folder = S_ISDIR(st.st_mode);
  probe.regular = S_ISREG(st.st_mode);
  probe.size = int64_t(st.st_size);
  probe.modified = int64_t(st.st_mtime);
  if (!probe.regular) {
    close(fd);
    return 0;
  }
  // From here the probe owns the descriptor; the earlier exits closed it themselves.
  probe.fd = fd;
  return 1;
}

int ReadProbeHead(FileProbe& probe) {
  if (probe.headRead) return 1;
  if (probe.fd < 0) return 0;
  // A 10000-byte file gives 4096 here and a 300-byte file 300. An empty file gives 0 and succeeds
  // without a read.
  const int64_t want = std::min(probe.size, kProbeHeadBytes);
  probe.head.resize(size_t(std::max<int64_t>(want, 0)));
  if (want > 0 && !PreadAllBytes(probe.fd, probe.head.data(), size_t(want), 0)) {
    // headRead stays false, so a later call tries the read again.
    probe.head.clear();
    return 0;
  }
  probe.headRead = true;
  return 1;
}

bool ReadProbeWhole(FileProbe& probe, std::string& bytes) {
  if (!ReadProbeHead(probe)) return false;
  const int64_t head = int64_t(probe.head.size());
  bytes.clear();
  bytes.reserve(size_t(probe.size));
  bytes.append(probe.head);
  bytes.resize(size_t(probe.size));
  // A file that fits in the head needs no second read. For 10000 bytes, the remaining 5904 are
  // read at offset 4096, straight after the head.
  return probe.size == head ||
         PreadAllBytes(probe.fd, bytes.data() + head, size_t(probe.size - head), off_t(head));
}

}  // namespace Platform_Files
