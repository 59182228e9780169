// The scroll overview: the marks beside the vertical scroll bar (search hits, diff hunks, the
// active hunk), one byte per pixel row of the strip, rebuilt only when one of their inputs
// changed; and the progress of a running line filter, CSV sort or diff, published for the
// scroll-bar painter. GUI thread only, except the published progress (atomics, read anywhere).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct EditorSession;

struct ScrollOverviewInputs {
  const EditorSession* session = nullptr;
  int64_t height = 0, total = 0, revision = 0, findStamp = 0, fileResults = 0, matches = 0, hunks = 0,
          currentHunk = -1, filterActive = 0, filterApplied = 0, wrapMode = 0, highlight = 0;
  bool operator==(const ScrollOverviewInputs&) const = default;
};

struct ScrollOverview {
  int64_t height = 0;
  std::vector<uint8_t> search, diff, activeDiff;
  int dirty = 1;
  ScrollOverviewInputs built;
};
inline ScrollOverview G_ScrollOverview;

inline std::atomic<int64_t> G_ScrollProgressPercent{0};
inline std::atomic<int64_t> G_ScrollProgressKind{0};

// The strip's pixel row of a display row: trunc(row x (height - 1) / (total - 1)), 0 for a
// total of 1 or less, clamped to the strip.
int64_t OverviewPixelOfRow(int64_t row, int64_t total, int64_t height);
// Rebuilds the marks for a strip of `height` pixel rows.
void BuildScrollOverviewMarkers(EditorSession* session, int64_t height);
// The active session's marks, rebuilt when forced or when an input changed, and the progress.
void UpdateScrollOverview(EditorSession* session, int force, int64_t height);
