// Scroll bar geometry; see scroll_bar_geometry.h.
#include "view/chrome/scroll_bar_geometry.h"

#include <algorithm>

// Turns a bar length and a scroll range into a track and thumb, and turns thumb or click positions
// back into scroll positions from the same ScrollThumb. A bar of 104 with 1000 rows, 100 per page
// and position 450 gives a track of 100 and a largest position of 900. The proportional thumb of
// 10 is raised to 24, which leaves a travel of 76 and a thumb start of 2 + 38 = 40.
// ScrollPositionForThumb takes 40 back to 450.
ScrollThumb ComputeScrollThumb(int64_t barLength, int64_t total, int64_t perPage, int64_t position, int columns) {
  ScrollThumb t;
  t.trackStart = kScrollTrackInset;
  t.trackLength = std::max<int64_t>(1, barLength - 2 * kScrollTrackInset);
  total = std::max<int64_t>(1, total);
  perPage = std::clamp<int64_t>(perPage, 1, total);
  t.largest = std::max<int64_t>(0, total - perPage);
  if (columns && t.largest > 0) ++t.largest;
  t.thumbLength = t.trackLength;
  if (t.largest > 0) {
    int64_t thumb = int64_t(double(perPage) * double(t.trackLength) / double(total));
    thumb = std::max(thumb, kScrollThumbMinimum);
    // The inner max keeps this cap from falling below the minimum on a short track. The next line
    // then lets the thumb fill a track under 24, which leaves no travel, and both reverse mappings
    // answer 0.
    thumb = std::min(thumb, std::max(kScrollThumbMinimum, t.trackLength - 6));
    t.thumbLength = std::min(thumb, t.trackLength);
  }
  const int64_t travel = t.trackLength - t.thumbLength;
  t.thumbStart = t.trackStart;
  if (t.largest > 0 && travel > 0)
    t.thumbStart += int64_t(double(std::clamp<int64_t>(position, 0, t.largest)) * double(travel) / double(t.largest));
  return t;
}

int64_t ScrollPositionForThumb(const ScrollThumb& t, int64_t thumbStart) {
  const int64_t travel = t.trackLength - t.thumbLength;
  if (t.largest <= 0 || travel <= 0) return 0;
  const int64_t at = std::clamp<int64_t>(thumbStart, t.trackStart, t.trackStart + travel);
  return std::clamp<int64_t>(int64_t(double(at - t.trackStart) * double(t.largest) / double(travel)), 0, t.largest);
}

int64_t ScrollPositionForJump(const ScrollThumb& t, int64_t point) {
  const int64_t travel = t.trackLength - t.thumbLength;
  if (t.largest <= 0 || travel <= 0) return 0;
  // Unlike the thumb mapping, the point is not clamped beforehand; a click near either end may
  // give a value outside the range, and the final clamp brings it back.
  const double at = double(point - t.thumbLength / 2 - t.trackStart);
  return std::clamp<int64_t>(int64_t(at * double(t.largest) / double(travel)), 0, t.largest);
}
