// The icon painter's frame and primitives; the icons themselves are in icon_shapes.cpp.
#include "icons/icon_painter.h"

#include <cmath>
#include <cstdlib>

#include "core/document/theme_colors.h"
#include "icons/icon_shapes.h"
#include "platform/ui/drawing/ui_drawing.h"

namespace {

int Opaque(int64_t color) { return static_cast<int>(color & 0xFFFFFF); }

// One pixel in the colour's red, green and blue (the images stay opaque).
void PlotPixel(int x, int y, int color) { Ui::Plot(x, y, color); }

// A one-pixel line with both end points set.
void ThinLine(int x1, int y1, int x2, int y2, int color) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    PlotPixel(x1, y1, color);
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Walks the first octant of a midpoint circle of radius r: visit(x, y) with x >= y.
template <typename Visit>
void MidpointOctant(int r, Visit visit) {
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    visit(x, y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void Span(int x1, int x2, int y, int color) {
  for (int x = x1; x <= x2; ++x) PlotPixel(x, y, color);
}

}  // namespace

int AtLeastOne(int size, int k) {
  const double a = size * k / 16.0;
  const double b = (size * k) / 16;
  return static_cast<int>(std::nearbyint((1 + b + std::fabs(1 - a)) / 2));
}

IconPainter::IconPainter(int index, int size, int64_t foreground, int64_t accent, bool widePen)
    : index_(index), size_(size < 16 ? 16 : size), foreground_(foreground), accent_(accent) {
  penWidth_ = AtLeastOne(size_, 1);
  penRoute_ = penWidth_ > 1 && widePen;
  if (penRoute_) {
    savedMode_ = Ui::DrawingMode();
    Ui::SetPenWidth(penWidth_);
    penColor_ = foreground_ & 0xFFFFFF;
  }
}

IconPainter::~IconPainter() {
  if (penRoute_) {
    Ui::SetPenWidth(1);
    Ui::SetDrawingMode(savedMode_);
  }
}

void IconPainter::SelectIconPen(int64_t color) {
  // The runtime's pen takes its colour with each line; remembering the colour keeps the rule
  // that only the foreground and the accent are ever drawn.
  const int64_t c = color & 0xFFFFFF;
  if (c == penColor_) return;
  penColor_ = c == (accent_ & 0xFFFFFF) ? c : (foreground_ & 0xFFFFFF);
}

void IconPainter::DrawIconLine(int x1, int y1, int x2, int y2, int64_t color) {
  // Icons 18 and 29 are rows one sixteenth apart and keep one-pixel lines at every size.
  if (!penRoute_ || index_ == 18 || index_ == 29) {
    ThinLine(x1, y1, x2, y2, Opaque(color));
    return;
  }
  SelectIconPen(color);
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::LineXY(x1, y1, x2, y2, Opaque(penColor_));
}

void IconPainter::DrawIconRing(int cx, int cy, int r, int64_t color) {
  if (penRoute_) {
    SelectIconPen(color);
    Ui::SetDrawingMode(Ui::Draw_Outlined);
    Ui::Circle(cx, cy, r, Opaque(penColor_));
    Ui::SetDrawingMode(Ui::Draw_Default);
    return;
  }
  const int c = Opaque(color);
  MidpointOctant(r, [&](int x, int y) {
    for (auto [px, py] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
      PlotPixel(cx + px, cy + py, c);
  });
}

void IconPainter::FillCircle(int cx, int cy, int r, int64_t color) {
  if (r < 0) return;
  const int c = Opaque(color);
  MidpointOctant(r, [&](int x, int y) {
    Span(cx - x, cx + x, cy + y, c);
    Span(cx - x, cx + x, cy - y, c);
    Span(cx - y, cx + y, cy + x, c);
    Span(cx - y, cx + y, cy - x, c);
  });
}

void IconPainter::FillBox(int x, int y, int width, int height, int64_t color) {
  Ui::Box(x, y, width, height, Opaque(color));
}

int PaintToolbarIcon(int64_t index, int64_t foreground, int64_t background, int64_t size, bool widePen) {
  const int64_t accent = AccentRedForBackground(foreground, background);
  const int64_t side = size < 16 ? 16 : (size > 4096 ? 4096 : size);
  IconPainter painter(static_cast<int>(index), static_cast<int>(side), foreground, accent, widePen);
  if (index >= 0 && index < kToolbarIconCount) DrawIconShape(painter, static_cast<int>(index));
  return 0;
}
