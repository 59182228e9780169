// Painting rows of the side-by-side diff view; see side_by_side_rows.h.
#include "search/ui/side_by_side_rows.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/number_text.h"
#include "search/diff/side_by_side_diff.h"
#include "view/paint/draw_list.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/ui/draw_list_painter.h"
#include "view/wiring/view_settings.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

// Lays out one row of the two-pane diff as boxes and texts in a draw list, which
// DrawSideBySideDiffRows then paints. The layout splits the width into two panes, picks
// backgrounds and markers from the row's kind bits, and adds the fills first, the texts over them
// and the caret last. Line numbers and texts come from the shared diff map, which has to be
// ensured before a row is asked for.
constexpr int64_t kGap = 6;
constexpr size_t kMaxTextChars = 4000;

// One side of the row. The line is zero-based and negative on a gap; the marker has two characters
// in every case, so the text starts at the same column in both panes.
struct Pane {
  int64_t x = 0, width = 0;
  int64_t background = 0;
  std::u16string marker = u"  ";
  int64_t line = -1;
};

}  // namespace

void LayoutSideBySideDiffRow(EditorSession* s, int64_t row, int64_t y, int64_t width, DrawList& list) {
  const ThemeConfig& t = AppConfig.Theme;
  // The character width is a divisor below, so a metric of 0 is raised to 1.
  const int64_t lh = std::max<int64_t>(1, G_LineHeight), cw = std::max<int64_t>(1, G_CharWidth);
  // Without a map or rows the row is still cleared to the background; this stands before the
  // session check, so it happens without a session too.
  if (!EnsureSideBySideDiffMap(0) || GetSideBySideRowCount() < 1) {
    list.Box(0, y, width, lh, t.BgColor);
    return;
  }
  if (!s) return;
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t minimum = gutter + 8;
  Pane pane[2];
  // With width 1006 and a gutter of 60, the left pane is 500 wide and the right one runs from 506
  // for 500.
  pane[0].width = std::max((width - kGap) / 2, minimum);
  pane[1].x = pane[0].width + kGap;
  pane[1].width = width - pane[1].x;
  // On a narrow canvas the right pane keeps its minimum and may cover the gap: width 120 and
  // gutter 60 put it at 68, running to 136. Its box is added after the gap's and so paints over
  // it.
  if (pane[1].width < minimum) {
    pane[1].width = minimum;
    pane[1].x = std::max(width - pane[1].width, pane[0].width);
  }
  const int kind = GetSideBySideRowKind(row);
  for (int side = 0; side < 2; ++side) {
    pane[side].line = GetSideBySideRowLine(side, row);
    pane[side].background = t.BgColor;
  }
  // Later tests overwrite earlier ones: the current hunk wins over a changed one, and a line
  // present on one side only wins over both.
  if (kind & kRowLeftChanged) pane[0].background = t.DiffLeftHunkBgColor;
  if (kind & kRowLeftCurrent) pane[0].background = t.DiffLeftActiveBgColor;
  if (kind & kRowRightChanged) pane[1].background = t.DiffRightHunkBgColor;
  if (kind & kRowRightCurrent) pane[1].background = t.DiffRightActiveBgColor;
  if ((kind & kRowLeftChange) && pane[0].line >= 0 && pane[1].line < 0) {
    pane[0].background = t.DiffRemovedBgColor;
    pane[0].marker = u"- ";
  } else if ((kind & kRowRightChange) && pane[1].line >= 0 && pane[0].line < 0) {
    pane[1].background = t.DiffAddedBgColor;
    pane[1].marker = u"+ ";
  } else {
    if (kind & kRowLeftChange) pane[0].marker = u"~ ";
    if (kind & kRowRightChange) pane[1].marker = u"~ ";
  }
  list.Box(pane[0].x, y, pane[0].width, lh, pane[0].background);
  list.Box(pane[0].width, y, kGap, lh, t.DiffPaneGapColor);
  list.Box(pane[1].x, y, pane[1].width, lh, pane[1].background);
  const int64_t firstColumn = std::max<int64_t>(0, PaneStateOf(s).firstColumnPane0);
  for (int side = 0; side < 2; ++side) {
    const Pane& p = pane[side];
    const bool inFile = p.line >= 0 && p.line < GetSideBySideLineCount(side);
    if (inFile)
      list.Text(p.x + 5, y, FormatIntU16(p.line + 1), t.LineNumberColor);
    else
      list.Text(p.x + 5, y, u"-", t.FillerColor);
    const int64_t columns = std::max<int64_t>(1, (p.width - gutter - 2) / cw);
    std::u16string text = p.marker;
    if (inFile) text += GetSideBySideLineText(side, p.line);
    // The marker scrolls with the text: a first column of 3 turns "+ abc" into "bc". The size test
    // is needed because substr throws when the start lies past the end.
    text = size_t(firstColumn) < text.size() ? text.substr(size_t(firstColumn), size_t(columns)) : std::u16string();
    if (text.size() > kMaxTextChars) text.resize(kMaxTextChars);
    list.Text(p.x + gutter, y, std::move(text), t.TextColor);
  }
  if (CaretOf(s).blinkPhase && row == CaretOf(s).caretLine) {
    const Pane& p = pane[G_DiffActiveSide == 1 ? 1 : 0];
    // Column 0 of the text stands after the marker.
    const int64_t column = CaretOf(s).caretColumn + int64_t(p.marker.size());
    // With gutter 60, character width 8, caret column 5 and no scrolling, the caret stands 60 + 7
    // * 8 = 116 pixels into the pane.
    const int64_t x = std::max(p.x + gutter, p.x + gutter + (column - firstColumn) * cw);
    if (x >= p.x + gutter - 2 && x < p.x + p.width) list.Box(x, y, 2, lh, t.CaretColor);
  }
}

void DrawSideBySideDiffRows(int64_t row, int64_t y, int64_t width) {
  DrawList list;
  LayoutSideBySideDiffRow(GetSessionOrActive(nullptr), row, y, width, list);
  PaintDrawList(list);
}
