// Background threads yield to the GUI: a thread that works for the program in the background
// (the line index of a mapped file) lowers its own scheduling priority, and the helper threads
// it starts inherit it. Any thread; it changes only the calling thread.
#pragma once

namespace Platform_Threads {

// The calling thread's nice value becomes 10 (no change when the system refuses).
void LowerCurrentThreadPriority();
// The calling thread's nice value (0 when it cannot be read). Threads it starts inherit it.
int CurrentThreadNice();

}  // namespace Platform_Threads
