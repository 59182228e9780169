// Snapping in the layout designer: a dragged rectangle or edge is pulled onto the nearest edge or
// centre line of another widget, or onto the grid, within 6 layout units. Pure functions of the
// designer record and their arguments; all values are layout units.
//
// The other widgets are the unselected ones (in a list layout, of the active band). At equal
// distance a widget edge (kind 3) beats a centre line (2), which beats the grid (1); between
// candidates of one kind and distance the first found stays.
#pragma once

#include <cstdint>

namespace Dbb {

struct DbbLayoutDesigner;

// The correction to add to the dragged value, the line snapped to (-1 for none) and its kind.
struct DesignerSnap {
  int64_t delta = 0;
  int64_t guide = -1;
  int64_t kind = 0;  // 0 nothing, 1 grid line, 2 centre line of another widget, 3 edge of another widget
};

// Each gives 1 when it snapped; otherwise 0 with *out at its start values.
int64_t SnapMoveX(const DbbLayoutDesigner* designer, int64_t left, int64_t width, DesignerSnap* out);
int64_t SnapMoveY(const DbbLayoutDesigner* designer, int64_t top, int64_t height, DesignerSnap* out);
int64_t SnapEdgeX(const DbbLayoutDesigner* designer, int64_t edge, DesignerSnap* out);
int64_t SnapEdgeY(const DbbLayoutDesigner* designer, int64_t edge, DesignerSnap* out);

// The nearest multiple of spacing (halves away from zero, the quotient in single precision);
// the value itself when spacing is 0 or less.
int64_t SnapToGrid(int64_t value, int64_t spacing);

}  // namespace Dbb
