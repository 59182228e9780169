// The window's layout; see fm_layout.h.
#include "filemanager/window/fm_layout.h"

#include <algorithm>

// Computes the window's gadget rectangles from the client size by plain arithmetic, with least
// sizes for the list and the panels so that a tiny window yields no negative list height.
int64_t FmDriveWidth(int64_t wanted, int64_t panelWidth) {
  // The inner max keeps the upper bound from falling below the lower, which std::clamp requires:
  // two fifths of a 200 wide panel is 80, raised to 100.
  return std::clamp(wanted, kFmDriveWidth, std::max(kFmDriveWidth, panelWidth * 2 / 5));
}

FmLayout ComputeFmLayout(int64_t W, int64_t H, int64_t leftDrive, int64_t rightDrive) {
  using namespace FmIds;
  FmLayout l{};
  // A height of 600 leaves 502 for the list; the information line then starts at 528 and ends at
  // 550, where the status line begins.
  l.listH = std::max<int64_t>(50, H - 24 - 26 - 26 - 22);
  l.infoY = 26 + l.listH;
  const int64_t panelsW = std::max<int64_t>(100, W - 4);
  l.leftW = panelsW / 2;
  // The right panel takes the odd pixel.
  l.rightW = panelsW - l.leftW;
  l.rightX = l.leftW + 4;
  const int64_t lw = l.leftW, rw = l.rightW, rx = l.rightX, iy = l.infoY;
  const int64_t ld = FmDriveWidth(leftDrive, lw), rd = FmDriveWidth(rightDrive, rw);
  l.places = {
      {LeftDrive, 2, 2, ld, 22},
      {LeftPath, ld + 6, 2, lw - ld - 8, 22},
      {LeftList, 0, 26, lw, l.listH},
      {LeftInfo, 0, iy, lw, 22},
      {LeftEditLabel, 4, iy + 2, 45, 18},
      {LeftEdit, 50, iy + 1, lw - 54, 20},
      {Divider, lw, 0, 4, H - 50},
      {RightDrive, rx + 2, 2, rd, 22},
      {RightPath, rx + rd + 6, 2, rw - rd - 8, 22},
      {RightList, rx, 26, rw, l.listH},
      {RightInfo, rx, iy, rw, 22},
      {RightEditLabel, rx + 4, iy + 2, 45, 18},
      {RightEdit, rx + 50, iy + 1, rw - 54, 20},
      {Status, 0, H - 50, W, 24},
      {KeyBar, 0, H - 26, W, 26},
  };
  return l;
}

int FunctionKeyAt(int64_t x, int64_t width) {
  if (width <= 0 || x < 0 || x >= width) return 0;
  // x is below width here, so the result ends at 10: 799 of 800 gives 9 + 1.
  return int(x * 10 / width) + 1;
}
