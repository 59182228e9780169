// Snapping and alignment guides; see designer_snap.h.
#include "dbbuilder/forms/designer/designer_snap.h"

#include <cmath>

#include "dbbuilder/forms/designer/designer_model.h"

namespace Dbb {

namespace {

// Finds the smallest shift that brings a dragged rectangle or edge onto a nearby line. Lines of
// other widgets and then grid lines are offered to one search, which keeps the best and reports
// its shift, position and kind. Both axes share the same routines through a vertical flag. The
// designer is only read, so the caller applies the shift and shows the guide.
constexpr int64_t kSnapDistance = 6;

// The best candidate so far; a candidate wins when it is nearer, or as near and of a higher kind.
struct SnapSearch {
  // One past the limit, so the first candidate at a distance of exactly 6 is still nearer and
  // wins.
  int64_t best_distance = kSnapDistance + 1;
  int64_t best_kind = 0;
  DesignerSnap best;

  void Offer(int64_t target, int64_t value, int64_t kind) {
    const int64_t d = target > value ? target - value : value - target;
    if (d > kSnapDistance) return;
    // Distance decides before kind. For the value 100, an edge at 96 beats a grid line at 104,
    // both being 4 away, but an edge at 95 loses to that grid line.
    if (d < best_distance || (d == best_distance && best_kind < kind)) {
      best_distance = d;
      best_kind = kind;
      best = DesignerSnap{target - value, target, kind};
    }
  }
  int64_t Finish(DesignerSnap* out) const {
    if (best_kind <= 0) return 0;
    *out = best;
    return 1;
  }
};

// One other widget's three lines on an axis.
struct AxisLines {
  int64_t low, high, middle;
};

// Selected widgets are left out because the dragged widget would otherwise find its own lines at
// distance 0.
bool IsSnapTarget(const DbbLayoutDesigner& designer, const DbbDesignerWidget& w) {
  return !w.selected && DesignerWidgetInActiveBand(designer, w);
}

AxisLines LinesOf(const DbbDesignerWidget& w, bool vertical) {
  if (vertical) return {w.y, w.y + w.height, w.y + w.height / 2};
  return {w.x, w.x + w.width, w.x + w.width / 2};
}

// A moving rectangle from low to low + size: its low, high and middle lines against the others'.
int64_t SnapMove(const DbbLayoutDesigner* designer, int64_t low, int64_t size, bool vertical, DesignerSnap* out) {
  *out = DesignerSnap{};
  if (!designer || !designer->snap_enabled) return 0;
  // All three lines belong to one rectangle, so a shift found for any of them moves the whole and
  // keeps its size.
  const int64_t high = low + size;
  const int64_t middle = low + size / 2;
  SnapSearch search;
  for (const DbbDesignerWidget& w : designer->widgets) {
    if (!IsSnapTarget(*designer, w)) continue;
    const AxisLines o = LinesOf(w, vertical);
    search.Offer(o.low, low, 3);
    search.Offer(o.high, low, 3);
    search.Offer(o.low, high, 3);
    search.Offer(o.high, high, 3);
    // Middles are compared only with middles; an edge of the moving rectangle does not snap to a
    // centre line, unlike in SnapEdge.
    search.Offer(o.middle, middle, 2);
  }
  if (designer->grid_spacing > 0) {
    search.Offer(SnapToGrid(low, designer->grid_spacing), low, 1);
    search.Offer(SnapToGrid(high, designer->grid_spacing), high, 1);
    search.Offer(SnapToGrid(middle, designer->grid_spacing), middle, 1);
  }
  return search.Finish(out);
}

int64_t SnapEdge(const DbbLayoutDesigner* designer, int64_t edge, bool vertical, DesignerSnap* out) {
  *out = DesignerSnap{};
  if (!designer || !designer->snap_enabled) return 0;
  SnapSearch search;
  for (const DbbDesignerWidget& w : designer->widgets) {
    if (!IsSnapTarget(*designer, w)) continue;
    const AxisLines o = LinesOf(w, vertical);
    search.Offer(o.low, edge, 3);
    search.Offer(o.high, edge, 3);
    search.Offer(o.middle, edge, 2);
  }
  if (designer->grid_spacing > 0) search.Offer(SnapToGrid(edge, designer->grid_spacing), edge, 1);
  return search.Finish(out);
}

}  // namespace

int64_t SnapMoveX(const DbbLayoutDesigner* designer, int64_t left, int64_t width, DesignerSnap* out) {
  return SnapMove(designer, left, width, false, out);
}

int64_t SnapMoveY(const DbbLayoutDesigner* designer, int64_t top, int64_t height, DesignerSnap* out) {
  return SnapMove(designer, top, height, true, out);
}

int64_t SnapEdgeX(const DbbLayoutDesigner* designer, int64_t edge, DesignerSnap* out) {
  return SnapEdge(designer, edge, false, out);
}

int64_t SnapEdgeY(const DbbLayoutDesigner* designer, int64_t edge, DesignerSnap* out) {
  return SnapEdge(designer, edge, true, out);
}

int64_t SnapToGrid(int64_t value, int64_t spacing) {
  if (spacing <= 0) return value;
  const float q = static_cast<float>(static_cast<double>(value) / static_cast<double>(spacing));
  // The two branches mirror each other around zero: with spacing 8, 12 gives 16 and -12 gives -16.
  const double rounded = q > 0 ? std::floor(double(q) + 0.5) : std::ceil(double(q) - 0.5);
  // Tested in double before the cast, so that neither the cast nor the integer product can
  // overflow.
  if (std::fabs(rounded) * double(spacing) > 9.0e15) return value;  // beyond any canvas: left alone
  return static_cast<int64_t>(rounded) * spacing;
}

}  // namespace Dbb
