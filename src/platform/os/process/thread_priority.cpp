// Thread priority; see thread_priority.h.
#include "platform/os/process/thread_priority.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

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

void MarkCurrentThreadBatch() { SetCurrentThreadBatch(true); }

void SetCurrentThreadBatch(bool batch) {
  sched_param none{};
  (void)sched_setscheduler(0, batch ? SCHED_BATCH : SCHED_OTHER, &none);  // 0: the calling thread
}

void StartOffThisProcessor::Leave(pthread_t thread) {
  CPU_ZERO(&allowed_);
  const int here = sched_getcpu();
  bool moved = false;
  if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 &&
      CPU_ISSET(here, &allowed_) && CPU_COUNT(&allowed_) > 1) {
    cpu_set_t away = allowed_;
    CPU_CLR(here, &away);
    moved = pthread_setaffinity_np(thread, sizeof away, &away) == 0;
  }
  // A thread that started before it was moved gets its processors back here.
  if (state_.exchange(moved ? kMoved : kNotMoved) == kStarted && moved)
    (void)pthread_setaffinity_np(thread, sizeof allowed_, &allowed_);
}

void StartOffThisProcessor::Started() {
  if (state_.exchange(kStarted) == kMoved) (void)pthread_setaffinity_np(pthread_self(), sizeof allowed_, &allowed_);
}

int UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

bool CurrentThreadIsBatch() { return sched_getscheduler(0) == SCHED_BATCH; }

namespace {
std::atomic<int> g_openWindows{0};
}  // namespace

void CountWindowOpened() { g_openWindows.fetch_add(1, std::memory_order_relaxed); }
void CountWindowClosed() { g_openWindows.fetch_sub(1, std::memory_order_relaxed); }
int OpenWindowCount() { return g_openWindows.load(std::memory_order_relaxed); }

}  // namespace Platform_Threads
