// The target loop every fuzz target shares: draw an input (with even odds the target's own recipe
// or a mutation of a corpus entry), time the target's run on it, count it, keep it when it reached
// new code, sample the working set every 1000 inputs. It runs in the supervised child
// (fuzz_supervisor.h) and leaves what its supervisor needs on a shared page: the input being run
// (so a crash or a hang can be saved), the figures so far, the violated oracle, the coverage map
// and the done mark.
//
// The page is written by one process (the child) and read by the other only to watch progress or
// after the child has ended; `inputsStarted` and `done` are the only fields read while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/os/coverage/coverage_map.h"
#include "selfcheck/fuzz/fuzz_target.h"

struct FuzzSharedPage {
  std::atomic<uint64_t> inputsStarted;  // bumped right before each input runs
  std::atomic<uint32_t> done;           // 1 once the loop ended normally and the figures are final
  uint32_t inputSize;
  unsigned char input[kFuzzMaxInputBytes];
  FuzzTargetFigures figures;
  char violation[1024];                 // NUL-terminated; the oracle's sentence
  uint8_t coverage[Platform_Coverage::kCoverageMapBytes];
};

struct FuzzLoopOutcome {
  bool violated = false;
  std::string violation;  // the oracle's sentence
  std::string input;      // the input that broke it
};

// Runs the loop of one target into `result` (name, figures, "PASS"). Inputs stop after
// `iterations` (when above 0) or at `deadlineMs` of ProgramMilliseconds() (when above 0); the
// first oracle violation stops the loop too. `page` may be null (a run in this process).
FuzzLoopOutcome FuzzRunTargetLoop(const FuzzTargetEntry& target, uint64_t runSeed, int64_t iterations,
                                  int64_t deadlineMs, FuzzTargetResult& result, FuzzSharedPage* page);
