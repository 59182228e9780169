// Shutdown signals; see shutdown_signals.h.
#include "shell/startup/shutdown_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "shell/window/control_numbers.h"

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_seen{0};
std::thread g_watcher;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (g_pipe[1] >= 0) (void)!write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Reads the pipe until its write end closes: one close request per signal byte, a quit byte (0)
// ends the watcher.
void Watch(int fd) {
  for (;;) {
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    g_seen.fetch_add(1);
    // A box waiting for an answer would hold the end back: every one ends now.
    Ui::RequestProgramEnd();
    Ui::PostEvent(Event_ShutdownSignal, kMainWindow, 0, 0);
  }
}

}  // namespace

bool InstallShutdownSignals() {
  if (g_pipe[0] >= 0) return true;
  if (pipe2(g_pipe, O_CLOEXEC) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  g_watcher = std::thread(Watch, g_pipe[0]);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  return true;
}

void RemoveShutdownSignals() {
  if (g_pipe[0] < 0) return;
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
  const char quit = 0;
  (void)!write(g_pipe[1], &quit, 1);
  if (g_watcher.joinable()) g_watcher.join();
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

int ShutdownSignalsSeen() { return g_seen.load(); }

namespace {
// A run that ends before the loop (a post-window check, a report) never removes the signals:
// the watcher is stopped and joined at exit, since a joinable thread destroyed aborts the run.
struct StopWatcherAtExit {
  ~StopWatcherAtExit() { RemoveShutdownSignals(); }
} g_stopWatcherAtExit;
}  // namespace
