// The calling thread's processor time: what it ran, not what it waited for a core or slept; and
// how long it waited for a core.
#pragma once

#include <cstdint>

namespace Platform_Threads {

// Microseconds of processor time the calling thread has used (0 when it cannot be read).
int64_t CurrentThreadCpuMicroseconds();
// Microseconds the calling thread has spent runnable but waiting for a core, as the kernel's
// scheduler statistics count it; -1 when they cannot be read.
int64_t CurrentThreadCoreWaitMicroseconds();
// Whether the machine's threads that want a core now outnumber the cores this process may run
// on (the kernel's count of runnable threads, the caller included); false when it cannot be read.
bool EveryCoreTaken();

}  // namespace Platform_Threads
