// Where every gadget of the file manager window goes for a client size (unscaled pixels), and
// the window's fixed numbers.
#pragma once

#include <cstdint>
#include <vector>

namespace FmIds {
constexpr int Window = 70;
constexpr int LeftList = 71, RightList = 72, Divider = 73, Status = 74;
constexpr int LeftDrive = 75, LeftPath = 76, RightDrive = 77, RightPath = 78, KeyBar = 79;
constexpr int LeftInfo = 80, RightInfo = 81, LeftEditLabel = 82, LeftEdit = 83, RightEditLabel = 84, RightEdit = 92;
constexpr int TypeAheadTimer = 202;
constexpr int MaskSaveTimer = 203;
constexpr int EventPanelColumnsResized = 0x10015;
}  // namespace FmIds

struct FmGadgetPlace {
  int gadget;
  int64_t x, y, width, height;
};

struct FmLayout {
  int64_t listH, infoY, leftW, rightW, rightX;
  std::vector<FmGadgetPlace> places;  // in placing order
};

// The least width of a drive selector (unscaled pixels).
inline constexpr int64_t kFmDriveWidth = 100;

// A drive selector as wide as its entry asks (leftDrive, rightDrive), from kFmDriveWidth up to
// two fifths of its panel, so that a long mount point shows whole and the path field keeps room.
int64_t FmDriveWidth(int64_t wanted, int64_t panelWidth);

// The layout for a client area of width x height, with the drive selectors' wanted widths.
FmLayout ComputeFmLayout(int64_t width, int64_t height, int64_t leftDrive = kFmDriveWidth,
                         int64_t rightDrive = kFmDriveWidth);

// The function key (1 to 10) under device x of a key bar `width` device pixels wide; 0 outside.
int FunctionKeyAt(int64_t x, int64_t width);
