// 64-bit atomic exchange on plain memory, for values that threads publish to each other without
// a lock (the deferred-job handlers publish one program-wide value this way). Every operation is
// a full barrier (sequentially consistent). The pointer must be 8-byte aligned. Any thread.
#pragma once

#include <cstdint>

namespace Platform_Atomics {

// Stores value at p and answers what was there.
int64_t AtomicExchange64(int64_t* p, int64_t value);
int64_t AtomicSwapValue(int64_t* p, int64_t value);

// Stores newValue at p when *p equals expected; answers the value found (equal to expected
// exactly when the store happened). AtomicCompareSwapValue(p, 0, 0) is an atomic read.
int64_t AtomicCompareExchange64(int64_t* p, int64_t newValue, int64_t expected);
int64_t AtomicCompareSwapValue(int64_t* p, int64_t newValue, int64_t expected);

}  // namespace Platform_Atomics
