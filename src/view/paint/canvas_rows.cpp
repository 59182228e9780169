// The rows a repaint paints; see canvas_rows.h.
#include "view/paint/canvas_rows.h"

#include <algorithm>

#include "core/document/session/editor_session.h"

bool TakeDirtyRows(EditorSession* s, int64_t* first, int64_t* last) {
  if (!s) return false;
  SessionViewport& v = s->viewport;
  const int64_t f = v.firstDirtyRow, l = v.lastDirtyRow;
  v.firstDirtyRow = v.lastDirtyRow = -1;
  if (f < 0) return false;
  *first = f;
  *last = std::max(f, l);
  return true;
}

CanvasRowRange SinglePaneRowsToPaint(EditorSession* s, int64_t dirtyFirst, int64_t dirtyLast) {
  CanvasRowRange r;
  if (!s) return r;
  const int64_t top = s->view.TopLineValue;
  const int64_t bottom = top + std::max<int64_t>(1, G_VisibleRows) - 1;
  if (top != s->view.topLineAtLastPaint) {
    r.first = top;
    r.last = bottom;
  } else {
    r.first = std::max(dirtyFirst, top);
    r.last = std::min(dirtyLast, bottom);
  }
  if (r.first > r.last) return r;
  r.reachesBottom = r.last == bottom;
  G_LastPaintFirstLine = r.first;
  G_LastPaintLastLine = r.last;
  return r;
}

void NoteCanvasPainted(EditorSession* s) {
  if (s) s->view.topLineAtLastPaint = s->view.TopLineValue;
}
