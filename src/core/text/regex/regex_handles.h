// The regex wrapper's handle count, for checks that every handle a caller opened was freed again
// (the fuzzer's syntax target). Kept apart from regex.h, which every matcher includes.
#pragma once

#include <cstdint>

// How many handles are registered: compiled and not yet freed, by any thread.
int64_t RegexLiveHandleCount();
