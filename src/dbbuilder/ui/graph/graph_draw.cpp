// The relationship graph's drawing; see graph_draw.h.
#include "dbbuilder/ui/graph/graph_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

constexpr int kBackground = Ui::Rgb(26, 28, 34);
constexpr int kGridDot = Ui::Rgb(50, 54, 64);
constexpr int kLine = Ui::Rgb(120, 140, 170), kLineSelected = Ui::Rgb(0, 220, 255);
constexpr int kLabelFill = Ui::Rgb(35, 40, 50);
constexpr int kBody = Ui::Rgb(32, 35, 42);
constexpr int kHeader = Ui::Rgb(38, 44, 56), kHeaderSelected = Ui::Rgb(45, 65, 95);
constexpr int kHeaderText = Ui::Rgb(220, 225, 235);
constexpr int kOutline = Ui::Rgb(60, 68, 82);
constexpr int kOutlineOuter = Ui::Rgb(0, 200, 255), kOutlineInner = Ui::Rgb(0, 150, 230);
constexpr int kHeaderRule = Ui::Rgb(55, 62, 75);
constexpr int kStripe = Ui::Rgb(35, 38, 46);
constexpr int kPkTag = Ui::Rgb(245, 185, 45), kFkTag = Ui::Rgb(80, 190, 255);
constexpr int kColumnName = Ui::Rgb(200, 205, 215);
constexpr int kColumnType = Ui::Rgb(120, 128, 140);
constexpr int kMoreLine = Ui::Rgb(130, 140, 155);

// Layout units to device pixels of the canvas, the pan included.
struct Screen {
  double scale;
  int64_t pan_x, pan_y;
  int X(int64_t x) const { return int(std::lround(double(x + pan_x) * scale)); }
  int Y(int64_t y) const { return int(std::lround(double(y + pan_y) * scale)); }
  int D(int64_t n) const { return int(std::lround(double(n) * scale)); }
};

void Outline(int x, int y, int w, int h, int color) {
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Box(x, y, w, h, color);
  Ui::SetDrawingMode(Ui::Draw_Default);
}

void DrawGrid(const Screen& s, int width, int height) {
  const double step = 8.0 * s.scale;
  if (step < 4) return;
  const auto start = [step](int64_t pan, double scale) {
    const double offset = std::fmod(double(pan) * scale, step);
    return offset < 0 ? offset + step : offset;
  };
  Ui::PlotGrid(start(s.pan_x, s.scale), start(s.pan_y, s.scale), step, width, height, kGridDot);
}

bool Visible(int64_t left, int64_t top, int64_t right, int64_t bottom, int width, int height) {
  return right >= 0 && bottom >= 0 && left <= width && top <= height;
}

void DrawRelationship(const GraphRelationship& r, const Screen& s) {
  const int color = r.selected ? kLineSelected : kLine;
  const int x1 = s.X(r.x1), y1 = s.Y(r.y1), mx = s.X(r.mid_x), x2 = s.X(r.x2), y2 = s.Y(r.y2);
  Ui::LineXY(x1, y1, mx, y1, color);
  Ui::LineXY(mx, y1, mx, y2, color);
  Ui::LineXY(mx, y2, x2, y2, color);
  if (r.selected) {  // once more, a pixel up and left: a thicker line
    Ui::LineXY(x1, y1 - 1, mx, y1 - 1, color);
    Ui::LineXY(mx - 1, y1, mx - 1, y2, color);
    Ui::LineXY(mx, y2 - 1, x2, y2 - 1, color);
  }
  const int back = r.mid_x > r.x2 ? 7 : -7;  // the last segment runs from mid_x to x2
  Ui::LineXY(x2, y2, x2 + back, y2 - 7, color);
  Ui::LineXY(x2, y2, x2 + back, y2 + 7, color);
  // The label beside the line, not over it: right of the vertical segment at its middle, or
  // above the line where the route is (nearly) straight.
  const bool straight = std::abs(y2 - y1) < 24;
  const int lx = straight ? mx - 14 : mx + 4, ly = straight ? std::min(y1, y2) - 19 : (y1 + y2) / 2 - 7;
  Ui::Box(lx, ly, 28, 15, kLabelFill);
  Outline(lx, ly, 28, 15, color);
  Ui::DrawText(lx + 4, ly + 1, r.cardinality, color);
}

void DrawBox(const GraphTableBox& box, const Screen& s) {
  const int x = s.X(box.x), y = s.Y(box.y), w = s.D(box.width), h = s.D(box.height);
  const int header = s.D(box.header_height), row = s.D(box.row_height);
  Ui::Box(x, y, w, h, kBody);
  Ui::Box(x, y, w, header, box.selected ? kHeaderSelected : kHeader);
  Ui::DrawText(x + 8, y + 5, box.display_name, kHeaderText);
  if (box.selected) {
    Outline(x - 1, y - 1, w + 2, h + 2, kOutlineOuter);
    Outline(x, y, w, h, kOutlineInner);
  } else {
    Outline(x, y, w, h, kOutline);
  }
  Ui::LineXY(x, y + header, x + w - 1, y + header, kHeaderRule);
  const int64_t shown = std::min<int64_t>(box.visible_rows, int64_t(box.columns.size()));
  for (int64_t i = 0; i < shown; ++i) {
    const GraphBoxColumn& c = box.columns[size_t(i)];
    const int ry = y + header + int(i) * row;
    if (i % 2 == 1) Ui::Box(x + 1, ry, w - 2, row, kStripe);
    // The name starts at x + 32, or further right when the font draws the tag wider than that.
    int nameX = x + 32;
    if (c.pk || c.fk) {
      const int tagEnd = Ui::DrawText(x + 6, ry + 2, c.pk ? u"[PK]" : u"[FK]", c.pk ? kPkTag : kFkTag);
      nameX = std::max(nameX, tagEnd + 4);
    }
    Ui::DrawText(nameX, ry + 2, c.name, kColumnName);
    if (!c.type.empty()) Ui::DrawText(x + w - 55, ry + 2, AsciiLowerCopy(c.type), kColumnType);
  }
  if (box.column_count > kGraphMaxRows)
    Ui::DrawText(x + 8, y + header + int(shown) * row + 2,
                 u"(+" + FormatIntU16(box.column_count - shown) + u" more...)", kMoreLine);
}

}  // namespace

void DrawGraph(DbbRelationshipGraph* g) {
  // The background below covers the whole canvas: a new canvas image is not filled white first.
  if (!g || !Ui::IsGadget(int(g->canvas)) || !Ui::StartDrawingCanvas(int(g->canvas), true)) return;
  const int width = Ui::GadgetWidth(int(g->canvas)), height = Ui::GadgetHeight(int(g->canvas));
  const Screen s{g->display_scale > 0 ? g->display_scale : 1.0, g->pan_x, g->pan_y};
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::Box(0, 0, width, height, kBackground);
  DrawGrid(s, width, height);
  Ui::DrawingFont(Ui::IsFont(int(g->font)) ? int(g->font) : -1);
  for (const GraphTableBox& box : g->boxes)
    if (Visible(s.X(box.x) - 1, s.Y(box.y) - 1, s.X(box.x + box.width) + 1, s.Y(box.y + box.height) + 1, width,
                height))
      DrawBox(box, s);
  // The lines over the boxes: a key whose route crosses a third table's box stays in sight.
  for (const GraphRelationship& r : g->relationships) {
    if (r.x1 < 0) continue;
    const int64_t left = std::min({r.x1, r.mid_x, r.x2}) - 8, right = std::max({r.x1, r.mid_x, r.x2}) + 16;
    const int64_t top = std::min(r.y1, r.y2) - 8, bottom = std::max(r.y1, r.y2) + 8;
    if (Visible(s.X(left), s.Y(top), s.X(right), s.Y(bottom), width, height)) DrawRelationship(r, s);
  }
  Ui::StopDrawing();
}

}  // namespace Dbb
