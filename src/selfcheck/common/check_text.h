// The small pieces of the self-checks' text reports: the rule between their sections, whole
// numbers as text, and the wall clock of their timings. A check takes the ones it needs into its
// own unnamed namespace with using-declarations.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace CheckText {

inline const std::string kRule(80, '=');

inline std::string N(int64_t v) { return std::to_string(v); }

// Milliseconds of a steady clock.
inline int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace CheckText
