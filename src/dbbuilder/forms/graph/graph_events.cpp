// The relationship graph's mouse and status; see graph_events.h.
#include "dbbuilder/forms/graph/graph_events.h"

#include <cmath>

#include "dbbuilder/forms/graph/graph_history.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/forms/graph/graph_routes.h"

namespace Dbb {

namespace {

// Device pixels to layout units. Rounding is always downwards, also left of or above the canvas:
// -1 at scale 2 gives -1, where a plain cast would give 0. A scale that is not positive counts as
// 1.
int64_t ToLayout(const DbbRelationshipGraph* g, int64_t device) {
  const double scale = g->display_scale > 0 ? g->display_scale : 1.0;
  return int64_t(std::floor(double(device) / scale));
}

void SetCursor(DbbRelationshipGraph* g, GraphCursor cursor) {
  if (g->calls.set_cursor) g->calls.set_cursor(g, cursor);
}

// Remembers the mouse and the pan as they are now; each later move sets the pan from these two,
// not from the last move. byLeft records which button may end the pan.
void StartPan(DbbRelationshipGraph* g, int64_t mx, int64_t my, bool byLeft) {
  g->panning = 1;
  g->pan_by_left = byLeft ? 1 : 0;
  g->pan_mouse_x = mx;
  g->pan_mouse_y = my;
  g->pan_start_x = g->pan_x;
  g->pan_start_y = g->pan_y;
  SetCursor(g, GraphCursor::kHand);
}

void StopPan(DbbRelationshipGraph* g) {
  g->panning = 0;
  g->pan_by_left = 0;
  SetCursor(g, GraphCursor::kArrow);
}

void ClearSelection(DbbRelationshipGraph* g) {
  g->selected_table.clear();
  g->selected_rel_id.clear();
  for (GraphTableBox& box : g->boxes) box.selected = 0;
  for (GraphRelationship& r : g->relationships) r.selected = 0;
}

void LeftDown(DbbRelationshipGraph* g, int64_t wx, int64_t wy) {
  int onHeader = 0;
  const std::u16string table = HitTestTableBox(g, wx, wy, &onHeader);
  // Boxes take precedence: a line is looked for only where no box was hit.
  const std::u16string rel = table.empty() ? HitTestRelationship(g, wx, wy) : u"";
  ClearSelection(g);
  if (GraphTableBox* box = FindGraphBox(g, table)) {
    g->selected_table = table;
    box->selected = 1;
    // DragTo measures from this origin, so it has to be set before the first move.
    box->origin_x = box->x;
    box->origin_y = box->y;
    // A press on the body of a box only selects it; the header alone starts a drag.
    if (onHeader) {
      g->dragging = 1;
      g->drag_x = wx;
      g->drag_y = wy;
      // The positions before the move are kept for the history step that EndDrag records.
      CaptureBoxPositions(g, g->drag_before);
    }
  } else if (!rel.empty()) {
    g->selected_rel_id = rel;
    for (GraphRelationship& r : g->relationships) r.selected = r.rel_id == rel;
  }
  UpdateGraphStatus(g);
  GraphRedraw(g);
}

void DragTo(DbbRelationshipGraph* g, int64_t wx, int64_t wy) {
  GraphTableBox* box = FindGraphBox(g, g->selected_table);
  if (!box) return;
  // Measured from the start of the drag, not from the last position: origin 100, grabbed at 110,
  // mouse at 127 gives 117 before snapping. Adding to the snapped position instead would lose
  // moves smaller than the grid.
  int64_t x = box->origin_x + (wx - g->drag_x), y = box->origin_y + (wy - g->drag_y);
  if (g->snap_enabled && g->grid >= 1) {
    x = SnapGraphCoordinate(x, g->grid);
    y = SnapGraphCoordinate(y, g->grid);
  }
  box->x = x;
  box->y = y;
  // The routes follow the boxes, so they are computed after the new position is set and before the
  // redraw.
  ComputeRelationshipRoutes(g);
  GraphRedraw(g);
}

void EndDrag(DbbRelationshipGraph* g) {
  g->dragging = 0;
  std::vector<GraphBoxPosition> after;
  CaptureBoxPositions(g, after);
  // The step needs the positions of both ends of the drag, so drag_before may be emptied only
  // after this call.
  RecordBoxMoveStep(g, u"Move Table Box", g->drag_before, after);
  g->drag_before.clear();
  StoreGraphLayoutOrSay(g);
  ComputeRelationshipRoutes(g);
  GraphRedraw(g);
}

}  // namespace

int HandleGraphCanvasEvent(DbbRelationshipGraph* g, const GraphCanvasEvent& e) {
  if (!g) return 0;
  const int64_t mx = ToLayout(g, e.x), my = ToLayout(g, e.y);
  // Coordinates in the graph are layout units less the pan: device x 300 at scale 1.5 with pan 50
  // gives mx 200 and wx 150. Pans work with mx and my, because wx and wy shift as the pan itself
  // changes.
  const int64_t wx = mx - g->pan_x, wy = my - g->pan_y;
  switch (e.type) {
    case kGraphMiddleDown:
    case kGraphRightDown:
      // During a box drag these buttons start no pan, but the event still counts as handled.
      if (!g->dragging) StartPan(g, mx, my, false);
      return 1;
    case kGraphMiddleUp:
    case kGraphRightUp:
      // Only a pan begun with the middle or right button ends here; one begun with Space and the
      // left button waits for the left release.
      if (g->panning && !g->pan_by_left) StopPan(g);
      return 1;
    case kGraphMouseMove:
      if (g->panning) {
        g->pan_x = g->pan_start_x + (mx - g->pan_mouse_x);
        g->pan_y = g->pan_start_y + (my - g->pan_mouse_y);
        GraphRedraw(g);
      } else if (g->dragging) {
        DragTo(g, wx, wy);
      }
      return 1;
    case kGraphLeftDown:
      // A left press during a pan is swallowed, so it changes no selection and starts no drag.
      if (g->panning) return 1;
      if (e.space) {
        StartPan(g, mx, my, true);
        return 1;
      }
      LeftDown(g, wx, wy);
      return 1;
    case kGraphLeftUp:
      // With a middle or right pan running, the left release does not stop it.
      if (g->panning && g->pan_by_left)
        StopPan(g);
      else if (g->dragging)
        EndDrag(g);
      return 1;
    // Each notch moves the pan by 30 layout units, sideways with Shift: two notches add 60.
    case kGraphWheel:
      (e.shift ? g->pan_x : g->pan_y) += e.wheel_notches * 30;
      GraphRedraw(g);
      return 1;
    default: return 0;
  }
}

std::u16string GraphStatusText(const DbbRelationshipGraph* g, bool* deleteEnabled) {
  // Set first, so that every early return below leaves the caller a defined value.
  if (deleteEnabled) *deleteEnabled = false;
  if (!g) return kGraphReadyStatus;
  if (!g->selected_rel_id.empty()) {
    if (deleteEnabled) *deleteEnabled = true;
    const GraphRelationship* r = FindGraphRelationship(g, g->selected_rel_id);
    if (!r) return kGraphReadyStatus;
    return u"Selected Relationship: " + r->from_table + u"." + r->from_column + u" -> " + r->to_table + u"." +
           r->to_column + u" (" + r->cardinality + u", ON DELETE " + r->on_delete + u")";
  }
  if (!g->selected_table.empty()) return u"Selected Table: " + g->selected_table;
  return kGraphReadyStatus;
}

void UpdateGraphStatus(DbbRelationshipGraph* g) {
  if (!g) return;
  bool enabled = false;
  g->status = GraphStatusText(g, &enabled);
  // The text is stored in the record before the call, and either call may be absent.
  if (g->calls.set_status) g->calls.set_status(g, g->status);
  if (g->calls.set_delete_enabled) g->calls.set_delete_enabled(g, enabled);
}

}  // namespace Dbb
