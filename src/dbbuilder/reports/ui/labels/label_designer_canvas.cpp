// The Label Designer canvas: the label cell drawn at its zoom with its widgets and the selected
// widget's handles, and the canvas's mouse events; see label_designer_window.h. The sheet state
// keeps canvas pixels as device pixels; the runtime draws and reports the mouse in window units,
// so both ways go through the display scale here.
#include <cmath>

#include "core/text/number_text.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/ui/labels/label_designer_window.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// The canvas colour behind the label cell; DBB_LabelDesigner_Draw fills the whole gadget with it
// first, so nothing of the previous drawing stays visible.
constexpr int kBackground = Ui::Rgb(43, 48, 59);
constexpr int kSelected = Ui::Rgb(33, 150, 243);

// A canvas pixel of the state as a window unit of the drawing.
struct Units {
  double scale;
  // At scale 1.5 pixel 100 gives 66.67 and so unit 67. The scale must not be 0, which
  // DBB_LabelDesigner_Draw ensures by using 1.0 for a value that is not above 0.
  int operator()(int pixels) const { return scale == 1.0 ? pixels : int(std::lround(pixels / scale)); }
};

// Position and size are rounded separately, so a right edge can lie one unit off its own rounding:
// at scale 1.5 a box at 10 with width 10 ends at 7 + 7 = 14, while pixel 20 alone gives 13.
void DrawWidget(const LabelDesignerContext* c, const ReportWidget& w, const Units& u) {
  int px, py, pw, ph;
  DBB_LabelDesigner_PixelBox(c, w, &px, &py, &pw, &ph);
  const int x = u(px), y = u(py), width = u(pw), height = u(ph);
  // With no selection selected_id is empty, so without the second test each widget lacking an id
  // would be drawn as selected.
  const bool selected = w.id == c->selected_id && !w.id.empty();
  switch (w.type) {
    case kWidgetStaticText:
      Ui::Box(x, y, width, height, Ui::Rgb(248, 249, 250));
      DesignOutline(x, y, width, height, selected ? kSelected : Ui::Rgb(205, 210, 218));
      Ui::DrawText(x + 4, y + 2, w.label, Ui::Rgb(40, 40, 40));
      break;
    case kWidgetField:
      Ui::Box(x, y, width, height, Ui::Rgb(232, 244, 253));
      DesignOutline(x, y, width, height, selected ? kSelected : Ui::Rgb(144, 202, 249));
      Ui::DrawText(x + 4, y + 2, u"[" + w.column_name + u"]", Ui::Rgb(13, 71, 161));
      break;
    case kWidgetRect:
      DesignOutline(x, y, width, height, Ui::Rgb(80, 80, 80));
      break;
    case kWidgetLine:
      // The stroke runs at half the height of the widget's box: a box 10 high has it 5 below the
      // top.
      Ui::LineXY(x, y + height / 2, x + width, y + height / 2, Ui::Rgb(80, 80, 80));
      break;
    case kWidgetImage:
      Ui::Box(x, y, width, height, Ui::Rgb(254, 243, 224));
      DesignOutline(x, y, width, height, Ui::Rgb(255, 183, 77));
      Ui::DrawText(x + 4, y + 2, u"[Img: " + w.image_src + u"]", Ui::Rgb(230, 81, 0));
      break;
    default:
      break;  // expr and aggregate widgets of a stored sheet show nothing
  }
}

int CursorOf(LabelCanvasCursor cursor) {
  switch (cursor) {
    case kLabelCursorDiagonalDown: return Ui::Cursor_SizeNWSE;
    case kLabelCursorDiagonalUp: return Ui::Cursor_SizeNESW;
    case kLabelCursorVertical: return Ui::Cursor_SizeNS;
    case kLabelCursorHorizontal: return Ui::Cursor_SizeWE;
    default: return Ui::Cursor_Arrow;
  }
}

}  // namespace

void DBB_LabelDesigner_Draw(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c || c->canvas < 0 || !Ui::IsGadget(c->canvas)) return;
  if (!Ui::StartDrawingCanvas(c->canvas)) return;
  const Units u{c->scale > 0 ? c->scale : 1.0};
  // Loaded at the first drawing and kept for the later ones; DBB_LabelDesigner frees it after its
  // loop.
  if (d->font < 0 || !Ui::IsFont(d->font)) d->font = LoadDesignFont(9);
  Ui::DrawingFont(d->font);
  Ui::Box(0, 0, Ui::GadgetWidth(c->canvas), Ui::GadgetHeight(c->canvas), kBackground);
  const double cw = DBB_LabelDesigner_CellWidth(c), ch = DBB_LabelDesigner_CellHeight(c);
  const int x = u(c->cell_origin_x), y = u(c->cell_origin_y);
  const int w = u(DBB_LabelDesigner_PtToPxW(c, cw)), h = u(DBB_LabelDesigner_PtToPxH(c, ch));
  // The shadow has to come before the cell, which covers all of it but a 3 unit strip at the right
  // and bottom.
  Ui::Box(x + 3, y + 3, w, h, Ui::Rgb(25, 28, 35));
  Ui::RoundBox(x, y, w, h, 6, 6, Ui::Rgb(255, 255, 255));
  // The mode is kept and put back after the border, or the widget boxes drawn below would come out
  // as outlines.
  const int modes = Ui::DrawingMode();
  Ui::SetDrawingMode(modes | Ui::Draw_Outlined);
  Ui::SetPenWidth(1);
  Ui::RoundBox(x, y, w, h, 6, 6, Ui::Rgb(180, 185, 195));
  Ui::SetDrawingMode(modes);
  Ui::DrawText(x, y - 18,
               u"Cell: " + FormatDoubleU16(cw, 1) + u" x " + FormatDoubleU16(ch, 1) + u" pt (" +
                   c->definition.label_grid.preset + u") | Zoom: " + FormatIntU16(std::lround(c->zoom * 100)) + u"%",
               Ui::Rgb(190, 200, 215));
  // List order is stacking order: a later widget covers an earlier one.
  for (const ReportWidget& widget : c->definition.detail_band.widgets) DrawWidget(c, widget, u);
  // Handles come after all widgets, so an overlapping widget can't hide them.
  if (const ReportWidget* selected = DBB_LabelDesigner_FindWidget(c, c->selected_id)) {
    for (int64_t handle = 1; handle <= 8; ++handle) {
      int hx, hy;
      DBB_LabelDesigner_HandlePoint(c, *selected, handle, &hx, &hy);
      DesignHandle(u(hx), u(hy), 6, kSelected);
    }
  }
  Ui::StopDrawing();
}

void DBB_LabelDesigner_CanvasEvent(LabelDesignerWindow* d, int eventType, int mouseX, int mouseY) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c) return;
  const double scale = c->scale > 0 ? c->scale : 1.0;
  // The reverse of Units, with its own rounding: at scale 1.5 pixel 100 is drawn at unit 67, and a
  // mouse at 67 reads as pixel 101.
  const int px = int(std::lround(mouseX * scale)), py = int(std::lround(mouseY * scale));
  switch (eventType) {
    case Ui::TypeMouseMove:
      // The move is handed to the sheet state first, and its answer picks the cursor.
      Ui::SetGadgetCursor(c->canvas, CursorOf(DBB_LabelDesigner_PointerMoved(c, px, py)));
      break;
    case Ui::TypeLeftButtonDown:
      DBB_LabelDesigner_PointerPressed(c, px, py);
      break;
    case Ui::TypeLeftButtonUp:
      DBB_LabelDesigner_PointerReleased(c);
      break;
    default:
      break;
  }
}

}  // namespace Dbb
