// Background threads yield to the GUI: a thread that works for the program in the background
// (the line index of a mapped file) lowers its own scheduling priority, and the helper threads
// it starts inherit it. Any thread; it changes only the calling thread.
#pragma once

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

}  // namespace Platform_Threads
