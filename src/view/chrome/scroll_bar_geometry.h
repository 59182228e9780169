// The geometry of the custom scroll bars: the track inside the bar, the proportional thumb and
// the largest scroll position, along either axis, and the way back from a thumb position to a
// scroll position. Row counts are 64-bit; every proportional mapping is computed in double
// precision and truncated toward zero, so billions of rows still map across the whole track.
//
// The track starts 2 pixels into the bar and is the bar's length less 4 (at least 1); a thumb is
// at least 24 pixels, at most max(24, track - 6) and at most the track. Pure functions.
#pragma once

#include <cstdint>

inline constexpr int64_t kScrollTrackInset = 2;
inline constexpr int64_t kScrollThumbMinimum = 24;

struct ScrollThumb {
  int64_t trackStart = 0, trackLength = 1;
  int64_t thumbStart = 0, thumbLength = 1;
  int64_t largest = 0;  // the largest scroll position (0: nothing to scroll)
};

// Vertical: total rows, rows per page, top row. Horizontal (columns = 1): the largest position
// gets one more column of travel, as the horizontal range is one column longer.
ScrollThumb ComputeScrollThumb(int64_t barLength, int64_t total, int64_t perPage, int64_t position, int columns = 0);
// The scroll position for a thumb whose start is at `thumbStart` (clamped to the travel).
int64_t ScrollPositionForThumb(const ScrollThumb& thumb, int64_t thumbStart);
// The jump of a Ctrl or middle click at `point`: the thumb centred there.
int64_t ScrollPositionForJump(const ScrollThumb& thumb, int64_t point);
