// Process-wide values of start-up that the command line and the mode dispatchers share.
//
// G_ExitCode is the exit code the process ends with. A dispatcher that runs a mode or a command
// sets it and answers "ended"; main() then returns it without the editor's ordinary shutdown.
#pragma once

#include <chrono>
#include <cstdint>

inline int G_ExitCode = 0;

// The program's millisecond counter: monotonic, arbitrary origin, for differences only.
inline int64_t ProgramMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
