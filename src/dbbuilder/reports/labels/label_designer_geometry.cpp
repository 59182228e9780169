// The Label Designer canvas without its drawing: points to pixels, centring, zoom, the handles
// and the mouse drags; see label_designer_context.h.
#include <algorithm>
#include <cmath>

#include "dbbuilder/reports/labels/label_designer_context.h"

namespace Dbb {

namespace {

// Converts between label points and canvas pixels, keeps the cell centred and zoomed, and turns
// pointer events into widget moves and resizes. A length in points is multiplied by the zoom and
// then by the display scale; a position also gets the cell origin, which has to be recomputed
// after a change of zoom, canvas or cell size. A press records the starting point and box in the
// context, pointer moves apply the distance from that start through the model's edit calls, and
// the release clears the drag. Whole yields 0 for non-finite or huge values, which an int may not
// hold.
int Whole(double v) { return std::isfinite(v) && std::fabs(v) < 1e8 ? int(std::lround(v)) : 0; }

int Scaled(const LabelDesignerContext* c, double units) { return Whole(units * (c->scale > 0 ? c->scale : 1.0)); }

double Unscaled(const LabelDesignerContext* c, int pixels) { return pixels / (c->scale > 0 ? c->scale : 1.0); }

// Undoes scale and zoom only: at scale 2 and zoom 1.5, 30 pixels are 30 / 2 / 1.5 = 10 points. The
// cell origin is not subtracted, so the result is a distance, not a position in the cell.
double PxToPt(const LabelDesignerContext* c, int pixels) {
  if (!c || c->zoom <= 0.0001) return 0;
  return Unscaled(c, pixels) / c->zoom;
}

// Handles run clockwise from 1 at the top left to 8 at the left middle; entry 0 of the tables only
// pads the index. The index is not checked here, so callers keep it in range.
void HandlePoint(int64_t handle, int x, int y, int w, int h, int* px, int* py) {
  static const int kX[] = {0, 0, 1, 2, 2, 2, 1, 0, 0};  // halves of the width: 0, w/2, w
  static const int kY[] = {0, 0, 0, 0, 1, 2, 2, 2, 1};
  *px = x + (kX[handle] == 0 ? 0 : kX[handle] == 1 ? w / 2 : w);
  *py = y + (kY[handle] == 0 ? 0 : kY[handle] == 1 ? h / 2 : h);
}

}  // namespace

int DBB_LabelDesigner_PtToPxW(const LabelDesignerContext* c, double width) {
  // Rounds after the zoom and again after the scale, so 10.3 points at zoom 1 and scale 2 give 20
  // pixels, not 21.
  return c ? Scaled(c, double(Whole(width * c->zoom))) : 0;
}
int DBB_LabelDesigner_PtToPxH(const LabelDesignerContext* c, double height) {
  return DBB_LabelDesigner_PtToPxW(c, height);
}
int DBB_LabelDesigner_PtToPxX(const LabelDesignerContext* c, double x) {
  return c ? DBB_LabelDesigner_PtToPxW(c, x) + c->cell_origin_x : 0;
}
int DBB_LabelDesigner_PtToPxY(const LabelDesignerContext* c, double y) {
  return c ? DBB_LabelDesigner_PtToPxH(c, y) + c->cell_origin_y : 0;
}
double DBB_LabelDesigner_PxToPtX(const LabelDesignerContext* c, int pixels) { return PxToPt(c, pixels); }
double DBB_LabelDesigner_PxToPtY(const LabelDesignerContext* c, int pixels) { return PxToPt(c, pixels); }

void DBB_LabelDesigner_Redraw(LabelDesignerContext* c) {
  if (c && c->redraw) c->redraw();
}

void DBB_LabelDesigner_CenterCell(LabelDesignerContext* c) {
  if (!c) return;
  const double cw = DBB_LabelDesigner_CellWidth(c), ch = DBB_LabelDesigner_CellHeight(c);
  c->definition.detail_band.height = ch;
  const int canvasW = c->canvas_pixel_width > 0 ? c->canvas_pixel_width : Scaled(c, c->canvas_width);
  const int canvasH = c->canvas_pixel_height > 0 ? c->canvas_pixel_height : Scaled(c, c->canvas_height);
  // On an 800 pixel canvas a 200 pixel cell starts at 300; a 900 pixel cell would start at -50 and
  // is held at 24, so its left edge stays on the canvas.
  c->cell_origin_x = std::max((canvasW - DBB_LabelDesigner_PtToPxW(c, cw)) / 2, 24);
  c->cell_origin_y = std::max((canvasH - DBB_LabelDesigner_PtToPxH(c, ch)) / 2, 24);
}

void DBB_LabelDesigner_SetZoom(LabelDesignerContext* c, double zoom) {
  if (!c) return;
  // The zoom is stored before centring, because the cell's pixel size is computed from it. A
  // non-finite request becomes 1.0, since clamp would let NaN through.
  c->zoom = std::isfinite(zoom) ? std::clamp(zoom, 0.25, 5.0) : 1.0;
  if (c->show_zoom) c->show_zoom(Whole(c->zoom * 100));
  DBB_LabelDesigner_CenterCell(c);
  DBB_LabelDesigner_Redraw(c);
}

void DBB_LabelDesigner_FitZoom(LabelDesignerContext* c) {
  if (!c) return;
  // The 48 units leave 24 on both sides, like the smallest origin in CenterCell. An 848 x 348
  // canvas leaves 800 x 300, so a 200 x 100 cell gets min(4, 3) = 3 and fits both ways.
  const double availW = std::max(c->canvas_width - 48, 100), availH = std::max(c->canvas_height - 48, 100);
  const double zoom = std::min(availW / DBB_LabelDesigner_CellWidth(c), availH / DBB_LabelDesigner_CellHeight(c));
  DBB_LabelDesigner_SetZoom(c, zoom);
}

void DBB_LabelDesigner_SetCanvasSize(LabelDesignerContext* c, int width, int height) {
  if (!c) return;
  c->canvas_width = std::max(width, 200);
  c->canvas_height = std::max(height, 150);
  c->canvas_pixel_width = c->canvas_pixel_height = 0;  // the window sets them again after resizing
  // Fitting already centres and redraws through SetZoom; only the fixed zoom has to do both here.
  if (c->fit_to_window) {
    DBB_LabelDesigner_FitZoom(c);
  } else {
    DBB_LabelDesigner_CenterCell(c);
    DBB_LabelDesigner_Redraw(c);
  }
}

void DBB_LabelDesigner_PixelBox(const LabelDesignerContext* c, const ReportWidget& w, int* x, int* y, int* width,
                                int* height) {
  *x = DBB_LabelDesigner_PtToPxX(c, w.x);
  *y = DBB_LabelDesigner_PtToPxY(c, w.y);
  *width = DBB_LabelDesigner_PtToPxW(c, w.width);
  *height = DBB_LabelDesigner_PtToPxH(c, w.height);
}

int64_t DBB_LabelDesigner_HandleAt(const LabelDesignerContext* c, const ReportWidget* w, int px, int py) {
  if (!c || !w) return 0;
  int x, y, width, height;
  DBB_LabelDesigner_PixelBox(c, *w, &x, &y, &width, &height);
  // The lowest matching handle wins. On a widget 6 pixels wide the top handles lie at 0, 3 and 6,
  // so a pointer at 3 on the top edge takes handle 1, not 2.
  for (int64_t handle = 1; handle <= 8; ++handle) {
    int hx, hy;
    HandlePoint(handle, x, y, width, height, &hx, &hy);
    if (std::abs(px - hx) <= 3 && std::abs(py - hy) <= 3) return handle;
  }
  return 0;
}

void DBB_LabelDesigner_HandlePoint(const LabelDesignerContext* c, const ReportWidget& w, int64_t handle, int* px,
                                   int* py) {
  int x, y, width, height;
  DBB_LabelDesigner_PixelBox(c, w, &x, &y, &width, &height);
  HandlePoint(std::clamp<int64_t>(handle, 1, 8), x, y, width, height, px, py);
}

LabelCanvasCursor DBB_LabelDesigner_HandleCursor(int64_t handle) {
  switch (handle) {
    case 1: case 5: return kLabelCursorDiagonalDown;
    case 3: case 7: return kLabelCursorDiagonalUp;
    case 2: case 6: return kLabelCursorVertical;
    case 4: case 8: return kLabelCursorHorizontal;
    default: return kLabelCursorArrow;
  }
}

LabelCanvasCursor DBB_LabelDesigner_PointerMoved(LabelDesignerContext* c, int px, int py) {
  if (!c) return kLabelCursorArrow;
  // Distances are measured from the press, not from the previous move, so rounding does not add up
  // during a drag.
  const double dx = PxToPt(c, px - c->drag_start_x), dy = PxToPt(c, py - c->drag_start_y);
  if (c->moving && !c->drag_id.empty()) {
    DBB_LabelDesigner_MoveWidget(c, c->drag_id, c->drag_x0 + dx, c->drag_y0 + dy);
    if (c->refresh_inspector) c->refresh_inspector();
    return kLabelCursorArrow;
  }
  if (c->resizing && !c->drag_id.empty()) {
    const int64_t h = c->drag_handle;
    const bool right = h == 3 || h == 4 || h == 5, left = h == 1 || h == 7 || h == 8;
    const bool bottom = h == 5 || h == 6 || h == 7, top = h == 1 || h == 2 || h == 3;
    const double width = right ? c->drag_w0 + dx : left ? c->drag_w0 - dx : c->drag_w0;
    const double height = bottom ? c->drag_h0 + dy : top ? c->drag_h0 - dy : c->drag_h0;
    // The widget may be gone by now; the lookup then gives null and ResizeWidget below does
    // nothing.
    ReportWidget* w = DBB_LabelDesigner_FindWidget(c, c->drag_id);
    // With x 20 and width 40 the right edge is kept at 60. Dragging the left edge by -10 gives
    // width 50 at x 10, by -30 width 60 at x 0, and by +38 the minimum width 6 at x 54.
    if (w && (left || top)) {
      // The edge under the pointer follows it; the opposite edge stays where it was.
      const double keepRight = c->drag_x0 + c->drag_w0, keepBottom = c->drag_y0 + c->drag_h0;
      w->width = width;
      w->height = height;
      DBB_LabelDesigner_ClampWidget(c, w);
      // Growing past the cell's left or top edge stops there instead of pushing the far edge.
      if (left) w->x = keepRight - (w->width = std::max(std::min(w->width, keepRight), 6.0));
      if (top) w->y = keepBottom - (w->height = std::max(std::min(w->height, keepBottom), 6.0));
      // The size was written directly into the widget, so this call is what marks the sheet
      // modified and redraws it.
      DBB_LabelDesigner_MoveWidget(c, c->drag_id, w->x, w->y);
    } else {
      DBB_LabelDesigner_ResizeWidget(c, c->drag_id, width, height);
    }
    if (c->refresh_inspector) c->refresh_inspector();
    return DBB_LabelDesigner_HandleCursor(h);
  }
  const ReportWidget* selected = DBB_LabelDesigner_FindWidget(c, c->selected_id);
  return DBB_LabelDesigner_HandleCursor(DBB_LabelDesigner_HandleAt(c, selected, px, py));
}

void DBB_LabelDesigner_PointerPressed(LabelDesignerContext* c, int px, int py) {
  if (!c) return;
  // The selected widget's handles are tested before any widget body, so a handle lying over
  // another widget still starts a resize.
  if (const ReportWidget* selected = DBB_LabelDesigner_FindWidget(c, c->selected_id)) {
    if (const int64_t handle = DBB_LabelDesigner_HandleAt(c, selected, px, py)) {
      c->resizing = 1;
      c->drag_handle = handle;
      c->drag_id = c->selected_id;
      c->drag_start_x = px;
      c->drag_start_y = py;
      c->drag_x0 = selected->x;
      c->drag_y0 = selected->y;
      c->drag_w0 = selected->width;
      c->drag_h0 = selected->height;
      return;
    }
  }
  const std::vector<ReportWidget>& widgets = c->definition.detail_band.widgets;
  const ReportWidget* hit = nullptr;
  // Searches from the end of the list, so where widgets overlap the later one is hit.
  for (auto it = widgets.rbegin(); it != widgets.rend() && !hit; ++it) {
    int x, y, w, h;
    DBB_LabelDesigner_PixelBox(c, *it, &x, &y, &w, &h);
    if (x <= px && px <= x + w && y <= py && py <= y + h) hit = &*it;
  }
  // The id and position are copied first because hit points into the widget list, and Select runs
  // callbacks that could change it. No hit leaves the id empty, which clears the selection.
  const std::u16string id = hit ? hit->id : std::u16string();
  const double x0 = hit ? hit->x : 0, y0 = hit ? hit->y : 0;
  DBB_LabelDesigner_Select(c, id);
  if (!hit) return;
  c->moving = 1;
  c->drag_id = id;
  c->drag_start_x = px;
  c->drag_start_y = py;
  c->drag_x0 = x0;
  c->drag_y0 = y0;
}

void DBB_LabelDesigner_PointerReleased(LabelDesignerContext* c) {
  if (!c) return;
  c->moving = c->resizing = 0;
  c->drag_id.clear();
  c->drag_handle = 0;
  DBB_LabelDesigner_Redraw(c);
}

}  // namespace Dbb
