// Which rows of the editor canvas a repaint paints: the session's dirty display rows while the
// view has not scrolled since the last paint, every visible row once it has (or, when the canvas
// moved what it painted with the view, the rows that uncovered and the dirty ones). The repaint
// record (the first and last row the last single-pane repaint painted, and the rows it moved the
// image by) is kept for the view's checks.
// GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline int64_t G_LastPaintFirstLine = -1;
inline int64_t G_LastPaintLastLine = -1;
// The rows the last single-pane repaint moved the painted image by before it painted (0: none;
// MovedPaneRowsToPaint): the rows it did not paint show what the rows so many below (above, when
// negative) showed before.
inline int64_t G_LastPaintMovedRows = 0;

struct CanvasRowRange {
  int64_t first = -1, last = -1;  // display rows; first > last: nothing to paint
  bool reachesBottom = false;     // the last visible row is in it (the area below gets filled)
};

// Takes the session's dirty range (leaving none). An empty dirty range paints nothing.
bool TakeDirtyRows(EditorSession* session, int64_t* first, int64_t* last);
// The rows of a single-pane repaint from a dirty range: all visible rows when the top row moved
// since the last paint, else the range clipped to them; recorded as the repaint record.
CanvasRowRange SinglePaneRowsToPaint(EditorSession* session, int64_t dirtyFirst, int64_t dirtyLast);
// After a repaint: the top row it painted for.
void NoteCanvasPainted(EditorSession* session);

// A single-pane repaint once the painted image has been moved with the view by `moved` rows (the
// top's change since the last paint, 0 < |moved| < the visible rows) on a canvas `height` pixels
// high with rows of `lineHeight`: the rows whose pixels the move left stale (`uncovered`: the
// last rows when the view went down, the first when it went up) and the dirty rows among the
// others, both clipped to the visible rows. The repaint record spans both.
struct MovedPaneRows {
  CanvasRowRange uncovered, dirty;
};
MovedPaneRows MovedPaneRowsToPaint(EditorSession* session, int64_t dirtyFirst, int64_t dirtyLast, int64_t moved,
                                   int64_t height, int64_t lineHeight);
