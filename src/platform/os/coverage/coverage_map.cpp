// The trace-pc callback and its map; see coverage_map.h. This file itself is never instrumented
// (platform/os is not on the coverage list), or the callback would call itself.
#include "platform/os/coverage/coverage_map.h"

namespace {

// Zero-initialised static storage: usable before any constructor has run.
uint8_t g_map[Platform_Coverage::kCoverageMapBytes];
int64_t g_edges = 0;

}  // namespace

#ifdef QUORVEX_FUZZ_COVERAGE
extern "C" __attribute__((visibility("default"), no_sanitize("address", "undefined"))) void
__sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // Code addresses are spread over a few megabytes; fold the high bits in so that two libraries
  // loaded 64 KiB-aligned apart do not land on the same bytes.
  const uintptr_t key = (pc ^ (pc >> 16) ^ (pc >> 32)) & uintptr_t(Platform_Coverage::kCoverageMapBytes - 1);
  if (!g_map[key]) {
    g_map[key] = 1;
    ++g_edges;
  }
}
#endif

namespace Platform_Coverage {

bool Enabled() {
#ifdef QUORVEX_FUZZ_COVERAGE
  return true;
#else
  return false;
#endif
}

const uint8_t* Map() { return g_map; }

int64_t EdgeCount() { return g_edges; }

}  // namespace Platform_Coverage
