// Where the relationship graph's lines run and what a point hits: the routes between boxes, the
// topmost box under a point, the nearest line within reach, and grid snapping. Pure geometry over
// the record, in layout units.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

// A click reaches a line closer than this.
inline constexpr double kGraphLineReach = 7.0;

// Every line's route: out of the child box, across at mid_x, into the parent box.
void ComputeRelationshipRoutes(DbbRelationshipGraph* g);
// The anchor height of a column on a box: its row's middle when the row is shown, else the box's.
int64_t GraphColumnAnchorY(const GraphTableBox& box, const std::u16string& column);

// The topmost box whose rectangle (edges included) holds the point; *onHeader (optional) says
// whether the point is on its header strip. "" for none.
std::u16string HitTestTableBox(const DbbRelationshipGraph* g, int64_t x, int64_t y, int* onHeader);
// The nearest routed line closer than kGraphLineReach, by its rel_id; "" for none.
std::u16string HitTestRelationship(const DbbRelationshipGraph* g, int64_t x, int64_t y);

// Distance from (px, py) to the segment; a segment shorter than 0.01 counts as its first end.
double PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2);
// The nearest multiple of grid (halves away from zero); the value itself for a grid below 1.
int64_t SnapGraphCoordinate(int64_t value, int64_t grid);

}  // namespace Dbb
