// The window's layout; see fm_layout.h.
#include "filemanager/window/fm_layout.h"

#include <algorithm>

FmLayout ComputeFmLayout(int64_t W, int64_t H) {
  using namespace FmIds;
  FmLayout l{};
  l.listH = std::max<int64_t>(50, H - 24 - 26 - 26 - 22);
  l.infoY = 26 + l.listH;
  const int64_t panelsW = std::max<int64_t>(100, W - 4);
  l.leftW = panelsW / 2;
  l.rightW = panelsW - l.leftW;
  l.rightX = l.leftW + 4;
  const int64_t lw = l.leftW, rw = l.rightW, rx = l.rightX, iy = l.infoY;
  l.places = {
      // Wide enough for "/ [Fixed]" and "FTP: <name>" with the arrow (55 cut them).
      {LeftDrive, 2, 2, kFmDriveWidth, 22},
      {LeftPath, kFmDriveWidth + 6, 2, lw - kFmDriveWidth - 8, 22},
      {LeftList, 0, 26, lw, l.listH},
      {LeftInfo, 0, iy, lw, 22},
      {LeftEditLabel, 4, iy + 2, 45, 18},
      {LeftEdit, 50, iy + 1, lw - 54, 20},
      {Divider, lw, 0, 4, H - 50},
      {RightDrive, rx + 2, 2, kFmDriveWidth, 22},
      {RightPath, rx + kFmDriveWidth + 6, 2, rw - kFmDriveWidth - 8, 22},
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
  return int(x * 10 / width) + 1;
}
