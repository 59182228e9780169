// The thread's processor clock; see thread_clock.h.
#include "platform/os/thread_clock.h"

#include <ctime>

namespace Platform_Threads {

int64_t CurrentThreadCpuMicroseconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return int64_t(t.tv_sec) * 1000000 + int64_t(t.tv_nsec) / 1000;
}

}  // namespace Platform_Threads
