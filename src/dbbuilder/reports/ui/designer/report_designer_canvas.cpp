// The designer canvas: attaching it to a context, drawing the band strip and its widgets, and the
// mouse on it; see report_designer_canvas.h. Mouse positions are the runtime's logical pixels,
// which are DIPs.
#include "dbbuilder/reports/ui/designer/report_designer_canvas.h"

#include <cmath>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "core/text/number_text.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Paints the bands and widgets of a designer context on a canvas gadget and turns mouse events
// into selection, band resizing and widget dragging. Attaching comes first: it makes the canvas
// and sets the hooks kept in the context. The mouse code and the drawing share that context, so a
// press or move changes its state and a repaint shows it. Coordinates are rounded to whole pixels
// for drawing; a value that is not finite, or is 1e7 or more in size, becomes 0, so the conversion
// to int cannot overflow.
int Whole(double v) { return std::isfinite(v) && std::fabs(v) < 1e7 ? int(std::lround(v)) : 0; }

// The widget's x counts from the page's left edge plus an inset, and its y from the top of its
// band's body. A flagged widget keeps the warning colours even when selected; the corner handles
// then still show the selection.
void DrawWidget(const ReportDesignerContext* c, const ReportWidget& w, double top) {
  const int x = Whole(kDesignerPageLeft + kDesignerWidgetInset + w.x), y = Whole(top + w.y);
  const int width = Whole(w.width), height = Whole(w.height);
  const bool flagged = DBB_ReportDesigner_IsWidgetFlagged(c, w);
  // The empty test matters because an empty selected_widget_id means no selection, and would
  // otherwise match a widget without an id.
  const bool selected = !w.id.empty() && w.id == c->selected_widget_id;
  const int fill = flagged ? Ui::Rgb(64, 40, 44) : selected ? Ui::Rgb(52, 73, 94) : Ui::Rgb(46, 51, 64);
  const int line = flagged ? Ui::Rgb(231, 76, 60) : selected ? Ui::Rgb(52, 152, 219) : Ui::Rgb(80, 88, 108);
  Ui::Box(x, y, width, height, fill);
  DesignOutline(x, y, width, height, line);
  const std::u16string caption = DBB_ReportDesigner_WidgetCaption(w);
  Ui::DrawText(x + 4, y + 2, flagged ? u"[!] " + caption : caption, Ui::Rgb(230, 230, 235));
  if (selected) {
    const int handle = Ui::Rgb(52, 152, 219);
    DesignHandle(x, y, 6, handle);
    DesignHandle(x + width, y, 6, handle);
    DesignHandle(x, y + height, 6, handle);
    DesignHandle(x + width, y + height, 6, handle);
  }
}

}  // namespace

void DBB_ReportDesigner_AttachCanvas(ReportDesignerContext* c) {
  if (!c || c->host < 0 || !Ui::IsGadget(c->host)) return;
  c->font = LoadDesignFont(9);
  c->canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{Ui::GadgetWindow(c->host), c->host, 0, 0, c->canvas_width,
                                                   c->canvas_height});
  c->redraw = DBB_ReportDesigner_Draw;
  // The hooks capture nothing and work on the context they are given. Each gadget is checked
  // first, since either may be absent or already gone.
  c->relayout = [](ReportDesignerContext* d) {
    if (d->canvas >= 0 && Ui::IsGadget(d->canvas)) Ui::ResizeGadget(d->canvas, 0, 0, d->canvas_width, d->canvas_height);
    if (d->host >= 0 && Ui::IsGadget(d->host)) Ui::SetScrollAreaInnerSize(d->host, d->canvas_width, d->canvas_height);
  };
  c->release = [](ReportDesignerContext* d) {
    if (d->canvas >= 0 && Ui::IsGadget(d->canvas)) Ui::FreeGadget(d->canvas);
    if (d->font >= 0 && Ui::IsFont(d->font)) Ui::FreeFont(d->font);
    // With both ids at -1, a second release does nothing.
    d->canvas = d->font = -1;
  };
  DBB_ReportDesigner_LayoutBands(c);
  DBB_ReportDesigner_Draw(c);
}

void DBB_ReportDesigner_Draw(ReportDesignerContext* c) {
  if (!c || c->canvas < 0 || !Ui::IsGadget(c->canvas)) return;
  // Once drawing has started, the code must run on to StopDrawing; an early return added in
  // between would leave it open.
  if (!Ui::StartDrawingCanvas(c->canvas)) return;
  const int cw = Ui::GadgetWidth(c->canvas), ch = Ui::GadgetHeight(c->canvas);
  Ui::Box(0, 0, cw, ch, Ui::Rgb(28, 30, 36));
  const int left = int(kDesignerPageLeft);
  const int column = Whole(DBB_ReportDesigner_DrawnPrintableWidth(c));
  Ui::Box(left, 0, column, ch, Ui::Rgb(38, 41, 49));
  Ui::DrawingFont(c->font);
  // Each row is painted as a label strip above top, the body from top to bottom, the widgets, then
  // a 4-pixel edge. With top 100 and bottom 160 the body is 60 high and the edge starts at 160.
  // The edge comes after the widgets, so one that reaches past the body does not hide it.
  for (const DesignerBandRow& row : c->band_rows) {
    const int top = Whole(row.top), bottom = Whole(row.bottom);
    const int strip = Whole(kDesignerLabelStrip);
    Ui::Box(left, top - strip, column, strip, row.index == c->selected_row ? Ui::Rgb(41, 128, 185) : Ui::Rgb(50, 55, 68));
    Ui::DrawText(left + 8, top - strip + 1, DBB_ReportDesigner_RowLabel(row), Ui::Rgb(220, 225, 235));
    Ui::Box(left, top, column, bottom - top, row.kind == kBandDetail ? Ui::Rgb(36, 40, 50) : Ui::Rgb(33, 36, 44));
    if (row.band)
      for (const ReportWidget& w : row.band->widgets) DrawWidget(c, w, row.top);
    // Mouse moves do not update hover_row during a resize, so resize_row keeps the dragged edge
    // lit.
    const bool hot = row.index == c->hover_row || (c->resizing && row.index == c->resize_row);
    Ui::Box(left, bottom, column, 4, hot ? Ui::Rgb(241, 196, 15) : Ui::Rgb(70, 75, 90));
  }
  Ui::DrawingFont(-1);
  Ui::StopDrawing();
}

void DBB_ReportDesigner_CanvasEvent(ReportDesignerContext* c, int eventType, int mouseX, int mouseY) {
  if (!c) return;
  // The runtime gives every canvas event its mouse position, in the canvas's own coordinates; a
  // negative one is the pointer left of or above the canvas while the button is held.
  const double x = mouseX, y = mouseY;
  switch (eventType) {
    case Ui::TypeLeftButtonDown: {
      // The edge is tested before the widgets, so a press that hits both resizes the band and
      // leaves the selection as it was.
      const int64_t edge = DBB_ReportDesigner_BandEdgeAt(c, y);
      if (edge >= 0) {
        c->resizing = 1;
        c->resize_row = edge;
        c->resize_start_mouse_y = mouseY;
        c->resize_start_height = c->band_rows[size_t(edge)].height;
        return;
      }
      c->selected_row = DBB_ReportDesigner_RowAt(c, y);
      c->selected_widget_id = DBB_ReportDesigner_WidgetAt(c, c->selected_row, x, y);
      if (!c->selected_widget_id.empty()) {
        ReportWidget* w = FindReportWidget(&c->definition, c->selected_widget_id, nullptr);
        // Without a matching widget in the definition the selection stands, but no drag begins.
        if (w) {
          c->dragging = 1;
          c->drag_widget_id = c->selected_widget_id;
          c->drag_start_mouse_x = mouseX;
          c->drag_start_mouse_y = mouseY;
          c->drag_start_x = w->x;
          c->drag_start_y = w->y;
        }
      }
      DBB_ReportDesigner_Draw(c);
      return;
    }
    case Ui::TypeMouseMove:
      if (c->resizing && c->resize_row >= 0 && c->resize_row < int64_t(c->band_rows.size())) {
        // The height is worked out from the values saved at the press, not from the last move, so
        // clamping does not add up. A band of height 80 pressed at y 200 becomes 110 at y 230.
        double height = c->resize_start_height + (mouseY - c->resize_start_mouse_y);
        if (height < kDesignerMinBandHeight) height = kDesignerMinBandHeight;
        DesignerBandRow& row = c->band_rows[size_t(c->resize_row)];
        // A move that leaves the height unchanged, such as a sideways one, does not count as an
        // edit.
        if (row.height != height) c->modified = true;
        row.height = height;
        // The row and its band both hold the height and must change together.
        if (row.band) row.band->height = height;
        // Draw places rows by top and bottom, not by height, so the layout has to run first.
        DBB_ReportDesigner_LayoutBands(c);
        DBB_ReportDesigner_Draw(c);
      } else if (c->dragging && !c->drag_widget_id.empty()) {
        // The target is absolute: a widget at x 40, pressed at mouse x 100, is sent to 65 when the
        // mouse is at 125.
        DBB_ReportDesigner_MoveWidget(c, c->drag_widget_id, c->drag_start_x + (mouseX - c->drag_start_mouse_x),
                                      c->drag_start_y + (mouseY - c->drag_start_mouse_y));
      } else {
        const int64_t edge = DBB_ReportDesigner_BandEdgeAt(c, y);
        if (c->canvas >= 0) Ui::SetGadgetCursor(c->canvas, edge >= 0 ? Ui::Cursor_SizeNS : Ui::Cursor_Arrow);
        c->hover_row = edge;
      }
      return;
    case Ui::TypeLeftButtonUp:
      if (c->resizing) {
        c->resizing = 0;
        c->resize_row = -1;
      }
      if (c->dragging) {
        c->dragging = 0;
        c->drag_widget_id.clear();
      }
      DBB_ReportDesigner_Draw(c);
      return;
    default: return;
  }
}

}  // namespace Dbb
