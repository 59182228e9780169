// What the process knows about itself: its resident memory and the calling thread's id.
// Both may be called from any thread.
#pragma once

#include <cstdint>

namespace Platform_Process {

// The resident set of this process in bytes (the second field of /proc/self/statm times the
// page size), or -1 when it cannot be read. This is the figure the program calls its working set.
int64_t GetProcessMemoryUsage();
// The same figure for another process of this user (/proc/<pid>/statm), -1 when unreadable.
int64_t GetProcessMemoryUsageOf(int pid);

// Parses the text of /proc/self/statm: resident pages times the page size, -1 for text that is
// not two whole numbers. Split out so that odd files can be checked without a running process.
int64_t ResidentBytesFromStatm(const char* text, int64_t pageSize);

// The anonymous part of the resident set in bytes (RssAnon of /proc/self/status): what the
// process allocated itself, without the pages of files it maps. -1 when it cannot be read.
int64_t GetProcessAnonymousMemory();
// Parses the text of /proc/self/status for its "RssAnon:" line (in kB), -1 when it has none.
int64_t AnonymousBytesFromStatus(const char* text);

// Hands memory the allocator keeps after frees back to the system (mimalloc's collect when the
// program links it, glibc's malloc_trim), so that a reading after a large free shows what is
// really still held.
// `others`, when given, runs first with the allocator set to give pages back at once (the
// scan helpers' own collects, core/buffer/scan_parts.h).
void ReturnFreedMemory(void (*others)() = nullptr);
// While one lives, the allocator gives freed pages back to the system at once instead of after
// its usual delay (mimalloc's decommit delay), on every thread: a measurement of what is held
// then does not depend on how long ago the last big free was.
class ImmediateDecommit {
 public:
  ImmediateDecommit();
  ~ImmediateDecommit();
  ImmediateDecommit(const ImmediateDecommit&) = delete;
  ImmediateDecommit& operator=(const ImmediateDecommit&) = delete;

 private:
  long saved_ = -1;
};
// The calling thread's part of that: its heap's free pages, and what other threads freed of its
// allocations (mimalloc keeps those with the thread that allocated them).
void ReturnThreadFreedMemory();

// false in a sanitizer build, whose allocator (quarantine, shadow memory) inflates the resident
// set: memory bounds judged from it are then skipped.
constexpr bool ResidentSetIsMeaningful() {
#ifdef QUORVEX_SANITIZED
  return false;
#else
  return true;
#endif
}

// Hands the heap's free pages back to the system (malloc_trim): after a large delete, the
// resident set follows the memory in use.
void TrimProcessHeap();

// The kernel's id of the calling thread (gettid).
int64_t CurrentThreadId();

}  // namespace Platform_Process
