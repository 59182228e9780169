// Background threads yield to the GUI: a thread that works for the program in the background
// (the line index of a mapped file) lowers its own scheduling priority, and the helper threads
// it starts inherit it. Any thread; each call changes only the calling thread, but for where a
// thread just started may run.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace Platform_Threads {

// The calling thread's nice value becomes 10 (no change when the system refuses).
void LowerCurrentThreadPriority();
// The calling thread's nice value (0 when it cannot be read). Threads it starts inherit it.
int CurrentThreadNice();
// The calling thread is scheduled as a batch thread: at its own nice value, but its wake-ups
// never preempt the thread running on the processor it wakes on (a GUI thread that answers it
// finishes its step first). No change when the system refuses.
void MarkCurrentThreadBatch();
// The same, or back to the normal class (true, false), the nice value kept.
void SetCurrentThreadBatch(bool batch);
// Whether the calling thread runs in the batch class (a thread starts in its starter's).
bool CurrentThreadIsBatch();

// The processors the calling thread may run on (its affinity: a process started under taskset or
// in a container limited to some cores has fewer than the machine); at least 1.
int UsableProcessorCount();

// The windows the program has open, as the window runtime counts them (any thread may ask):
// helpers that must never take a window's thread off its core run in the batch class only while
// there is one.
void CountWindowOpened();
void CountWindowClosed();
int OpenWindowCount();

// Starts a thread off its parent's processor. A new thread is put on its parent's processor and,
// while the parent keeps that one busy, waits there some milliseconds for the scheduler to move
// it; a thread that works beside its parent (a file indexed while the parent starts the script
// engine) starts at once elsewhere instead. The parent calls Leave with the thread just started,
// the thread calls Started first thing; from then on it may run wherever its parent may, and so
// may the threads it starts. Nothing changes when the process may use one processor only or the
// system refuses.
class StartOffThisProcessor {
 public:
  void Leave(pthread_t thread);
  void Started();

 private:
  enum : int { kUnset, kNotMoved, kMoved, kStarted };
  std::atomic<int> state_{kUnset};
  cpu_set_t allowed_{};  // the parent's processors, set before state_ says kMoved
};

}  // namespace Platform_Threads
