// Input and output files of the public commands (see cli_files.h).
#include "cli/cli_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_calls.h"

std::string CliInputPath(const CliOptions& options) {
  if (!options.InputPath.empty()) return options.InputPath;
  if (!options.FilePath.empty()) return options.FilePath;
  return options.OpenPath;
}

int64_t CliRegularFileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

std::string CliOutputBegin(CliOutputFile& out, const std::string& path) {
  out = CliOutputFile();
  out.path = path;
  const std::string failure = "Failed to create output file: " + path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return failure;
    out.fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CLOEXEC);
    out.direct = true;
    return out.fd >= 0 ? std::string() : failure;
  }
  if (!Platform_Files::BeginReplacement(path, out.pending).ok) return failure;
  out.fd = out.pending.fd;
  return {};
}

std::string CliOutputCommit(CliOutputFile& out, bool written) {
  const std::string failure = "Failed to write output file: " + out.path;
  if (out.fd < 0) return failure;
  if (out.direct) {
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    return written && closed ? std::string() : failure;
  }
  out.fd = -1;
  if (!written) {
    Platform_Files::AbortReplacement(out.pending);
    return failure;
  }
  return Platform_Files::CommitReplacement(out.pending).ok ? std::string() : failure;
}

void CliOutputAbort(CliOutputFile& out) {
  if (out.fd < 0) return;
  if (out.direct) ::close(out.fd);
  else Platform_Files::AbortReplacement(out.pending);
  out.fd = -1;
}
