// The row renderer's decisions: what one display row of an editor pane shows, laid out as a draw
// list (draw_list.h) across the width it is given — background, highlight-rule and log colours,
// the caret-line band, indent guides, find-match boxes, the selection, the gutter with the line
// number and a bookmark or rule mark, the syntax-coloured text with its encoding-error cells and
// the carets. Table rows go to the grid row layouts (csv_row_layout.h); rows of the side-by-side
// diff belong to that view's own row painter.
//
// Geometry: text x = gutter width + (visual column - first visible column) x G_CharWidth; a row
// is G_LineHeight high. Colours come from AppConfig's theme and log colours. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct DrawList;
struct EditorSession;

// The pane the renderer draws for (0 or 1): the split painter sets it around each pane.
inline int64_t G_PaneBeingDrawn = 0;
// Raised by the canvas at the start of each paint: what the rows of a long line share (its
// highlight-rule colours) is worked out once per paint, not once per row.
inline int64_t G_RowLayoutPass = 0;

inline constexpr int64_t kEncodingErrorCellColor = 220 | (40 << 8) | (40 << 16);
inline constexpr int64_t kStyledSliceLimit = 4000;

enum RowLayoutResult : int { kRowLaidOut = 0, kRowIsDiffRow = 1 };
// Lays display row `row` of the session at pixel row y into `list`; kRowIsDiffRow (nothing laid)
// while the side-by-side diff is shown.
int LayoutTextRow(EditorSession* session, int64_t row, int64_t y, int64_t width, DrawList& list);
// The visible slice of a line (starting at visual column startColumn) from the gutter on, in
// syntax colours over `color`, with the line's encoding-error cells.
// `lineText` (optional) is the line's display text when the caller has it already (of a line
// without tabs any part of it that holds the slice will do: it is read only for tab columns).
void LayoutStyledLineText(EditorSession* session, int64_t line, int64_t y, int64_t startColumn,
                          const std::u16string& slice, int64_t color, DrawList& list,
                          const std::u16string* lineText = nullptr);
// The encoding errors of a line that fall in the visible slice: a red cell with the character
// (or U+FFFD) in white. `lineText` (optional) is the line's display text when the caller has it.
void LayoutEncodingErrorMarks(EditorSession* session, int64_t line, int64_t y, int64_t firstColumn,
                              const std::u16string& visibleText, DrawList& list,
                              const std::u16string* lineText = nullptr);
// 18 x G_CharWidth, at least 48 pixels: how far past the width grid columns are laid.
int64_t GetGridOverscanWidth(EditorSession* session);
