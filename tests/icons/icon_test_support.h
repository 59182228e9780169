// Paints icons on offscreen images and reads their pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/settings_record.h"
#include "icons/icon_painter.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"

inline constexpr int kIconBg = 0x202020;
inline constexpr int kIconFg = 0xFFFFFF;

// An icon painted on a size-pixel square: which pixels carry the foreground.
struct PaintedIcon {
  int size = 0;
  std::vector<int> pixels;  // Rgb of each pixel, row by row
  int at(int x, int y) const { return pixels[static_cast<size_t>(y * size + x)]; }
  bool ink(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size && at(x, y) != kIconBg; }
  // The first and last inked column of a row (-1, -1 when empty).
  std::pair<int, int> RowSpan(int y) const {
    int first = -1, last = -1;
    for (int x = 0; x < size; ++x)
      if (ink(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  int CountInColumn(int x, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += ink(x, y);
    return n;
  }
  int CountInRow(int y, int x0, int x1) const {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += ink(x, y);
    return n;
  }
};

inline PaintedIcon PaintIcon(int index, int size, bool widePen = true, int drawnSize = -1) {
  EXPECT_TRUE(Ui::EnsureGuiContext());
  PaintedIcon out;
  out.size = size;
  const int image = Ui::CreateImage(Ui::Any, size, size, kIconBg | int(0xFF000000u));
  EXPECT_GE(image, 0);
  EXPECT_TRUE(Ui::StartDrawingImage(image));
  PaintToolbarIcon(index, kIconFg | (int64_t(255) << 24), kIconBg, drawnSize < 0 ? size : drawnSize, widePen);
  Ui::StopDrawing();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.pixels.push_back(Ui::GetImagePixel(image, x, y) & 0xFFFFFF);
  Ui::FreeImage(image);
  return out;
}
