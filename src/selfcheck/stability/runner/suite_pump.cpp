// The wait loop and fixture writes of the stability groups; see suite_pump.h.
#include "selfcheck/stability/runner/suite_pump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/document/worker_events.h"
#include "core/work/background_op.h"
#include "shell/startup/background_cancel.h"

EditorSession* SuiteActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void PumpOnce() {
  RunBackgroundOpStep(SuiteActiveSession());
  DispatchPendingEvents();
}

int PumpWhileBackgroundOpRuns(int maxRounds) {
  int rounds = 0;
  while (IsBackgroundOpRunning() && rounds < maxRounds) {
    PumpOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++rounds;
  }
  return rounds;
}

int CancelStillRunning() {
  if (!IsBackgroundOpRunning()) return 0;
  CancelBackgroundOperation();
  PumpOnce();
  return 1;
}

FixtureWrite WriteFixtureFile(const std::string& path, std::string_view bytes) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return FixtureWrite::kCreateFailed;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FixtureWrite::kCreateFailed;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  const bool closed = close(fd) == 0;
  return done == bytes.size() && closed ? FixtureWrite::kOk : FixtureWrite::kShortWrite;
}

bool MakeFixtureFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st {};
  return errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
