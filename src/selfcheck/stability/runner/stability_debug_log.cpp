// The suite's checkpoint log; see stability_debug_log.h.
#include "selfcheck/stability/runner/stability_debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/folders.h"

namespace {

// Each write opens the log by its path, writes once and closes it again, so no descriptor is held
// between checkpoints. The `mode` argument chooses between emptying the file and appending to it.
// The path is built anew from the parent folder each time, and an empty path or a failed open ends
// the write silently.
void WriteLog(const std::string& text, int mode) {
  const std::string path = StabilityDebugLogPath();
  if (path.empty()) return;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | mode, 0600);
  if (fd < 0) return;
  const ssize_t n = write(fd, text.data(), text.size());
  (void)n;  // a line that cannot be written is dropped
  close(fd);
}

}  // namespace

std::string StabilitySuiteParent() {
  return G_StabilitySuiteParentFolder.empty() ? Platform_Folders::EnsurePrivateTempDir() : G_StabilitySuiteParentFolder;
}

std::string StabilityDebugLogPath() {
  const std::string parent = StabilitySuiteParent();
  return parent.empty() ? std::string() : parent + "/QuorvexBench/stability_debug.log";
}

void StartStabilityDebugLog() {
  const std::string parent = StabilitySuiteParent();
  if (parent.empty() || !Platform_Folders::MakeDirectories(parent + "/QuorvexBench")) return;
  // An empty write with O_TRUNC creates the log or cuts the last run's log to length zero.
  WriteLog(std::string(), O_TRUNC);
}

void StabilityDebugLog(const std::string& line) { WriteLog(line + "\r\n", O_APPEND); }
