// Fault sweeps over the file-call seam: an operation is run again and again with its 1st, 2nd,
// 3rd … file call failing, until a run makes fewer calls than the one armed (that run succeeded
// untouched). After each failed run the caller checks what must hold (old file or new file whole).
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>

#include "platform/os/files/file_calls.h"

namespace TestFaults {

// `run` performs the operation (its answer is passed to `afterFault`); `afterFault(step, answer)`
// checks the state after the run whose call `step` failed. Answers the number of calls the clean
// run made; the hook is disarmed on return.
inline int64_t SweepFileCallFaults(unsigned kinds, int error, const std::function<int()>& run,
                                   const std::function<void(int64_t step, int answer)>& afterFault) {
  for (int64_t step = 1; step < 100000; ++step) {
    Platform_Files::SetFileFaultForTest(kinds, step, error);
    const int answer = run();
    const bool fired = Platform_Files::FileFaultFiredForTest();
    Platform_Files::ClearFileFaultForTest();
    if (!fired) return step - 1;
    afterFault(step, answer);
  }
  return -1;
}

}  // namespace TestFaults
