// Cancelling the active tab's background operation (Esc, Exit or closing the window while one
// runs), with the bookkeeping that measures how fast a cancel takes effect. Cancelling is
// cooperative: the flags set here are read by the workers at their own check points, and the
// worker's canceled event reports the end. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The cancel flag and current job id of the worker state of each operation kind (1 opening and
// indexing, 2 find, 3 Find All, 4 Find in Files, 6 line filter, 7 CSV sort, 8 diff, 11 paste),
// filled by the modules that own those workers. An empty slot: only the tab record's flag is set.
struct WorkerCancelSlots {
  std::array<std::function<void()>, 12> cancel;
  std::array<std::function<int64_t()>, 12> jobId;
};
inline WorkerCancelSlots G_WorkerCancelSlots;
inline int G_LastCancelledKind = 0;

// Sets the tab record's cancel flag (its time only on the first request), remembers the kind,
// starts the latency measurement and sets the worker's own flag. Answers 0.
int CancelBackgroundOperation();
// The job id of the worker state of a kind, 0 for other kinds or while none is known.
int64_t GetBackgroundOpJobId(int kind);
