// What the report design windows share (the Report Designer, the Page Setup dialog, the Label
// Designer): a hidden window centred on its parent or the screen, the first size bounded by the
// desktop's work area, the canvas font, and the drawing of boxes and selection handles on a
// canvas in DIPs (the runtime's logical pixels; the canvas image has device pixels). GUI thread
// only.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// A hidden window of that inner size, centred on parent when it is an open window (owned by it),
// else on the screen; -1 when it does not open. flags: the runtime's Window_ flags to add.
int OpenDesignWindow(int64_t parent, int width, int height, const std::u16string& title, int flags);

// The first size of a design window: wanted, each side bounded by the work area less 20 x 40 but
// never below the minimum. A work area of 0 or less reads as 1920 x 1080.
void DesignWindowSize(int workWidth, int workHeight, int wantedWidth, int wantedHeight, int minWidth,
                      int minHeight, int* width, int* height);
// The same from the desktop's work area.
void DesignWindowSizeOnDesktop(int wantedWidth, int wantedHeight, int minWidth, int minHeight, int* width,
                               int* height);

// The canvases' font: "Segoe UI" at the size (at least 8); where that face is not installed the
// system UI font at that size. -1 when no font loads.
int LoadDesignFont(double points);

// An outlined box (1 pixel pen) in the current drawing target.
void DesignOutline(int x, int y, int width, int height, int color);
// A filled size x size square centred on (x, y).
void DesignHandle(int x, int y, int size, int color);

}  // namespace Dbb
