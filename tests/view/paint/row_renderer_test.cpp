// The row renderer's layout on 8 x 16 cells with a 60-pixel gutter: the caret bar, the selection
// (not the line break), the gutter marks, continuation rows, inactive panes, encoding-error
// cells, syntax colours, and which rows a repaint paints.
#include "view/paint/row_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/document/settings_record.h"
#include "tests/view/caret_fixture.h"
#include "view/paint/canvas_rows.h"
#include "view/paint/draw_list.h"
#include "view/carets/selections.h"
#include "view/highlight/token_colors.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "view/paint/session_viewport.h"
#include "search/state/find_marks_state.h"
#include "view/rows/session_view_layout.h"
#include "search/state/find_texts_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

class RowFixture : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    ConfigSetDefaults();
  }
  DrawList Row(EditorSession* s, int64_t row, int64_t width = 800) {
    DrawList list;
    EXPECT_EQ(LayoutTextRow(s, row, 0, width, list), kRowLaidOut);
    return list;
  }
  static std::vector<DrawItem> Boxes(const DrawList& list, int64_t color) {
    std::vector<DrawItem> out;
    for (const DrawItem& i : list.items)
      if (i.kind == DrawItem::kBox && i.color == int(color)) out.push_back(i);
    return out;
  }
  static bool HasText(const DrawList& list, const std::u16string& text) {
    return std::any_of(list.items.begin(), list.items.end(),
                       [&](const DrawItem& i) { return i.kind == DrawItem::kText && i.text == text; });
  }
};

TEST_F(RowFixture, TheCaretIsATwoPixelBarAtItsColumn) {
  EditorSession* s = Active(u"abcdef\nxyz");
  Caret(s, 0, 3);
  const std::vector<DrawItem> carets = Boxes(Row(s, 0), AppConfig.Theme.CaretColor);
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_EQ(carets[0].x, 84);
  EXPECT_EQ(carets[0].width, 2);
  EXPECT_EQ(carets[0].height, 16);
  EXPECT_TRUE(Boxes(Row(s, 1), AppConfig.Theme.CaretColor).empty());
  CaretOf(s).blinkPhase = 0;  // the hidden phase of the blink
  EXPECT_TRUE(Boxes(Row(s, 0), AppConfig.Theme.CaretColor).empty());
  CaretOf(s).blinkPhase = 1;
  PaneStateOf(s).splitMode = 1;  // split view: only the active pane shows it
  PaneStateOf(s).activePane = 1;
  G_PaneBeingDrawn = 0;
  EXPECT_TRUE(Boxes(Row(s, 0), AppConfig.Theme.CaretColor).empty());
  G_PaneBeingDrawn = 1;
  EXPECT_EQ(Boxes(Row(s, 0), AppConfig.Theme.CaretColor).size(), 1u);
  G_PaneBeingDrawn = 0;
  PaneStateOf(s).splitMode = 0;
}

TEST_F(RowFixture, TheSelectionFillsItsColumnsButNotTheLineBreak) {
  EditorSession* s = Active(u"abcdef\nxyz");
  SetStreamSelection(2, 9, s);  // "cdef\nxy"
  const std::vector<DrawItem> first = Boxes(Row(s, 0), AppConfig.Theme.SelectionColor);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].x, 60 + 16);
  EXPECT_EQ(first[0].width, 4 * 8);  // up to the line's end, the break not shown
  const std::vector<DrawItem> second = Boxes(Row(s, 1), AppConfig.Theme.SelectionColor);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].x, 60);
  EXPECT_EQ(second[0].width, 16);
}

TEST_F(RowFixture, GutterMarksAndContinuationRows) {
  EditorSession* s = Active(u"hello world foo\nb");
  FindMarksOf(s).bookmarks[0] = 1;
  const DrawList row = Row(s, 0);
  EXPECT_TRUE(HasText(row, u"1"));
  const std::vector<DrawItem> marks = Boxes(row, 32 | (96 << 8) | (208 << 16));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].x, 60 - 13);
  Wrap(1, 10);
  EXPECT_TRUE(HasText(Row(s, 0), u"1"));
  EXPECT_FALSE(HasText(Row(s, 1), u"1"));  // the continuation of line 1
  EXPECT_TRUE(HasText(Row(s, 2), u"2"));
  ViewLayoutOf(s).gutterWidthPx = 19;  // too narrow for the mark
  EXPECT_TRUE(Boxes(Row(s, 0), 32 | (96 << 8) | (208 << 16)).empty());
}

TEST_F(RowFixture, RowsPastTheEndShowOnlyTheBackground) {
  EditorSession* s = Active(u"a");
  const DrawList list = Row(s, 5);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].color, int(AppConfig.Theme.BgColor));
  EXPECT_EQ(list.items[0].width, 800);
}

TEST_F(RowFixture, EncodingErrorsFillTheirCellWhenShown) {
  EditorSession* s = Active(u"0123456789abcdef");
  EncodingErrorRecord e;
  e.line = 0;
  e.column = 5;
  s->encodingErrors.list.push_back(e);
  s->encodingErrors.count = 1;
  DrawList list;
  LayoutStyledLineText(s, 0, 0, 3, u"3456789abcdef", AppConfig.Theme.TextColor, list);
  const std::vector<DrawItem> cells = Boxes(list, kEncodingErrorCellColor);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].x, 76);
  list.Clear();
  LayoutStyledLineText(s, 0, 0, 10, u"abcdef", AppConfig.Theme.TextColor, list);
  EXPECT_TRUE(Boxes(list, kEncodingErrorCellColor).empty());  // scrolled past it
  // A tab before the error moves its cell to the expanded column.
  EditorSession* t = Active(u"\tab");
  e.column = 1;
  t->encodingErrors.list.push_back(e);
  list.Clear();
  LayoutStyledLineText(t, 0, 0, 0, u"    ab", AppConfig.Theme.TextColor, list);
  ASSERT_EQ(Boxes(list, kEncodingErrorCellColor).size(), 1u);
  EXPECT_EQ(Boxes(list, kEncodingErrorCellColor)[0].x, 60 + 4 * 8);
}

TEST_F(RowFixture, TokenColorsMixWithTheDefault) {
  EXPECT_EQ(GetTokenColor(201, 0xFFFFFF), 186 | (215 << 8) | (165 << 16));
  EXPECT_EQ(GetTokenColor(102, 0x123456), 0x123456);
  EXPECT_EQ(GetTokenColor(406, 0), MixColors(0, 1, AppConfig.LogColors.log_color_error, 2));
}

// A long line without tabs is shown from a window around the columns a row asks for: each
// scroll, its find boxes and its selection far along it, and its wrapped rows are the line's own,
// while the screen holds a small part of it. Typing or deleting in it keeps it so without
// searching it for a tab again; a typed tab makes it whole.
TEST_F(RowFixture, ALongLineWithoutTabsIsShownFromAWindow) {
  std::u16string line;
  for (int k = 0; line.size() < 400000; ++k) {
    for (const char c : "w" + std::to_string(k) + " ")
      if (c) line += char16_t(c);
  }
  EditorSession* s = Active(u"top\n" + line + u"\nend");
  const int64_t columns = (800 - 60 - 2) / 8, lineStart = 4;
  const auto held = [&] { return SessionViewportOf(s).ViewportCache.at(1).text.size(); };
  for (const int64_t scroll : {int64_t(0), int64_t(3), int64_t(150001), int64_t(line.size()) - 5, int64_t(1000)}) {
    PaneStateOf(s).firstColumnPane0 = scroll;
    EXPECT_TRUE(HasText(Row(s, 1), line.substr(size_t(scroll), size_t(columns)))) << scroll;
    EXPECT_LT(held(), 100000u) << scroll;
  }
  // A match and a selection at column 250,000 and on.
  const int64_t at = int64_t(line.find(u" w", 250000));
  const std::u16string word = line.substr(size_t(at), line.find(u' ', size_t(at) + 1) - size_t(at) + 1);  // " w<k> "
  ASSERT_EQ(line.find(word), size_t(at));
  G_ViewShellSlots.findBarVisible = [] { return true; };
  G_ViewSearchSlots.findTextInLine = [](const std::u16string& text, const std::u16string& needle, int64_t start, int,
                                        int) {
    const size_t p = text.find(needle, size_t(start - 1));
    return p == std::u16string::npos ? int64_t(0) : int64_t(p) + 1;
  };
  FindTextsOf(s).SearchText = word;
  SetStreamSelection(lineStart + at + 2, lineStart + at + 5, s);
  PaneStateOf(s).firstColumnPane0 = at - 10;
  const DrawList row = Row(s, 1);
  const std::vector<DrawItem> found = Boxes(row, AppConfig.Theme.SearchHighlightColor);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].x, 60 + 10 * 8);
  EXPECT_EQ(found[0].width, int64_t(word.size()) * 8);
  const std::vector<DrawItem> selected = Boxes(row, AppConfig.Theme.SelectionColor);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].x, 60 + 12 * 8);
  EXPECT_EQ(selected[0].width, 3 * 8);
  FindTextsOf(s).SearchText.clear();
  ClearSelectionAtCaret(s);
  // Wrapped rows far along the line.
  PaneStateOf(s).firstColumnPane0 = 0;
  Wrap(1, 40);
  Caret(s, 1, 300001);
  const int64_t caretRow = LogicalToVisualRow(s, 1, 300001);
  for (int64_t r = caretRow - 1; r <= caretRow + 1; ++r) {
    int64_t lineOf = 0, start = 0, length = 0;
    ASSERT_EQ(GetVisualRowInfo(s, r, &lineOf, &start, &length, nullptr, 0), 1);
    EXPECT_TRUE(HasText(Row(s, r), line.substr(size_t(start), size_t(length)))) << r;
  }
  Wrap(0, 120);
  // Typing: the line stays a window; a tab makes it whole and expanded.
  PaneStateOf(s).firstColumnPane0 = 199990;
  Row(s, 1);
  Caret(s, 1, 200000);
  InsertTextAtCaret(s, u"Z");
  EXPECT_EQ(SessionViewportOf(s).tabFreeLine, 1);
  line.insert(200000, u"Z");
  EXPECT_TRUE(HasText(Row(s, 1), line.substr(199990, size_t(columns))));
  EXPECT_GE(SessionViewportOf(s).ViewportCache.at(1).length, 0);
  SetStreamSelection(lineStart + 199995, lineStart + 199998, s);  // a selection inside the line deleted
  DeleteForward();
  EXPECT_EQ(SessionViewportOf(s).tabFreeLine, 1);
  line.erase(199995, 3);
  EXPECT_TRUE(HasText(Row(s, 1), line.substr(199990, size_t(columns))));
  Caret(s, 1, 200001);
  InsertTextAtCaret(s, u"\t");
  EXPECT_EQ(SessionViewportOf(s).tabFreeLine, -1);
  line.insert(200001, u"\t");
  const std::u16string expanded = ExpandTabsInLine(line, G_TabSize);
  PaneStateOf(s).firstColumnPane0 = BufferColToVisualCol(line, 199990, G_TabSize);
  EXPECT_TRUE(HasText(Row(s, 1), expanded.substr(size_t(PaneStateOf(s).firstColumnPane0), size_t(columns))));
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.at(1).length, -1);
}

// The rows of a long line with tabs show the cells an expanded copy of the whole line would,
// wrapped or not; the caret bar sits on the row that holds it; the highlight rules are matched
// once for all the rows of the line in one paint, and again in the next paint.
TEST_F(RowFixture, RowsOfALongLineWithTabs) {
  std::u16string line;
  while (line.size() < 100000) line += u"ab\tcdefg hij\t";
  EditorSession* s = Active(u"top\n" + line + u"\nend");
  const std::u16string expanded = ExpandTabsInLine(line, G_TabSize);
  int matched = 0;
  G_ViewDataToolsSlots.matchLineVisual = [&](EditorSession*, const std::u16string&) {
    ++matched;
    return HighlightRuleVisual{};
  };
  const int64_t columns = (800 - 60 - 2) / 8;
  for (const int64_t scroll : {int64_t(0), int64_t(3), int64_t(50001), int64_t(expanded.size()) - 5}) {
    PaneStateOf(s).firstColumnPane0 = scroll;
    const std::u16string shown = expanded.substr(size_t(scroll), size_t(columns));
    EXPECT_TRUE(HasText(Row(s, 1), shown)) << scroll;
  }
  PaneStateOf(s).firstColumnPane0 = 0;
  Wrap(1, 40);
  const int64_t middle = 60001;
  Caret(s, 1, middle);
  const int64_t caretRow = LogicalToVisualRow(s, 1, middle);
  const int64_t before = matched;
  ++G_RowLayoutPass;
  for (int64_t row = caretRow - 2; row <= caretRow + 2; ++row) {
    int64_t lineOf = 0, start = 0, length = 0;
    ASSERT_EQ(GetVisualRowInfo(s, row, &lineOf, &start, &length, nullptr, 0), 1);
    ASSERT_EQ(lineOf, 1);
    const DrawList list = Row(s, row);
    EXPECT_TRUE(HasText(list, expanded.substr(size_t(start), size_t(length)))) << row;
    const std::vector<DrawItem> carets = Boxes(list, AppConfig.Theme.CaretColor);
    ASSERT_EQ(carets.size(), row == caretRow ? 1u : 0u) << row;
    if (row == caretRow) {
      EXPECT_EQ(carets[0].x, 60 + (BufferColToVisualCol(line, middle, G_TabSize) - start) * 8);
    }
  }
  EXPECT_EQ(matched, before + 1);
  ++G_RowLayoutPass;
  Row(s, caretRow);
  EXPECT_EQ(matched, before + 2);
}

TEST_F(RowFixture, OneDirtyRowRepaintsAloneAndAScrollRepaintsAll) {
  EditorSession* s = Active(u"a\nb\nc\nd");
  G_VisibleRows = 30;
  PaneStateOf(s).topLineAtLastPaint = 0;
  MarkRowsDirty(s, 2, 2);
  int64_t first = 0, last = 0;
  ASSERT_TRUE(TakeDirtyRows(s, &first, &last));
  CanvasRowRange r = SinglePaneRowsToPaint(s, first, last);
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(r.last, 2);
  EXPECT_FALSE(TakeDirtyRows(s, &first, &last));  // taken
  PaneStateOf(s).TopLineValue = 1;  // scrolled by one row
  r = SinglePaneRowsToPaint(s, 2, 2);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 30);
  EXPECT_TRUE(r.reachesBottom);
  EXPECT_EQ(G_LastPaintFirstLine, 1);
  EXPECT_EQ(G_LastPaintLastLine, 30);
}

}  // namespace
