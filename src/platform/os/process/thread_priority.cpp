// Thread priority; see thread_priority.h.
#include "platform/os/process/thread_priority.h"

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform_Threads {

void LowerCurrentThreadPriority() {
  // Linux keeps a nice value per thread: PRIO_PROCESS with a thread id sets just that thread's.
  const id_t thread = id_t(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, thread, 10);
}

int CurrentThreadNice() {
  errno = 0;  // -1 is a nice value as well as the failure
  const int nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
  return errno != 0 ? 0 : nice;
}

void KeepOffCurrentProcessor(pthread_t thread) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int here = sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(here, &allowed);
  (void)pthread_setaffinity_np(thread, sizeof allowed, &allowed);
}

void MarkCurrentThreadBatch() {
  sched_param none{};
  (void)sched_setscheduler(0, SCHED_BATCH, &none);  // 0: the calling thread
}

}  // namespace Platform_Threads
