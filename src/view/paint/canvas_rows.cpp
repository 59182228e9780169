// The rows a repaint paints; see canvas_rows.h.
#include "view/paint/canvas_rows.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "view/paint/session_viewport.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

// Clears the range before looking at it, so a second call with no new marking in between returns
// false. On false the two outputs stay unwritten.
bool TakeDirtyRows(EditorSession* s, int64_t* first, int64_t* last) {
  if (!s) return false;
  SessionViewport& v = SessionViewportOf(s);
  const int64_t f = v.firstDirtyRow, l = v.lastDirtyRow;
  v.firstDirtyRow = v.lastDirtyRow = -1;
  if (f < 0) return false;
  *first = f;
  *last = std::max(f, l);
  // A last row below the first still gives one row.
  return true;
}

CanvasRowRange SinglePaneRowsToPaint(EditorSession* s, int64_t dirtyFirst, int64_t dirtyLast) {
  CanvasRowRange r;
  if (!s) return r;
  const int64_t top = PaneStateOf(s).TopLineValue;
  const int64_t bottom = top + std::max<int64_t>(1, G_VisibleRows) - 1;
  // The stored top comes from NoteCanvasPainted; without that call after a scroll, each later
  // repaint would take every visible row.
  if (top != PaneStateOf(s).topLineAtLastPaint) {
    r.first = top;
    r.last = bottom;
  } else {
    // With top 100, 40 visible rows and dirty rows 90 to 105, this leaves 100 to 105.
    r.first = std::max(dirtyFirst, top);
    r.last = std::min(dirtyLast, bottom);
  }
  // Leaves before the record is written, so it still describes the previous paint.
  if (r.first > r.last) return r;
  r.reachesBottom = r.last == bottom;
  G_LastPaintFirstLine = r.first;
  G_LastPaintLastLine = r.last;
  G_LastPaintMovedRows = 0;
  return r;
}

void NoteCanvasPainted(EditorSession* s) {
  if (s) PaneStateOf(s).topLineAtLastPaint = PaneStateOf(s).TopLineValue;
}

MovedPaneRows MovedPaneRowsToPaint(EditorSession* s, int64_t dirtyFirst, int64_t dirtyLast, int64_t moved,
                                   int64_t height, int64_t lineHeight) {
  MovedPaneRows r;
  if (!s || moved == 0 || lineHeight < 1) return r;
  const int64_t top = PaneStateOf(s).TopLineValue;
  const int64_t rows = std::max<int64_t>(1, G_VisibleRows);
  const int64_t bottom = top + rows - 1;
  if (moved > 0) {
    // The image went up: the band of moved rows at its foot is stale, and every row reaching
    // into it (a part-shown last row too).
    const int64_t staleFrom = std::max<int64_t>(0, height - moved * lineHeight);
    // With height 605, line height 20 and moved 3, staleFrom is 545, so painting starts at top +
    // 27, whose pixels begin at 540.
    r.uncovered.first = top + std::min(rows - 1, staleFrom / lineHeight);
    r.uncovered.last = bottom;
  } else {
    r.uncovered.first = top;
    // Moved -3 with top 50 gives rows 50 to 52.
    r.uncovered.last = std::min(bottom, top - moved - 1);
  }
  r.uncovered.reachesBottom = r.uncovered.last == bottom;
  // The dirty rows the uncovered ones do not already hold.
  r.dirty.first = std::max(dirtyFirst, moved > 0 ? top : r.uncovered.last + 1);
  // Ending just before the uncovered rows keeps a row from being painted twice.
  r.dirty.last = std::min(dirtyLast, moved > 0 ? r.uncovered.first - 1 : bottom);
  r.dirty.reachesBottom = r.dirty.first <= r.dirty.last && r.dirty.last == bottom;
  // An empty dirty range can hold far-off bounds, so it must not widen the record.
  G_LastPaintFirstLine = r.dirty.first <= r.dirty.last ? std::min(r.uncovered.first, r.dirty.first) : r.uncovered.first;
  G_LastPaintLastLine = r.dirty.first <= r.dirty.last ? std::max(r.uncovered.last, r.dirty.last) : r.uncovered.last;
  G_LastPaintMovedRows = moved;
  return r;
}
