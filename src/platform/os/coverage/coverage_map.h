// The fuzzer's coverage map: which code the instrumented libraries have reached in this process.
//
// In a build with QUORVEX_FUZZ_COVERAGE (on by default in the address-sanitizer build) the
// libraries that parsers live in (core, view, tabular, logs, sql, datagrids) are compiled with gcc's
// -fsanitize-coverage=trace-pc, which calls __sanitizer_cov_trace_pc at every basic block. That
// callback, defined once here, sets one byte of a zeroed static 64 KiB map keyed by a hash of the
// caller's address. It allocates nothing and reads no state that needs constructing, because it
// already runs while the libraries' static objects are being constructed. Bytes are only ever set,
// never cleared, so the count of set bytes ("edges") only grows; the fuzzer compares it before and
// after an input to see whether the input reached something new.
//
// Without the option the map stays zero and Enabled() is false: the fuzzer then works by
// generation and mutation alone. Races between threads on a byte are harmless (every writer
// stores 1); the count may then be one low, which only makes an input look less new.
#pragma once

#include <cstdint>

namespace Platform_Coverage {

inline constexpr int64_t kCoverageMapBytes = 64 * 1024;

// Whether the instrumented build is running (the map can fill).
bool Enabled();
// The map, kCoverageMapBytes bytes, each 0 or 1.
const uint8_t* Map();
// Number of bytes of the map that are set.
int64_t EdgeCount();

}  // namespace Platform_Coverage
