// Painting one display row of the side-by-side diff view: file A's line in the left pane, file
// B's in the right, a 6-pixel gap between them, each pane with its line number (or "-" on a gap),
// a "- ", "+ " or "~ " marker before the text and the background of the row's kind
// (search/diff/side_by_side_diff.h); there is no marking inside a line. Both panes scroll by the
// session's first column; the caret is drawn in the pane that holds it (G_DiffActiveSide).
// The layout is a draw list (view/paint/draw_list.h), so it can be checked without a window; the
// editor renderer calls DrawSideBySideDiffRows for each visible row. GUI thread only.
#pragma once

#include <cstdint>

struct DrawList;
struct EditorSession;

void LayoutSideBySideDiffRow(EditorSession* session, int64_t row, int64_t y, int64_t canvasWidth, DrawList& list);
// Paints the row on the drawing target that is open.
void DrawSideBySideDiffRows(int64_t row, int64_t y, int64_t canvasWidth);
