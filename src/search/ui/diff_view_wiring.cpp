// The side-by-side diff view's start-up registration; see diff_view_wiring.h.
#include "search/ui/diff_view_wiring.h"

#include <algorithm>

#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"
#include "search/ui/side_by_side_rows.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"

// Fills the editor view's search slots with functions that forward to the side-by-side diff code
// for rows, texts, painting and hunks. The active side is read from G_DiffActiveSide at each call
// and not at registration, so a later change of side takes effect at once; a value other than 1
// means side 0. The row width is the larger of the two sides' maximum, so it covers the widest
// line of either.
void RegisterSideBySideDiffView() {
  ViewSearchSlots& view = G_ViewSearchSlots;
  view.sideBySideRowOfLine = [](EditorSession*, int64_t line) {
    return GetSideBySideRowOfLine(G_DiffActiveSide == 1 ? 1 : 0, line);
  };
  // A row's text is the line of the pane that holds the caret.
  view.sideBySideRowText = [](EditorSession*, int64_t row) {
    const int side = G_DiffActiveSide == 1 ? 1 : 0;
    return GetSideBySideLineText(side, GetSideBySideRowLine(side, row));
  };
  view.sideBySideActiveLine = [](int64_t row) { return GetSideBySideRowLine(G_DiffActiveSide == 1 ? 1 : 0, row); };
  view.sideBySideMaxRowWidth = [] { return std::max(GetDiffSideMaxLineWidth(0), GetDiffSideMaxLineWidth(1)); };
  view.diffHunkCount = [] { return DiffHunkCount(); };
  view.drawSideBySideRow = [](int64_t row, int64_t y, int64_t width) { DrawSideBySideDiffRows(row, y, width); };
  view.currentDiffHunk = [] { return G_CurrentDiffHunk; };
  view.diffHunkLines = [](EditorSession* session) { return DiffHunkLinesOf(session); };
}
