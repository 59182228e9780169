// The icon painter: draws one of the toolbar's 35 icons on the image being drawn.
//
// Every icon is designed on a 16 by 16 grid; a design coordinate k lands on pixel (size * k) / 16
// (product first, truncating division, each value by itself), so one design serves every scale.
// The painter draws in the caller's foreground and an accent red suited to the background. Lines
// take one of two routes: from 32 pixels up, when the drawing may use the runtime's wide pen,
// they are drawn with a pen size / 16 pixels wide; otherwise they are our own one-pixel lines
// (both end points set). Filled disks (midpoint circles) and boxes are our own on both routes,
// so their pixels are fixed. GUI thread only; the caller has started drawing on the image.
#pragma once

#include <cstdint>

// The pixel of design coordinate k on an icon of the given size.
constexpr int IconUnit(int size, int k) { return (size * k) / 16; }
// The larger of 1 and k sixteenths, in pixels (the pen width is k = 1, the small boxes k = 2).
int AtLeastOne(int size, int k);

// Draws icon `index` (0..34; others draw nothing) in `foreground` on a size-pixel square whose
// background is `background` (used only to pick the accent). A size below 16 is drawn as 16.
// `widePen`: the drawing may use the runtime's wide pen (the thin route is taken when false).
// Always answers 0.
int PaintToolbarIcon(int64_t index, int64_t foreground, int64_t background, int64_t size, bool widePen);

// The drawing primitives the icons are made of; coordinates are pixels.
class IconPainter {
 public:
  IconPainter(int index, int size, int64_t foreground, int64_t accent, bool widePen);
  ~IconPainter();
  IconPainter(const IconPainter&) = delete;
  IconPainter& operator=(const IconPainter&) = delete;

  int size() const { return size_; }
  int u(int k) const { return IconUnit(size_, k); }
  int64_t foreground() const { return foreground_; }
  int64_t accent() const { return accent_; }
  bool penRoute() const { return penRoute_; }

  void DrawIconLine(int x1, int y1, int x2, int y2, int64_t color);
  void DrawIconRing(int cx, int cy, int r, int64_t color);
  void FillCircle(int cx, int cy, int r, int64_t color);
  void FillBox(int x, int y, int width, int height, int64_t color);

 private:
  void SelectIconPen(int64_t color);

  int index_;
  int size_;
  int64_t foreground_;
  int64_t accent_;
  bool penRoute_;
  int penWidth_;
  int64_t penColor_ = -1;
  int savedMode_ = 0;
};
