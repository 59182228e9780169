// The relationship graph's geometry; see graph_routes.h.
#include "dbbuilder/forms/graph/graph_routes.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/text/ascii_text.h"

namespace Dbb {

namespace {

// The boxes by name (the first of a name wins): one pass, then a lookup per line end instead of a
// scan of every box.
class BoxesByName {
 public:
  explicit BoxesByName(const DbbRelationshipGraph* g) {
    byName_.reserve(g->boxes.size());
    for (const GraphTableBox& box : g->boxes) byName_.try_emplace(box.name, &box);
  }
  const GraphTableBox* Find(const std::u16string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::u16string_view, const GraphTableBox*> byName_;
};

double RouteDistance(const GraphRelationship& r, double x, double y) {
  const double a = PointSegmentDistance(x, y, double(r.x1), double(r.y1), double(r.mid_x), double(r.y1));
  const double b = PointSegmentDistance(x, y, double(r.mid_x), double(r.y1), double(r.mid_x), double(r.y2));
  const double c = PointSegmentDistance(x, y, double(r.mid_x), double(r.y2), double(r.x2), double(r.y2));
  return std::fmin(a, std::fmin(b, c));
}

// Whether a segment (horizontal or vertical) comes within kGraphBoxClearance of a box.
bool SegmentMeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const GraphTableBox& box) {
  const int64_t left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  return right >= box.x - kGraphBoxClearance && left <= box.x + box.width + kGraphBoxClearance &&
         bottom >= box.y - kGraphBoxClearance && top <= box.y + box.height + kGraphBoxClearance;
}

// Whether the route with its vertical segment at midX passes a box other than its own two.
bool RouteMeetsOtherBox(const DbbRelationshipGraph* g, const GraphRelationship& r, int64_t midX,
                        const GraphTableBox* a, const GraphTableBox* b) {
  for (const GraphTableBox& box : g->boxes) {
    if (&box == a || &box == b) continue;
    if (SegmentMeetsBox(r.x1, r.y1, midX, r.y1, box) || SegmentMeetsBox(midX, r.y1, midX, r.y2, box) ||
        SegmentMeetsBox(midX, r.y2, r.x2, r.y2, box))
      return true;
  }
  return false;
}

// The vertical segment at the first place, from the preferred one outwards in steps of the
// parallel gap, where the route passes no other box; the preferred one when none is free. A
// line between two boxes keeps its vertical segment between them (its ends point the same way);
// a loop on the right goes further right only.
int64_t FreeMidX(const DbbRelationshipGraph* g, const GraphRelationship& r, int64_t preferred, bool loop,
                 const GraphTableBox* a, const GraphTableBox* b) {
  const int64_t low = loop ? preferred : std::min(r.x1, r.x2) + kGraphBoxClearance;
  const int64_t high = loop ? preferred + 40 * kGraphParallelGap : std::max(r.x1, r.x2) - kGraphBoxClearance;
  for (int64_t step = 0; step <= 40; ++step) {
    for (const int64_t side : {int64_t(1), int64_t(-1)}) {
      const int64_t x = preferred + side * step * (kGraphParallelGap / 2);
      if (x < low || x > high) continue;
      if (!RouteMeetsOtherBox(g, r, x, a, b)) return x;
      if (step == 0) break;
    }
  }
  return preferred;
}

}  // namespace

int64_t GraphColumnAnchorY(const GraphTableBox& box, const std::u16string& column) {
  const int64_t shown = box.visible_rows < int64_t(box.columns.size()) ? box.visible_rows : int64_t(box.columns.size());
  for (int64_t row = 0; row < shown; ++row)
    if (AsciiEqualIgnoreCase(box.columns[size_t(row)].name, column))
      return box.y + box.header_height + row * box.row_height + box.row_height / 2;
  return box.y + box.height / 2;
}

void ComputeRelationshipRoutes(DbbRelationshipGraph* g) {
  if (!g) return;
  const BoxesByName boxes(g);
  // Keys between the same two tables so far: each further one runs its vertical segment (and its
  // label) beside the others instead of over them.
  std::unordered_map<std::u16string, int64_t> between;
  for (GraphRelationship& r : g->relationships) {
    const GraphTableBox* a = boxes.Find(r.from_table);
    const GraphTableBox* b = boxes.Find(r.to_table);
    if (!a || !b) {
      r.x1 = r.y1 = r.mid_x = r.x2 = r.y2 = -1;
      continue;
    }
    r.y1 = GraphColumnAnchorY(*a, r.from_column);
    r.y2 = GraphColumnAnchorY(*b, r.to_column);
    const int64_t aRight = a->x + a->width, bRight = b->x + b->width;
    if (b->x < aRight && a->x < bRight) {  // overlapping horizontally: a loop on the right
      r.x1 = aRight;
      r.x2 = bRight;
      r.mid_x = (r.x1 > r.x2 ? r.x1 : r.x2) + 30;
    } else if (bRight <= a->x) {  // the parent wholly left
      r.x1 = a->x;
      r.x2 = bRight;
      r.mid_x = (r.x1 + r.x2) / 2;
    } else {
      r.x1 = aRight;
      r.x2 = b->x;
      r.mid_x = (r.x1 + r.x2) / 2;
    }
    const std::u16string pair = r.from_table < r.to_table ? r.from_table + u'\n' + r.to_table
                                                          : r.to_table + u'\n' + r.from_table;
    const int64_t n = between[pair]++;
    const bool loop = b->x < aRight && a->x < bRight;
    if (n > 0) {
      // A loop moves further right; a line between the boxes alternates right and left of the middle.
      r.mid_x += loop ? n * kGraphParallelGap : ((n + 1) / 2) * kGraphParallelGap * (n % 2 ? 1 : -1);
    }
    r.mid_x = FreeMidX(g, r, r.mid_x, loop, a, b);
  }
}

std::u16string HitTestTableBox(const DbbRelationshipGraph* g, int64_t x, int64_t y, int* onHeader) {
  if (onHeader) *onHeader = 0;
  if (!g) return u"";
  for (size_t i = g->boxes.size(); i-- > 0;) {
    const GraphTableBox& box = g->boxes[i];
    if (x < box.x || x > box.x + box.width || y < box.y || y > box.y + box.height) continue;
    if (onHeader) *onHeader = y <= box.y + box.header_height ? 1 : 0;
    return box.name;
  }
  return u"";
}

std::u16string HitTestRelationship(const DbbRelationshipGraph* g, int64_t x, int64_t y) {
  if (!g) return u"";
  const GraphRelationship* nearest = nullptr;
  double best = kGraphLineReach;
  for (const GraphRelationship& r : g->relationships) {
    if (r.x1 < 0) continue;
    const double d = RouteDistance(r, double(x), double(y));
    if (d < best) {
      best = d;
      nearest = &r;
    }
  }
  return nearest ? nearest->rel_id : u"";
}

double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double lengthSquared = dx * dx + dy * dy;
  double cx = x1, cy = y1;
  if (lengthSquared >= 0.0001) {
    double t = ((px - x1) * dx + (py - y1) * dy) / lengthSquared;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    cx = x1 + t * dx;
    cy = y1 + t * dy;
  }
  return std::hypot(px - cx, py - cy);
}

int64_t SnapGraphCoordinate(int64_t value, int64_t grid) {
  if (grid < 1) return value;
  return int64_t(std::llround(double(value) / double(grid))) * grid;
}

}  // namespace Dbb
