// Atomic operations on plain int64_t storage through std::atomic_ref, so callers can keep the
// value in an ordinary field or global.
#include "platform/os/atomics.h"

#include <atomic>

namespace Platform_Atomics {

int64_t AtomicExchange64(int64_t* p, int64_t value) {
  return std::atomic_ref<int64_t>(*p).exchange(value, std::memory_order_seq_cst);
}

int64_t AtomicSwapValue(int64_t* p, int64_t value) { return AtomicExchange64(p, value); }

int64_t AtomicCompareExchange64(int64_t* p, int64_t newValue, int64_t expected) {
  int64_t found = expected;
  std::atomic_ref<int64_t>(*p).compare_exchange_strong(found, newValue, std::memory_order_seq_cst);
  return found;
}

int64_t AtomicCompareSwapValue(int64_t* p, int64_t newValue, int64_t expected) {
  return AtomicCompareExchange64(p, newValue, expected);
}

}  // namespace Platform_Atomics
