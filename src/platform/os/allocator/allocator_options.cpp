// The process allocator's options for executables that use it (compiled into each, beside
// throwing_new.cpp), set before main.
//
// mimalloc gives freed pages back to the system 25 ms after they were freed and commits them again
// on the next allocation: a thread that frees and allocates a few hundred kilobytes every frame
// (the editor while it scrolls) calls madvise and mprotect for it over and over, and mprotect
// waits for the process's memory map lock, which another thread's page faults or mappings may
// hold. Pages freed now stay committed for two seconds, so steady work reuses them; an idle
// program still gives them back, and ReturnFreedMemory (platform/os/process/process_memory.h) at once.
// The MIMALLOC_DECOMMIT_DELAY and MIMALLOC_SEGMENT_DECOMMIT_DELAY variables still decide.
#include <mimalloc.h>

#include <cstdlib>

namespace {

constexpr long kDecommitDelayMs = 2000;

void SetUnlessGiven(mi_option_t option, const char* variable, long value) {
  if (!std::getenv(variable)) mi_option_set(option, value);
}

[[maybe_unused]] const bool g_set = [] {
  SetUnlessGiven(mi_option_decommit_delay, "MIMALLOC_DECOMMIT_DELAY", kDecommitDelayMs);
  SetUnlessGiven(mi_option_segment_decommit_delay, "MIMALLOC_SEGMENT_DECOMMIT_DELAY", kDecommitDelayMs);
  return true;
}();

}  // namespace
