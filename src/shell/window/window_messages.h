// The main window's message helper: size, background and vertical-scroll messages routed to the
// procedures that handle them, with the numbers and answers of the window system's own contract
// (handles are the runtime's window and gadget numbers). The main loop sends the main window's
// size event through it; the stability suite feeds it messages with recording probes.
#pragma once

#include <cstdint>

inline constexpr int kMessageSize = 5;          // second parameter: width in bits 0..15, height in 16..31
inline constexpr int kMessageEraseBackground = 20;
inline constexpr int kMessageVScroll = 277;     // first parameter: request in bits 0..15, position above
inline constexpr int kScrollThumbPosition = 4;
inline constexpr int kScrollThumbTrack = 5;
// "Go on with the default processing": the 32-bit pattern 0xE0E0E0E1 read as a signed number.
inline constexpr int64_t kProcessDefaultEvents = -522133279;

using WindowSizeProcedure = int (*)(int window, int width, int height, int64_t second);
using WindowFillProcedure = int (*)(int window, int64_t first);
using WindowScrollProcedure = int (*)(int gadget, int pane, int position);

// Nothing happens (kProcessDefaultEvents) unless `window` is the main window (above 0).
// Size: the size procedure gets the width and height from the second parameter. Erase
// background: the size procedure gets -1, -1 (refresh the live status width), then the fill
// procedure the first parameter; 1 when the fill answered non-zero. Vertical scroll: the second
// parameter names the bar (an existing gadget above 0, the primary one tried first); its scroll
// procedure gets the bar, its pane and the thumb position for a thumb request, else -1. A missing
// procedure is not called.
int64_t HandleWindowSizeAndScroll(int window, int message, int64_t first, int64_t second, int mainWindow,
                                  int primaryGadget, int secondaryGadget, int primaryPane, int secondaryPane,
                                  WindowSizeProcedure size, WindowFillProcedure fill, WindowScrollProcedure scroll);
