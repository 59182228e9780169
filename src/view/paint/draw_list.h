// What a painter of the view decides to draw, as a list of boxes, texts and lines in target
// pixels, before anything is drawn. The view's painters (rows, grid rows, the tab strip, the
// split gap, scroll bars) compute their lists without a window; src/view/ui hands a list to the
// window runtime's drawing calls in order, so later items cover earlier ones. Colours pack
// red + 256 * green + 65536 * blue. Texts are drawn with their top-left corner at (x, y) on a
// transparent background in the font the target has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DrawItem {
  enum Kind : uint8_t { kBox, kText, kLine };
  Kind kind = kBox;
  int x = 0, y = 0;
  int width = 0, height = 0;  // kBox; kLine: the end point (x2 = width, y2 = height)
  int color = 0;
  std::u16string text;        // kText
};

struct DrawList {
  std::vector<DrawItem> items;
  void Box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t color) {
    if (width > 0 && height > 0) items.push_back({DrawItem::kBox, int(x), int(y), int(width), int(height), int(color), {}});
  }
  void Text(int64_t x, int64_t y, std::u16string text, int64_t color) {
    if (!text.empty()) items.push_back({DrawItem::kText, int(x), int(y), 0, 0, int(color), std::move(text)});
  }
  void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t color) {
    items.push_back({DrawItem::kLine, int(x1), int(y1), int(x2), int(y2), int(color), {}});
  }
  void Clear() { items.clear(); }
};

// Per channel (weightA x a + weightB x b) / (weightA + weightB), integer division: the blends
// of the painters ((7 x background + line numbers) / 8 and the like).
inline int64_t MixColors(int64_t a, int64_t weightA, int64_t b, int64_t weightB) {
  const int64_t sum = weightA + weightB;
  int64_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int64_t channel = (weightA * ((a >> shift) & 255) + weightB * ((b >> shift) & 255)) / (sum > 0 ? sum : 1);
    out |= (channel & 255) << shift;
  }
  return out;
}
