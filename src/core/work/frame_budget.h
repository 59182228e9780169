// Time-sliced work on the GUI thread shares the frame with the work that has to be done in it.
//
// An event's handling, a main-thread call (a query's result tab opened, a row map installed) and
// the paint after it run when they come. A background slice (the highlighter's) that follows them
// in the same frame takes what they left of its slice instead of a whole slice on top of them, so
// that the two together stay within one frame. Per thread: each thread's slices are paced by its
// own work. On a busy machine slices are shorter (below), so that the frame is not held up waiting
// for a core.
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

// A slice longer than the kernel's own time slice is cut short on a busy machine, and the thread
// then waits for a core with the frame half done. While every core is taken (more runnable
// threads than cores), or when the thread waited kContendedWaitUs or more for a core since its
// previous slice began (when that was recent), slices run kContendedPercent of their length (2 ms
// of 5), which the kernel mostly lets run to their end.
inline constexpr int64_t kContendedWaitUs = 1000;
inline constexpr int64_t kContendedPercent = 40;

// When a thread's previous slice began, on the clock, and how long the thread had waited for a
// core by then (-1: unknown).
struct SliceStart {
  int64_t wallUs = -1, waitedUs = -1;
};

// `sliceUs`, or kContendedPercent of it while the thread is held back as above.
int64_t ContendedSlice(const SliceStart& previous, int64_t nowWallUs, int64_t nowWaitedUs, bool everyCoreTaken,
                       int64_t sliceUs);

// The slice left at (nowWallUs, nowCpuUs): `sliceUs`, less the processor time spent since the
// previous slice ended when that was recent; never below `minimumUs`, so that the step still moves
// on (a slice already that short is answered as it is).
int64_t SliceLeft(const SliceMark& previous, int64_t nowWallUs, int64_t nowCpuUs, int64_t sliceUs,
                  int64_t minimumUs);

// Whether a slice that has run `ranUs` of its `sliceUs` ends now: at its end, or once it has run
// `minimumUs` while a worker's call waits for the main thread (a result to show comes first).
bool SliceOver(int64_t ranUs, int64_t sliceUs, int64_t minimumUs);

// SliceLeft of ContendedSlice for the calling thread, now.
int64_t SliceUs(int64_t sliceUs, int64_t minimumUs);
// The calling thread's time-sliced step has ended.
void SliceEnded();

}  // namespace FrameBudget
