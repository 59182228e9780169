// Drawing the designer's canvases; see designer_draw.h.
#include "dbbuilder/ui/designer/designer_draw.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kBodyBack = Ui::Rgb(30, 32, 36);
constexpr int kBandBack = Ui::Rgb(26, 28, 34);
constexpr int kGridDot = Ui::Rgb(55, 60, 70);
constexpr int kCaption = Ui::Rgb(80, 85, 95);
constexpr int kLabelText = Ui::Rgb(200, 205, 215);
constexpr int kBoxFill = Ui::Rgb(42, 46, 54);
constexpr int kBoxOutline = Ui::Rgb(70, 76, 88);
constexpr int kColumnText = Ui::Rgb(140, 148, 162);
constexpr int kOtherFill = Ui::Rgb(50, 35, 30);
constexpr int kOtherOutline = Ui::Rgb(220, 140, 40);
constexpr int kOtherText = Ui::Rgb(240, 160, 50);
constexpr int kSelectOuter = Ui::Rgb(50, 150, 255);
constexpr int kSelectInner = Ui::Rgb(80, 180, 255);
constexpr int kHandleFill = Ui::Rgb(255, 255, 255);
constexpr int kHandleOutline = Ui::Rgb(40, 100, 220);
// The alpha of 45 out of 255 needs the alpha blend mode, which the marquee code sets just before
// its fill.
constexpr int kMarqueeFill = Ui::Rgba(60, 140, 240, 45);
constexpr int kMarqueeOutline = Ui::Rgb(80, 160, 255);
constexpr int kGuide = Ui::Rgb(0, 225, 255);
constexpr int kBorder = Ui::Rgb(55, 60, 72);
// In device pixels: handles keep this size at every display scale.
constexpr int kHandleSize = 6;

// Leaves the default drawing mode behind, whatever was set before; a caller that needs another
// mode must set it again afterwards.
void Outline(int x, int y, int w, int h, int color) {
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Box(x, y, w, h, color);
  Ui::SetDrawingMode(Ui::Draw_Default);
}

// Turns the designer's layout units into device pixels. Literal offsets added to its results, such
// as the text insets, are device pixels already and do not scale.
struct Px {
  double scale;
  int operator()(int64_t v) const { return int(DesignerToDevice(v, scale)); }
};

void DrawWidget(const DbbDesignerWidget& w, Px px) {
  const int x = px(w.x), y = px(w.y), width = px(w.width), height = px(w.height);
  if (w.other_kind) {
    Ui::Box(x, y, width, height, kOtherFill);
    Outline(x, y, width, height, kOtherOutline);
    Ui::DrawText(x + 6, y + 4, u"[Unknown: " + w.other_type + u"]", kOtherText);
  } else {
    Ui::DrawText(px(w.label_x), px(w.label_y), w.caption + u":", kLabelText);
    Ui::Box(x, y, width, height, kBoxFill);
    Outline(x, y, width, height, kBoxOutline);
    Ui::DrawText(x + 8, y + 4, w.column, kColumnText);
  }
  if (!w.selected) return;
  // Two nested rings outside the box: for x 100 and width 80 the outer starts at 98 and is 84
  // wide, the inner at 99 and 82 wide. The label gets the outer one only.
  Outline(x - 2, y - 2, width + 4, height + 4, kSelectOuter);
  Outline(x - 1, y - 1, width + 2, height + 2, kSelectInner);
  Outline(px(w.label_x) - 2, px(w.label_y) - 2, px(w.label_width) + 4, px(w.label_height) + 4, kSelectOuter);
}

void DrawHandles(const DbbDesignerWidget& w, Px px) {
  // The far edges add the converted size to the converted origin, as the box itself is drawn, so
  // rounding cannot part the handles from it. With x 100 and width 80 the centres lie at 100, 140
  // and 180, and the left squares start at 97.
  const int x = px(w.x), y = px(w.y), r = x + px(w.width), b = y + px(w.height);
  const int mx = (x + r) / 2, my = (y + b) / 2;
  const int centres[8][2] = {{x, y}, {mx, y}, {r, y}, {r, my}, {r, b}, {mx, b}, {x, b}, {x, my}};
  for (const auto& c : centres) {
    const int hx = c[0] - kHandleSize / 2, hy = c[1] - kHandleSize / 2;
    Ui::Box(hx, hy, kHandleSize, kHandleSize, kHandleFill);
    Outline(hx, hy, kHandleSize, kHandleSize, kHandleOutline);
  }
}

// Whether any of the widget (box, label, selection outlines) can reach the canvas.
bool Visible(const DbbDesignerWidget& w, Px px, int width, int height) {
  const int margin = 3 + kHandleSize;
  const int left = std::min(px(w.x), px(w.label_x)) - margin, top = std::min(px(w.y), px(w.label_y)) - margin;
  // A caption may run past its stored label width, so at least 400 pixels are assumed. A label at
  // -300 with width 120 still reaches 109 with the margin and is drawn.
  const int right = std::max(px(w.x) + px(w.width), px(w.label_x) + std::max(px(w.label_width), 400)) + margin;
  const int bottom = std::max(px(w.y) + px(w.height), px(w.label_y) + std::max(px(w.label_height), 40)) + margin;
  return right >= 0 && bottom >= 0 && left < width && top < height;
}

// The background with its grid dots, drawn once per size, colour and step and then copied: a
// drag redraws on every mouse move, and ten thousand dots are most of a frame.
struct Backdrop {
  int image = -1;
  int width = 0, height = 0, back = 0, step = 0;
};

// The image of that backdrop, made when missing; -1 when it cannot be made. Call it while no
// drawing target is open.
int BackdropImage(int width, int height, int back, int step) {
  // Shared by all designers and replaced in turn, the slot filled longest ago first. Four slots
  // hold the header, body and footer of a list together. There is no lock, so calls must stay on
  // one thread.
  static Backdrop cache[4];
  static int next = 0;
  for (const Backdrop& b : cache)
    if (Ui::IsImage(b.image) && b.width == width && b.height == height && b.back == back && b.step == step)
      return b.image;
  Backdrop& b = cache[next];
  next = (next + 1) % 4;
  if (Ui::IsImage(b.image)) Ui::FreeImage(b.image);
  // The slot keeps the colour as it was passed, without the added top byte, because the lookup
  // compares it with the caller's value.
  b = Backdrop{Ui::CreateImage(Ui::Any, width, height, back | int(0xFF000000u)), width, height, back, step};
  if (b.image >= 0 && Ui::StartDrawingImage(b.image)) {
    // The step must be positive or the loops would not end; the caller asks for 4 or more. Dots
    // begin one step in: a step of 8 on a width of 100 gives columns 8 to 96.
    for (int gy = step; gy < height; gy += step)
      for (int gx = step; gx < width; gx += step) Ui::Plot(gx, gy, kGridDot);
    Ui::StopDrawing();
  }
  return b.image;
}

}  // namespace

int64_t LoadDesignerFont(int64_t points) {
  // Sizes under 8 points are raised to 8.
  return Ui::LoadFont(Ui::Any, u"Segoe UI", double(std::max<int64_t>(points, 8)));
}

void DrawDesignerCanvas(DbbLayoutDesigner* d, int64_t canvas, const std::u16string& band) {
  if (!d || !Ui::IsGadget(int(canvas))) return;
  const Px px{d->display_scale};
  const int width = Ui::GadgetWidth(int(canvas)), height = Ui::GadgetHeight(int(canvas));
  const int back = band == u"header" || band == u"footer" ? kBandBack : kBodyBack;
  const int step = d->grid_visible && d->grid_spacing >= 1 ? px(d->grid_spacing) : 0;
  // Made before the canvas is opened, since building the image opens a drawing target of its own.
  // A step under 4 device pixels, or a hidden grid (step 0), gives the plain fill.
  const int backdrop = step >= 4 && width > 0 && height > 0 ? BackdropImage(width, height, back, step) : -1;
  if (!Ui::StartDrawingCanvas(int(canvas))) return;
  // Loaded at the first draw and kept in the designer; a later draw loads it again only if the
  // font is gone.
  if (!Ui::IsFont(int(d->font))) d->font = LoadDesignerFont(9);
  Ui::DrawingFont(Ui::IsFont(int(d->font)) ? int(d->font) : -1);
  // Measured here because the canvas is open and its font is set; the result stays in the
  // designer.
  d->text_height = Ui::TextHeight(u"Mg");
  Ui::SetDrawingMode(Ui::Draw_Default);
  if (Ui::IsImage(backdrop))
    Ui::DrawImage(backdrop, 0, 0);
  else
    Ui::Box(0, 0, width, height, back);
  const bool list = band != u"form";
  if (list) Ui::DrawText(width - 70, 4, AsciiUpperCopy(band), kCaption);
  // Handles appear only for a single selection, and after the loop, so that no later widget covers
  // them. In a list only the canvas of that widget's band finds it.
  const DbbDesignerWidget* only = nullptr;
  for (const DbbDesignerWidget& w : d->widgets) {
    if (list && DesignerWidgetBand(w) != band) continue;
    if (Visible(w, px, width, height)) DrawWidget(w, px);
    if (w.selected && d->selection_count == 1) only = &w;
  }
  if (only) DrawHandles(*only, px);
  // The designer holds one marquee and one pair of guides for all bands, so in a list only the
  // active band may draw them.
  const bool active = !list || band == d->active_band;
  if (active && d->marquee) {
    // The corners come in any order: a drag from (120, 80) to (40, 30) gives a box at (40, 30), 80
    // by 50. They are used without conversion, unlike the guides below. Less than 2 pixels either
    // way draws nothing.
    const int x0 = int(std::min(d->marquee_x0, d->marquee_x1)), x1 = int(std::max(d->marquee_x0, d->marquee_x1));
    const int y0 = int(std::min(d->marquee_y0, d->marquee_y1)), y1 = int(std::max(d->marquee_y0, d->marquee_y1));
    if (x1 - x0 >= 2 && y1 - y0 >= 2) {
      Ui::SetDrawingMode(Ui::Draw_AlphaBlend);
      Ui::Box(x0, y0, x1 - x0, y1 - y0, kMarqueeFill);
      Outline(x0, y0, x1 - x0, y1 - y0, kMarqueeOutline);
    }
  }
  // A negative position means no guide.
  if (active && d->guide_x >= 0 && px(d->guide_x) < width) Ui::LineXY(px(d->guide_x), 0, px(d->guide_x), height - 1, kGuide);
  if (active && d->guide_y >= 0 && px(d->guide_y) < height) Ui::LineXY(0, px(d->guide_y), width - 1, px(d->guide_y), kGuide);
  // Drawn last, so widgets at the edge do not cover the border.
  Outline(0, 0, width, height, kBorder);
  Ui::StopDrawing();
}

void DrawDesignerCanvases(DbbLayoutDesigner* d) {
  if (!d) return;
  if (!DesignerIsList(*d)) {
    DrawDesignerCanvas(d, d->canvas, u"form");
    return;
  }
  // The body is drawn for every list, the header and footer only when the layout has them. Each
  // call opens and closes its own drawing target.
  if (d->has_header) DrawDesignerCanvas(d, d->header_canvas, u"header");
  DrawDesignerCanvas(d, d->body_canvas, u"body");
  if (d->has_footer) DrawDesignerCanvas(d, d->footer_canvas, u"footer");
}

}  // namespace Dbb
