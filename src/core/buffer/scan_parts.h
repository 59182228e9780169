// Splitting one scan of a big byte range across cores: how many parts (the rule the line index
// measured, bench/line_index.cpp: as many cores as the process may run on, at most 8, and no part below
// G_ScanPartMinBytes), and running the parts, part 0 on the calling thread. The line index, the
// find engine and the literal search of big documents all split their work this way.
#pragma once

#include <cstdint>
#include <functional>

namespace LargeFile_Buffer {

// Cores used to scan one range (0: as many as the process may run on, at most 8); ranges shorter than
// G_ScanPartMinBytes per part use fewer. Parameters so tests can force splits.
inline int G_IndexScanThreads = 0;
inline int64_t G_ScanPartMinBytes = int64_t(4) << 20;

// Whether the helper threads run in the batch class while a window is open (the batch class never
// preempts a running thread when a part is handed over: so the parts a window starts never take
// the window's thread off its core). With no window open, or this off, they run in the normal
// class: on a busy machine a helper woken in the batch class starts late, and the thread that
// waits for its part waits with it. Each helper takes the class at each part it runs.
inline bool G_ScanHelpersYield = true;

// The number of parts for a range of `bytes` bytes (at least 1).
int ScanPartCount(int64_t bytes);

// Runs part(0) .. part(count - 1) at the same time, part 0 on the calling thread, the others on
// helper threads that live as long as the program, and returns when all have ended. A part no
// idle helper can take runs on the calling thread. The parts charge
// their matches to the calling thread's regex budget (core/text/regex/regex_budget.h).
void RunScanParts(int count, const std::function<void(int)>& part);

// Runs `job` on one of those helpers and returns at once; false (nothing run) when no helper can
// be had. For a worker whose allocations outlive it (see scan_parts.cpp).
bool RunOnHelper(std::function<void()> job);

// Has every helper thread give its free memory back to the system, and waits (a little) for the
// idle ones: memory a helper allocated and another thread freed stays with the helper's heap
// until the helper itself collects it, and helpers sleep between scans. For measurements of what
// a document really holds (the memory benchmark) and after big documents are closed.
void ReturnHelpersFreedMemory();

// Where part k of count starts in [from, to): from + (to - from) * k / count.
inline int64_t ScanPartStart(int64_t from, int64_t to, int k, int count) {
  return from + (to - from) * k / count;
}

}  // namespace LargeFile_Buffer
