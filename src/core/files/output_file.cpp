// Output files that appear whole (see output_file.h).
#include "core/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"


bool OutputFileBegin(OutputFile& out, const std::string& path) {
  // Starts from a clean state, so after a failed begin `fd` is below 0: writes and the commit
  // answer false and the abort closes nothing.
  out = OutputFile();
  out.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return false;
    // Opened without O_CREAT or O_TRUNC, as the name already exists. A missing name fails the stat
    // and takes the replacement road below.
    out.fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CLOEXEC);
    out.direct = true;
    return out.fd >= 0;
  }
  if (!Platform_Files::BeginReplacement(path, out.pending).ok) return false;
  out.fd = out.pending.fd;
  out.ahead = Platform_Files::StartWritebackAhead(out.fd);
  return true;
}

bool OutputFileWrite(OutputFile& out, std::string_view bytes) {
  if (out.fd < 0 || !Platform_Files::WriteAllBytes(out.fd, bytes.data(), bytes.size())) return false;
  out.written += int64_t(bytes.size());
  return true;
}

void OutputFileStopFlushing(OutputFile& out) { Platform_Files::StopWritebackAhead(out.ahead); }

bool OutputFileCommit(OutputFile& out, bool written) {
  // Comes before any close, because the flusher was started on this same descriptor.
  OutputFileStopFlushing(out);
  if (out.fd < 0) return false;
  if (out.direct) {
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    return written && closed;
  }
  // This number is a copy of the one in `pending`, so it is forgotten here rather than closed. A
  // later OutputFileAbort then returns early and leaves the finished replacement alone.
  out.fd = -1;
  if (!written) {
    Platform_Files::AbortReplacement(out.pending);
    return false;
  }
  return Platform_Files::CommitReplacement(out.pending).ok;
}

void OutputFileAbort(OutputFile& out) {
  OutputFileStopFlushing(out);
  if (out.fd < 0) return;
  if (out.direct) ::close(out.fd);
  else Platform_Files::AbortReplacement(out.pending);
  out.fd = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
