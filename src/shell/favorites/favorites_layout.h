// Where the chips of the favourites bar go: one rounded chip per favourite, left to right,
// wrapping onto further rows, so the strip grows in height with the favourites. Sizes are the
// logical sizes of the design scaled to device pixels (dots per inch / 96). Pure geometry: the
// bar measures its labels with the strip font and hands the widths in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ChipRect {
  int x = 0, y = 0, width = 0, height = 0;  // device pixels of the strip
};

struct FavoritesBarLayout {
  std::vector<ChipRect> chips;
  int deviceHeight = 0;   // 0 without favourites
  int logicalHeight = 0;
};

// A logical size in device pixels at a scale.
int ScaledPx(double logical, double scale);
// labelWidths: the measured width of each chip's label; textHeight: that of "Mg"; stripWidth:
// the strip's logical width.
FavoritesBarLayout LayoutFavoritesBar(const std::vector<int>& labelWidths, int textHeight, int stripWidth,
                                      double scale);
// The chip label of a path: its file name, or the whole path when that is empty.
std::u16string FavoriteChipLabel(const std::string& path);
// The label shortened to fit maxWidth: while it is wider and longer than 4 characters, all but
// its last 4 characters followed by "..." (one character fewer each round).
std::u16string ShortenChipLabel(std::u16string label, int maxWidth, const std::function<int(const std::u16string&)>& width);
// The index of the first chip holding the point (right and bottom edges outside), -1 when none.
int HitTestChips(const std::vector<ChipRect>& chips, int x, int y);
