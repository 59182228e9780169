// Row mappings without wrap, repaint marks after edits, and small view queries.
#include "view/rows/row_mappings.h"

#include <gtest/gtest.h>

#include "core/work/background_op.h"
#include "tests/view/view_fixture.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/paint/viewport_cache.h"
#include "tabular/state/table_state.h"
#include "view/paint/session_viewport.h"
#include "search/state/line_filter_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::ViewFixture;

TEST_F(ViewFixture, TheLineFilterMaps) {
  EditorSession* s = Session(u"a\nb\nc\nd");
  LineFilterOf(s).filterAsYouType = 1;
  LineFilterOf(s).lineMap = {0, -1, 1};  // shorter than the document
  LineFilterOf(s).viewToDocument = {0, 2};
  LineFilterOf(s).visibleCount = 2;
  // Active but with an empty text: every line shows on its own row.
  EXPECT_EQ(IsLineVisibleInFilter(s, 1), 1);
  EXPECT_EQ(DocLineToFilterRow(s, 1), 1);
  LineFilterOf(s).filterText = u"x";
  EXPECT_EQ(IsLineVisibleInFilter(s, 1), 0);
  EXPECT_EQ(DocLineToFilterRow(s, 1), -1);
  EXPECT_EQ(IsLineVisibleInFilter(s, 3), 0);  // past the map: hidden, yet it keeps its number
  EXPECT_EQ(DocLineToFilterRow(s, 3), 3);
  EXPECT_EQ(DocLineToGridRow(s, -5), 0);      // a negative line is line 0 outside the grids
  EXPECT_EQ(FilterViewRowToDocLine(s, 1), 2);
  EXPECT_EQ(FindNearestVisibleLine(s, 1, 1), 2);
  EXPECT_EQ(FindNearestVisibleLine(s, 1, -1), 0);
  LineFilterOf(s).filterState[1] = 1;           // a rebuild is pending: everything shows
  EXPECT_EQ(IsLineVisibleInFilter(s, 1), 1);
  EXPECT_EQ(IsLineFilterActive(nullptr), 0);
}

TEST_F(ViewFixture, GridsComeFromTheirSlots) {
  EditorSession* s = Session(u"[{}]");
  TableModeOf(s).JsonGridMode = 1;
  EXPECT_EQ(GetJsonGridRowCount(s), 1);  // no model yet: the header row
  int64_t records = 10;
  G_ViewTabularSlots.jsonGridRecordCount = [&](EditorSession*) { return records; };
  EXPECT_EQ(GetJsonGridRowCount(s), 11);
  EXPECT_EQ(DocLineToGridRow(s, -1), -1);  // in a grid a negative line is no row
  EXPECT_EQ(DocLineToGridRow(s, 10), 10);
  EXPECT_EQ(DocLineToGridRow(s, 11), -1);
  EXPECT_EQ(GridViewRowToDocLine(s, 40), 10);
  // A sort projection: rows past the last sorted row show its line, never -1.
  TableModeOf(s).JsonGridMode = 0;
  G_ViewTabularSlots.sortProjectionActive = [](EditorSession*) { return 1; };
  TableModeOf(s).CsvSortRowCount = 3;
  G_ViewTabularSlots.sortRowToLine = [](EditorSession*, int64_t row) { return 2 - row; };
  EXPECT_EQ(GridViewRowToDocLine(s, 9), 0);
}

TEST_F(ViewFixture, EditsMarkRowsForRepaint) {
  EditorSession* s = Session(u"a\nb\nc\nd\ne");
  G_VisibleRows = 4;
  PaneStateOf(s).TopLineValue = 1;
  SessionViewportOf(s).ViewportCache[2].text = u"b";
  SessionViewportOf(s).ViewportCache[3].text = u"c";
  InvalidateEditedRows(s, 2, 0);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 2);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 2);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.count(2), 0u);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.count(3), 1u);
  InvalidateViewportCache(s);
  InvalidateEditedRows(s, 2, 1);  // to the bottom of the screen
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 2);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 4);
  InvalidateViewportCache(s);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, -1);
  SessionViewportOf(s).ViewportCache[3].text = u"c";
  Wrap(1, 10);
  InvalidateEditedRows(s, 3, 0);  // under wrap: every visible row, and the cache stays
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 1);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 4);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.count(3), 1u);
}

TEST_F(ViewFixture, LineCacheRanges) {
  EditorSession* s = Session(u"x");
  for (int64_t line = 0; line < 10; ++line) SessionViewportOf(s).ViewportCache[line].text = u"t";
  InvalidateLineCacheRange(s, 7, 3);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.size(), 5u);
  InvalidateLineCacheRange(s, -3, -1);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.size(), 5u);
  InvalidateLineCacheRange(s, 0, -1);  // swapped: line 0 goes
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.count(0), 0u);
  InvalidateLineCacheRange(s, -5, 2);
  EXPECT_EQ(SessionViewportOf(s).ViewportCache.size(), 2u);
}

TEST_F(ViewFixture, LogAndMarkdownDocuments) {
  EditorSession* s = Session(u"x");
  s->path = "/tmp/app.LOG ";
  s->language.CurrentHostGrammarID = 5;
  EXPECT_EQ(IsLogDocument(s), 1);
  s->language.CurrentHostGrammarID = 1;
  EXPECT_EQ(IsLogDocument(s), 0);
  EXPECT_EQ(IsMarkdownFile("notes.MD "), 1);
  EXPECT_EQ(IsMarkdownFile("notes.mdx"), 0);
  EXPECT_EQ(IsMarkdownFile("a.markdown"), 1);
}

}  // namespace
