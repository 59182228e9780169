// Thread priority; see thread_priority.h.
#include "platform/os/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform_Threads {

void LowerCurrentThreadPriority() {
  // Linux keeps a nice value per thread: PRIO_PROCESS with a thread id sets just that thread's.
  const id_t thread = id_t(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, thread, 10);
}

}  // namespace Platform_Threads
