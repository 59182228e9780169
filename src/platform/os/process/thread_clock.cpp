// The thread's processor clock; see thread_clock.h.
#include "platform/os/process/thread_clock.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/os/process/thread_priority.h"

namespace Platform_Threads {

int64_t CurrentThreadCpuMicroseconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return int64_t(t.tv_sec) * 1000000 + int64_t(t.tv_nsec) / 1000;
}

namespace {

// A kernel statistics file kept open for the reading thread's life.
struct StatFile {
  int fd;
  explicit StatFile(const char* path) : fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~StatFile() {
    if (fd >= 0) ::close(fd);
  }
  // The file's text, at most size - 1 bytes; false when it cannot be read.
  bool Read(char* text, size_t size) const {
    if (fd < 0) return false;
    const ssize_t got = ::pread(fd, text, size - 1, 0);
    if (got <= 0) return false;
    text[got] = 0;
    return true;
  }
};

}  // namespace

int64_t CurrentThreadCoreWaitMicroseconds() {
  // "/proc/thread-self" names the thread that opens it.
  thread_local const StatFile stat("/proc/thread-self/schedstat");
  // "<ns on a core> <ns waiting for one> <time slices>"
  char text[96];
  if (!stat.Read(text, sizeof text)) return -1;
  char* end = nullptr;
  std::strtoll(text, &end, 10);
  if (end == text) return -1;
  const char* waited = end;
  const long long ns = std::strtoll(waited, &end, 10);
  if (end == waited || ns < 0) return -1;
  return int64_t(ns / 1000);
}

bool EveryCoreTaken() {
  thread_local const StatFile loadavg("/proc/loadavg");
  static const int cores = UsableProcessorCount();
  // "<1 min> <5 min> <15 min> <runnable>/<threads> <last pid>"
  char text[128];
  if (cores <= 0 || !loadavg.Read(text, sizeof text)) return false;
  const char* field = text;
  for (int blanks = 0; *field && blanks < 3; ++field)
    if (*field == ' ') ++blanks;
  char* end = nullptr;
  const long runnable = std::strtol(field, &end, 10);
  return end != field && *end == '/' && runnable > cores;
}

}  // namespace Platform_Threads
