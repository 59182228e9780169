// The start-up probe window of the cold-start and open benchmarks: how long the program takes
// to get a window on screen. It is the only window the pre-window modes open, and it creates the
// GUI context (offscreen when there is no display) only for those two modes.
#pragma once

#include <cstdint>

// Opens the invisible window "bench_startup_probe" (320 x 200 at 0, 0), shows it, reads the
// millisecond counter, closes it. Answers that counter value, -1 when no window could open.
int64_t ShowStartupProbeWindow();
