// The favourites bar's geometry; see favorites_layout.h.
#include "shell/favorites/favorites_layout.h"

#include <algorithm>
#include <cmath>

#include "core/text/text_utf.h"

// Places chips in rows, makes their labels and finds the chip at a point. The layout works in
// device pixels throughout and turns only the total height back into logical units. A scale of 0
// or less counts as 1.
int ScaledPx(double logical, double scale) { return int(std::lround(logical * (scale > 0 ? scale : 1.0))); }

FavoritesBarLayout LayoutFavoritesBar(const std::vector<int>& labelWidths, int textHeight, int stripWidth,
                                      double scale) {
  FavoritesBarLayout out;
  if (labelWidths.empty()) return out;
  const int padX = ScaledPx(4, scale), padY = ScaledPx(3, scale);
  const int chipHeight = std::max(textHeight + 2 * ScaledPx(4, scale), ScaledPx(18, scale));
  // The right limit for chips. At scale 1 a strip of 200 gives 196; one of 10 still gives 28,
  // which leaves a chip 24 wide.
  const int usable = std::max(ScaledPx(stripWidth, scale) - padX, padX + ScaledPx(24, scale));
  int x = padX, y = padY;
  for (const int labelWidth : labelWidths) {
    const int width = std::min(std::max(labelWidth + 2 * ScaledPx(10, scale), ScaledPx(32, scale)), usable - padX);
    // The first chip of a row never wraps, which would leave an empty row. With limit 196, a
    // second chip of 100 would end at 208 and moves down.
    if (x != padX && x + width > usable) {
      x = padX;
      y += chipHeight + ScaledPx(3, scale);
    }
    out.chips.push_back({x, y, width, chipHeight});
    x += width + padX;
  }
  out.deviceHeight = y + chipHeight + ScaledPx(3, scale);
  // Rounded up so the bottom is not cut off: 46 device pixels at scale 1.5 become 31.
  out.logicalHeight = std::max(1, int(std::ceil(out.deviceHeight / (scale > 0 ? scale : 1.0))));
  return out;
}

std::u16string FavoriteChipLabel(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return Utf8ToUtf16(name.empty() ? path : name);
}

// The result can still be wider than maxWidth, since shortening stops at 4 characters.
std::u16string ShortenChipLabel(std::u16string label, int maxWidth,
                                const std::function<int(const std::u16string&)>& width) {
  while (label.size() > 4 && width(label) > maxWidth) label = label.substr(0, label.size() - 4) + u"...";
  return label;
}

int HitTestChips(const std::vector<ChipRect>& chips, int x, int y) {
  for (size_t i = 0; i < chips.size(); ++i) {
    const ChipRect& r = chips[i];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return int(i);
  }
  return -1;
}
