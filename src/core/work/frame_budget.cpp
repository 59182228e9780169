// The frame budget of time-sliced steps; see frame_budget.h.
#include "core/work/frame_budget.h"

#include <algorithm>
#include <chrono>

#include "core/work/main_thread_calls.h"
#include "platform/os/process/thread_clock.h"

namespace FrameBudget {

namespace {

// Paces a thread's time-sliced steps using two marks kept per thread, the start and the end of its
// last slice. A step gets its length from SliceUs, asks SliceOver while it runs and calls
// SliceEnded when it stops. SliceUs shortens the slice for contention first and only then takes
// off other work.
thread_local SliceMark t_previous;
thread_local SliceStart t_start;

int64_t WallUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t SliceLeft(const SliceMark& previous, int64_t nowWallUs, int64_t nowCpuUs, int64_t sliceUs,
                  int64_t minimumUs) {
  if (sliceUs <= minimumUs || !previous.ended || nowWallUs - previous.wallUs >= kRecentUs) return sliceUs;
  const int64_t otherWork = std::max<int64_t>(0, nowCpuUs - previous.cpuUs);
  // With a slice of 5000, a minimum of 1000 and 3000 of other work, 2000 is left; with 4500 of
  // other work the minimum is answered.
  return std::max(sliceUs - otherWork, minimumUs);
}

bool SliceOver(int64_t ranUs, int64_t sliceUs, int64_t minimumUs) {
  if (ranUs >= sliceUs) return true;
  // The minimum is tested first, so the queue's mutex is not taken before it is reached.
  return ranUs >= minimumUs && MainThreadCalls::IsMainThread() && MainThreadCalls::PendingCount() > 0;
}

int64_t ContendedSlice(const SliceStart& previous, int64_t nowWallUs, int64_t nowWaitedUs, bool everyCoreTaken,
                       int64_t sliceUs) {
  const bool waited = previous.waitedUs >= 0 && nowWaitedUs >= 0 && nowWallUs - previous.wallUs < kRecentUs &&
                      nowWaitedUs - previous.waitedUs >= kContendedWaitUs;
  return waited || everyCoreTaken ? sliceUs * kContendedPercent / 100 : sliceUs;
}

int64_t SliceUs(int64_t sliceUs, int64_t minimumUs) {
  const int64_t now = WallUs();
  const SliceStart start{now, Platform_Threads::CurrentThreadCoreWaitMicroseconds()};
  const int64_t slice =
      ContendedSlice(t_start, start.wallUs, start.waitedUs, Platform_Threads::EveryCoreTaken(), sliceUs);
  // Replaced only after ContendedSlice has read the old start; otherwise the start would be
  // compared with itself and no wait would show.
  t_start = start;
  return SliceLeft(t_previous, now, Platform_Threads::CurrentThreadCpuMicroseconds(), slice, minimumUs);
}

void SliceEnded() {
  t_previous.ended = true;
  t_previous.wallUs = WallUs();
  t_previous.cpuUs = Platform_Threads::CurrentThreadCpuMicroseconds();
}

}  // namespace FrameBudget
