// The windows the pre-window modes open: the start-up probe window of the cold-start and open
// benchmarks (how long the program takes to get a window on screen), and the hidden window with a
// toolbar that the export formats check repaints. Each creates the GUI context (offscreen when
// there is no display) only for the modes that ask for it.
#pragma once

#include <cstdint>
#include <string>

// Opens the invisible window "bench_startup_probe" (320 x 200 at 0, 0), shows it, reads the
// window runtime's millisecond clock, closes it. Answers that clock value, -1 when no window could
// open. The clock is the steady one that ProgramMilliseconds() reads, unless a test installed its
// own (Ui::SetEventClockForTests).
int64_t ShowStartupProbeWindow();

// Opens the window hidden (800 x 600 at 0, 0, the title given) with its toolbar, unless a window
// of that number exists. True when this call opened it (the caller then closes it).
bool OpenHiddenToolbarWindow(int window, const std::u16string& title);
void CloseProbeWindow(int window);
