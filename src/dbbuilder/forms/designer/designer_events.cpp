// The designer canvases' pointer and key handling; see designer_events.h.
#include "dbbuilder/forms/designer/designer_events.h"

#include <algorithm>
#include <vector>

#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/designer/designer_snap.h"
#include "dbbuilder/forms/layouts/layout_save.h"

namespace Dbb {

namespace {

// Drives selection, moving, resizing and marquee selection on the designer canvases.
// HandleDesignerCanvasEvent picks canvas and band through RouteEvent, then passes the event to a
// handler by type. A left press sets one of the flags resizing, moving or marquee and stores the
// starting point; mouse moves work from that start, not from the previous event; the release
// clears the flag and, for a move or resize, records the undo step and saves. Event positions,
// drag_mouse_x/y and the marquee corners are device pixels, while widget rectangles are layout
// units, so display_scale lies between them.
constexpr int64_t kHandleReach = 7;  // device pixels, not scaled
// The smallest size DragResize leaves along a dragged axis, in layout units.
constexpr int64_t kMinWidth = 20;
constexpr int64_t kMinHeight = 16;

// Runs at the start of each mouse move and release, so a guide stays only while the current
// event's snap sets it again.
void ResetGuides(DbbLayoutDesigner* d) {
  d->guide_x = d->guide_y = -1;
  d->guide_x_kind = d->guide_y_kind = 0;
}

DbbDesignerWidget* FirstSelected(DbbLayoutDesigner* d) {
  for (DbbDesignerWidget& w : d->widgets)
    if (w.selected) return &w;
  return nullptr;
}

bool InRect(int64_t px, int64_t py, int64_t x, int64_t y, int64_t w, int64_t h) {
  // Both far edges count as inside: x = 10 with w = 20 accepts 10 to 30. On an edge shared by two
  // widgets the order of the search in HitWidget decides.
  return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool HitsWidget(const DbbDesignerWidget& w, int64_t ux, int64_t uy) {
  // The label has a rectangle of its own, so a press on it grabs the widget even when it lies
  // apart from the field.
  return InRect(ux, uy, w.x, w.y, w.width, w.height) ||
         InRect(ux, uy, w.label_x, w.label_y, w.label_width, w.label_height);
}

// The topmost widget (last in the list) of the active band under the layout point, or null.
DbbDesignerWidget* HitWidget(DbbLayoutDesigner* d, int64_t ux, int64_t uy) {
  for (auto it = d->widgets.rbegin(); it != d->widgets.rend(); ++it)
    if (DesignerWidgetInActiveBand(*d, *it) && HitsWidget(*it, ux, uy)) return &*it;
  return nullptr;
}

// Picks the canvas and band of the event (list layouts: the canvas decides the band). Returns the
// canvas, or -1 when it does not exist.
int64_t RouteEvent(DbbLayoutDesigner* d, int64_t gadget) {
  // A layout that is not a list has a single canvas; the gadget is not looked at and active_band
  // is left alone.
  if (!DesignerIsList(*d)) return DesignerGadgetExists(d, d->canvas) ? d->canvas : -1;
  int64_t canvas = -1;
  // The gadget >= 0 test keeps a negative gadget number from matching a canvas field that is
  // negative as well.
  if (gadget >= 0 && gadget == d->header_canvas) {
    d->active_band = u"header";
    canvas = d->header_canvas;
  } else if (gadget >= 0 && gadget == d->footer_canvas) {
    d->active_band = u"footer";
    canvas = d->footer_canvas;
  } else if (gadget >= 0 && gadget == d->body_canvas) {
    d->active_band = u"body";
    canvas = d->body_canvas;
  } else {
    // An event from some other gadget stays with the band already active, and falls back to the
    // body when the header or footer canvas does not exist.
    canvas = d->active_band == u"header" ? d->header_canvas : d->active_band == u"footer" ? d->footer_canvas : -1;
    if (!DesignerGadgetExists(d, canvas)) {
      d->active_band = u"body";
      canvas = d->body_canvas;
    }
  }
  return DesignerGadgetExists(d, canvas) ? canvas : -1;
}

void AppendSnapshot(DbbLayoutDesigner* d, const DbbDesignerWidget& w) {
  // The hook is optional. Without it drag_snapshots stays empty, and FinishDrag then records no
  // undo step.
  if (!d->calls.take_widget_snapshot) return;
  DesignerWidgetSnapshot s;
  d->calls.take_widget_snapshot(w, &s);
  d->drag_snapshots.push_back(std::move(s));
}

// The end of a move or resize: one undo step from the snapshots of the button down to the
// widgets as they are now (ids no longer present skipped), then a save of a dirty model.
void FinishDrag(DbbLayoutDesigner* d, const char16_t* label) {
  if (d->drag_recorded && !d->drag_snapshots.empty()) {
    std::vector<DesignerWidgetSnapshot> after;
    for (const DesignerWidgetSnapshot& before : d->drag_snapshots) {
      const DbbDesignerWidget* w = FindDesignerWidget(d, before.id);
      // A widget that has gone leaves `after` shorter than drag_snapshots, so the two lists must
      // be matched by id, not by position.
      if (!w || !d->calls.take_widget_snapshot) continue;
      DesignerWidgetSnapshot s;
      d->calls.take_widget_snapshot(*w, &s);
      after.push_back(std::move(s));
    }
    if (d->calls.record_geometry_step) d->calls.record_geometry_step(d, label, d->drag_snapshots, after, d->primary_id);
    d->drag_snapshots.clear();
    d->drag_recorded = 0;
  }
  if (d->dirty) {
    // The scheduling hook has priority when it is set; otherwise the layout is written at once.
    if (d->calls.schedule_save) d->calls.schedule_save(d);
    else SaveLayout(d);
  }
  RedrawDesigner(d);
}

void OnKeyDown(DbbLayoutDesigner* d, const DesignerCanvasEvent& e) {
  if (e.key != kDesignerKeyEscape) return;
  ClearDesignerSelection(d);
  d->moving = d->resizing = d->marquee = 0;
  RedrawDesigner(d);
}

void StartResize(DbbLayoutDesigner* d, int64_t canvas, int64_t handle, int64_t px, int64_t py) {
  d->resizing = 1;
  d->resize_handle = handle;
  d->drag_mouse_x = px;
  d->drag_mouse_y = py;
  d->drag_snapshots.clear();
  if (DbbDesignerWidget* w = FirstSelected(d)) {
    // DragResize computes each new rectangle from these starting values, so rounding and snapping
    // do not add up over many mouse moves.
    w->drag_x = w->x;
    w->drag_y = w->y;
    w->drag_width = w->width;
    w->drag_height = w->height;
    w->drag_label_x = w->label_x;
    w->drag_label_y = w->label_y;
    AppendSnapshot(d, *w);
  }
  d->drag_recorded = 1;
  SetDesignerCursor(d, canvas, ResizeHandleCursor(handle));
  RedrawDesigner(d);
}

void ToggleHit(DbbLayoutDesigner* d, DbbDesignerWidget* hit) {
  // A group is switched as a whole, in the direction opposite to the state of the widget that was
  // hit.
  if (!hit->group_id.empty()) {
    const std::u16string group = hit->group_id;  // the loop below may touch *hit
    SetDesignerGroupSelected(d, group, hit->selected ? 0 : 1);
  } else if (hit->selected) {
    DeselectWidget(d, hit->id);
  } else {
    SelectWidget(d, hit->id, 1);
  }
  // Ctrl with a click only changes the selection; the mouse moves that follow must not drag
  // anything.
  d->moving = 0;
  RedrawDesigner(d);
}

void StartMove(DbbLayoutDesigner* d, DbbDesignerWidget* hit, int64_t px, int64_t py) {
  if (!hit->group_id.empty()) {
    // A hit on a widget that is already selected leaves the selection as it is, so that several
    // selected widgets can be dragged together by any one of them.
    if (!hit->selected) {
      const std::u16string group = hit->group_id;
      ClearDesignerSelection(d);
      SetDesignerGroupSelected(d, group, 1);
    }
  } else if (!hit->selected) {
    SelectWidget(d, hit->id, 0);
  }
  d->moving = 1;
  d->drag_mouse_x = px;
  d->drag_mouse_y = py;
  d->drag_snapshots.clear();
  for (DbbDesignerWidget& w : d->widgets) {
    if (!w.selected) continue;
    w.drag_x = w.x;
    w.drag_y = w.y;
    // The label's start is kept separately because DragMove shifts widget and label by the same
    // amount, whatever the distance between them.
    w.drag_label_x = w.label_x;
    w.drag_label_y = w.label_y;
    AppendSnapshot(d, w);
  }
  d->drag_recorded = 1;
  RedrawDesigner(d);
}

void OnLeftDown(DbbLayoutDesigner* d, int64_t canvas, const DesignerCanvasEvent& e) {
  const bool ctrl = (e.modifiers & kDesignerCtrl) != 0;
  // Handles are tested before widgets, because their reach extends past the widget's edge, where
  // another widget may lie. They also take priority over Ctrl.
  if (const int64_t handle = HitTestResizeHandle(d, e.x, e.y)) {
    StartResize(d, canvas, handle, e.x, e.y);
    return;
  }
  const int64_t ux = DesignerToLayout(e.x, d->display_scale), uy = DesignerToLayout(e.y, d->display_scale);
  if (DbbDesignerWidget* hit = HitWidget(d, ux, uy)) {
    if (ctrl)
      ToggleHit(d, hit);
    else
      StartMove(d, hit, e.x, e.y);
    return;
  }
  if (!ctrl) ClearDesignerSelection(d);
  d->marquee = 1;
  // Both corners start at the press point, giving an empty rectangle until the first mouse move.
  d->marquee_x0 = d->marquee_x1 = e.x;
  d->marquee_y0 = d->marquee_y1 = e.y;
  SetDesignerCursor(d, canvas, DesignerCursor::kCross);
  RedrawDesigner(d);
}

// Which edges a handle moves: left, top, right, bottom.
struct MovingEdges {
  bool left, top, right, bottom;
};

// Handles are numbered clockwise from the top left corner, as in the points table of
// HitTestResizeHandle and in ResizeHandleCursor; a change of numbering has to be made in all
// three.
MovingEdges EdgesOf(int64_t handle) {
  switch (handle) {
    case 1: return {true, true, false, false};
    case 2: return {false, true, false, false};
    case 3: return {false, true, true, false};
    case 4: return {false, false, true, false};
    case 5: return {false, false, true, true};
    case 6: return {false, false, false, true};
    case 7: return {true, false, false, true};
    case 8: return {true, false, false, false};
    default: return {false, false, false, false};
  }
}

// Snaps one moving edge, recording the guide of its axis.
void SnapOneEdge(DbbLayoutDesigner* d, bool vertical, int64_t* edge) {
  DesignerSnap s;
  // With no snap found, the edge and the guide stay untouched.
  if (!(vertical ? SnapEdgeX(d, *edge, &s) : SnapEdgeY(d, *edge, &s))) return;
  *edge += s.delta;
  if (vertical) {
    d->guide_x = s.guide;
    d->guide_x_kind = s.kind;
  } else {
    d->guide_y = s.guide;
    d->guide_y_kind = s.kind;
  }
}

void DragResize(DbbLayoutDesigner* d, int64_t dx, int64_t dy, bool snap) {
  DbbDesignerWidget* w = FirstSelected(d);
  if (!w) return;
  const MovingEdges m = EdgesOf(d->resize_handle);
  // Working with four edges instead of position and size keeps the side opposite the handle fixed
  // while the other one moves.
  int64_t left = w->drag_x, top = w->drag_y;
  int64_t right = w->drag_x + w->drag_width, bottom = w->drag_y + w->drag_height;
  if (m.left) left += dx;
  if (m.right) right += dx;
  if (m.top) top += dy;
  if (m.bottom) bottom += dy;
  if (snap) {
    if (m.left) SnapOneEdge(d, true, &left);
    if (m.right) SnapOneEdge(d, true, &right);
    if (m.top) SnapOneEdge(d, false, &top);
    if (m.bottom) SnapOneEdge(d, false, &bottom);
  }
  // Done after snapping, so the minimum wins over a guide. With x = 100, width 80 and the left
  // edge dragged by 70, left is 170 and right 180; left goes back to 160 for a width of 20. If
  // neither side edge moves, a narrower widget keeps its width.
  if (right - left < kMinWidth) {
    if (m.left) left = right - kMinWidth;
    if (m.right) right = left + kMinWidth;
  }
  if (bottom - top < kMinHeight) {
    if (m.top) top = bottom - kMinHeight;
    if (m.bottom) bottom = top + kMinHeight;
  }
  // Position is written only when the left or top edge moves; dragging the right or bottom edge
  // changes the size alone. The label is not moved by a resize.
  if (m.left) w->x = left;
  if (m.top) w->y = top;
  if (m.left || m.right) w->width = right - left;
  if (m.top || m.bottom) w->height = bottom - top;
  d->dirty = 1;
  RedrawDesigner(d);
}

void DragMove(DbbLayoutDesigner* d, int64_t canvas, int64_t dx, int64_t dy, bool snap) {
  if (snap) {
    // Only one widget is snapped, the primary one or else the first selected, and its correction
    // goes into the shared dx and dy. Snapping each widget on its own would change the distances
    // between them.
    DbbDesignerWidget* ref = d->primary_id.empty() ? nullptr : FindDesignerWidget(d, d->primary_id);
    if (!ref) ref = FirstSelected(d);
    if (ref) {
      DesignerSnap s;
      if (SnapMoveX(d, ref->drag_x + dx, ref->width, &s)) {
        dx += s.delta;
        d->guide_x = s.guide;
        d->guide_x_kind = s.kind;
      }
      if (SnapMoveY(d, ref->drag_y + dy, ref->height, &s)) {
        dy += s.delta;
        d->guide_y = s.guide;
        d->guide_y_kind = s.kind;
      }
    }
  }
  int64_t minX = 1000000, minY = 1000000;
  for (const DbbDesignerWidget& w : d->widgets) {
    if (!w.selected) continue;
    // Labels count as well, since a label may lie further left or higher than its widget.
    minX = std::min({minX, w.drag_x, w.drag_label_x});
    minY = std::min({minY, w.drag_y, w.drag_label_y});
  }
  // Stops the whole selection at the layout's edge instead of single widgets: with minX = 12 and
  // dx = -30, dx becomes -12 and the leftmost part lands on 0. It comes after snapping, so a snap
  // cannot push anything below zero.
  if (minX + dx < 0) dx = -minX;
  if (minY + dy < 0) dy = -minY;
  for (DbbDesignerWidget& w : d->widgets) {
    if (!w.selected) continue;
    w.x = w.drag_x + dx;
    w.y = w.drag_y + dy;
    w.label_x = w.drag_label_x + dx;
    w.label_y = w.drag_label_y + dy;
  }
  d->dirty = 1;
  SetDesignerCursor(d, canvas, DesignerCursor::kMove);
  RedrawDesigner(d);
}

void DragMarquee(DbbLayoutDesigner* d, int64_t canvas, int64_t px, int64_t py) {
  d->marquee_x1 = px;
  d->marquee_y1 = py;
  const double s = d->display_scale;
  const int64_t ax = DesignerToLayout(d->marquee_x0, s), bx = DesignerToLayout(d->marquee_x1, s);
  const int64_t ay = DesignerToLayout(d->marquee_y0, s), by = DesignerToLayout(d->marquee_y1, s);
  // The pointer may be dragged in any direction from the press point, so the corners are put in
  // order first.
  const int64_t left = std::min(ax, bx), right = std::max(ax, bx);
  const int64_t top = std::min(ay, by), bottom = std::max(ay, by);
  d->primary_id.clear();
  for (DbbDesignerWidget& w : d->widgets) {
    // Widgets of other bands are skipped and keep their selected flag, which is why the count
    // further down goes over the whole list.
    if (!DesignerWidgetInActiveBand(*d, w)) continue;
    const int64_t boxLeft = std::min(w.x, w.label_x), boxRight = std::max(w.x + w.width, w.label_x + w.label_width);
    const int64_t boxTop = std::min(w.y, w.label_y), boxBottom = std::max(w.y + w.height, w.label_y + w.label_height);
    // Touching is enough: a box from 10 to 50 is caught by a marquee from 50 to 90. The box spans
    // widget and label together, including any gap between them.
    w.selected = boxLeft <= right && boxRight >= left && boxTop <= bottom && boxBottom >= top ? 1 : 0;
    // The last match stays, so the primary widget is the topmost one caught.
    if (w.selected) d->primary_id = w.id;
  }
  d->selection_count = 0;
  for (const DbbDesignerWidget& w : d->widgets) d->selection_count += w.selected ? 1 : 0;
  SetDesignerCursor(d, canvas, DesignerCursor::kCross);
  RedrawDesigner(d);
}

void Hover(DbbLayoutDesigner* d, int64_t canvas, const DesignerCanvasEvent& e) {
  // The same order of tests as in OnLeftDown, so the cursor shows what a press at this point would
  // start.
  d->hover_handle = HitTestResizeHandle(d, e.x, e.y);
  if (d->hover_handle) {
    SetDesignerCursor(d, canvas, ResizeHandleCursor(d->hover_handle));
    return;
  }
  const int64_t ux = DesignerToLayout(e.x, d->display_scale), uy = DesignerToLayout(e.y, d->display_scale);
  SetDesignerCursor(d, canvas, HitWidget(d, ux, uy) ? DesignerCursor::kMove : DesignerCursor::kArrow);
}

void OnMouseMove(DbbLayoutDesigner* d, int64_t canvas, const DesignerCanvasEvent& e) {
  ResetGuides(d);
  // Holding Alt suspends snapping for as long as it is down; it is read anew with every mouse
  // move.
  const bool snap = d->snap_enabled && (e.modifiers & kDesignerAlt) == 0;
  const int64_t dx = DesignerToLayout(e.x - d->drag_mouse_x, d->display_scale);
  const int64_t dy = DesignerToLayout(e.y - d->drag_mouse_y, d->display_scale);
  // DragResize works on the first selected widget, so this branch requires that exactly one is
  // selected.
  if (d->resizing && d->selection_count == 1)
    DragResize(d, dx, dy, snap);
  else if (d->moving)
    DragMove(d, canvas, dx, dy, snap);
  else if (d->marquee)
    DragMarquee(d, canvas, e.x, e.y);
  else
    Hover(d, canvas, e);
}

void OnLeftUp(DbbLayoutDesigner* d, int64_t canvas) {
  ResetGuides(d);
  if (d->resizing) {
    // The flag decides the undo label and is cleared before FinishDrag, so the redraw at its end
    // already sees the drag as over.
    d->resizing = 0;
    d->resize_handle = 0;
    FinishDrag(d, u"Resize");
  } else if (d->moving) {
    d->moving = 0;
    FinishDrag(d, u"Move");
  } else if (d->marquee) {
    d->marquee = 0;
    // With several widgets caught, the primary id set by DragMarquee stands. After a Ctrl press
    // without any movement DragMarquee has not run, so this works on the earlier selection.
    if (d->selection_count == 1) {
      if (DbbDesignerWidget* w = FirstSelected(d)) d->primary_id = w->id;
    } else if (d->selection_count == 0) {
      d->primary_id.clear();
    }
    SetDesignerCursor(d, canvas, DesignerCursor::kArrow);
    RedrawDesigner(d);
  }
}

}  // namespace

int64_t HandleDesignerCanvasEvent(DbbLayoutDesigner* designer, const DesignerCanvasEvent& event) {
  if (!designer) return 0;
  // Runs ahead of the switch on type, so in a list layout even a mouse move or key event can
  // change the active band. The function returns 0 on every path, so the result tells the caller
  // nothing.
  const int64_t canvas = RouteEvent(designer, event.gadget);
  if (canvas < 0) return 0;
  switch (event.type) {
    case kDesignerKeyDown: OnKeyDown(designer, event); break;
    case kDesignerLeftDown: OnLeftDown(designer, canvas, event); break;
    case kDesignerMouseMove: OnMouseMove(designer, canvas, event); break;
    case kDesignerLeftUp: OnLeftUp(designer, canvas); break;
    default: break;
  }
  return 0;
}

int64_t HitTestResizeHandle(const DbbLayoutDesigner* designer, int64_t x, int64_t y) {
  if (!designer || designer->selection_count != 1) return 0;
  const DbbDesignerWidget* w = nullptr;
  for (const DbbDesignerWidget& c : designer->widgets)
    if (c.selected) {
      w = &c;
      break;
    }
  if (!w || !DesignerWidgetInActiveBand(*designer, *w)) return 0;
  const double s = designer->display_scale;
  // The rectangle is converted to device pixels, not the pointer to layout units, so that the
  // handles' reach is the same at any display scale.
  const int64_t sx = DesignerToDevice(w->x, s), sy = DesignerToDevice(w->y, s);
  const int64_t sw = DesignerToDevice(w->width, s), sh = DesignerToDevice(w->height, s);
  const int64_t points[8][2] = {{sx, sy},           {sx + sw / 2, sy},      {sx + sw, sy},      {sx + sw, sy + sh / 2},
                                {sx + sw, sy + sh}, {sx + sw / 2, sy + sh}, {sx, sy + sh},      {sx, sy + sh / 2}};
  for (int64_t i = 0; i < 8; ++i) {
    const int64_t ddx = x - points[i][0], ddy = y - points[i][1];
    // Each handle is a square of 15 pixels: one at 140 accepts 133 to 147. Where squares overlap
    // on a small widget the lower number wins, so a corner goes before the edge that follows it.
    if (ddx >= -kHandleReach && ddx <= kHandleReach && ddy >= -kHandleReach && ddy <= kHandleReach) return i + 1;
  }
  return 0;
}

// Opposite handles share a cursor, since both resize along the same line; 0, meaning no handle,
// gives the arrow.
DesignerCursor ResizeHandleCursor(int64_t handle) {
  switch (handle) {
    case 1:
    case 5: return DesignerCursor::kDiagonalDown;
    case 3:
    case 7: return DesignerCursor::kDiagonalUp;
    case 2:
    case 6: return DesignerCursor::kVertical;
    case 4:
    case 8: return DesignerCursor::kHorizontal;
    default: return DesignerCursor::kArrow;
  }
}

}  // namespace Dbb
