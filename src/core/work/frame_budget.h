// Time-sliced work on the GUI thread shares the frame with the work that has to be done in it.
//
// An event's handling, a main-thread call (a query's result tab opened, a row map installed) and
// the paint after it run when they come. A background slice (the highlighter's) that follows them
// in the same frame takes what they left of its slice instead of a whole slice on top of them, so
// that the two together stay within one frame. Per thread: each thread's slices are paced by its
// own work.
#pragma once

#include <cstdint>

namespace FrameBudget {

// Other work counts against a slice when the previous slice ended less than this long ago: longer
// than a frame, as a frame's work stretches on the clock while the thread waits for a core.
inline constexpr int64_t kRecentUs = 100000;

// Where and when a thread's previous slice ended, on the clock and on its processor clock.
struct SliceMark {
  bool ended = false;
  int64_t wallUs = 0, cpuUs = 0;
};

// The slice left at (nowWallUs, nowCpuUs): `sliceUs`, less the processor time spent since the
// previous slice ended when that was recent; never below `minimumUs`, so that the step still moves
// on (a slice already that short is answered as it is).
int64_t SliceLeft(const SliceMark& previous, int64_t nowWallUs, int64_t nowCpuUs, int64_t sliceUs,
                  int64_t minimumUs);

// Whether a slice that has run `ranUs` of its `sliceUs` ends now: at its end, or once it has run
// `minimumUs` while a worker's call waits for the main thread (a result to show comes first).
bool SliceOver(int64_t ranUs, int64_t sliceUs, int64_t minimumUs);

// SliceLeft for the calling thread, now.
int64_t SliceUs(int64_t sliceUs, int64_t minimumUs);
// The calling thread's time-sliced step has ended.
void SliceEnded();

}  // namespace FrameBudget
