// The calling thread's processor time: what it ran, not what it waited for a core or slept.
#pragma once

#include <cstdint>

namespace Platform_Threads {

// Microseconds of processor time the calling thread has used (0 when it cannot be read).
int64_t CurrentThreadCpuMicroseconds();

}  // namespace Platform_Threads
