// The column under a pixel, scrolling a column into view, hover, the column count learned from
// the screen and the reset of the grid's view state.
#include "tabular/editor/grid/csv_grid_geometry.h"

#include <gtest/gtest.h>

#include "tabular/grid/csv_row_fields.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/grid/grid_columns.h"
#include "tabular/state/table_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

using GridTest::EditorGridFixture;

const std::u16string kTenColumns = u"0,1,2,3,4,5,6,7,8,9";

TEST_F(EditorGridFixture, ScrollingAColumnIntoView) {
  EditorSession* s = Table(kTenColumns);
  TextArea(500);
  EnsureCsvColumnVisible(s, 5);
  EXPECT_EQ(TableModeOf(s).CsvScrollColumn, 3);  // 3..5 take 432 pixels; from 2 they would take 576
  EnsureCsvColumnVisible(s, 4);            // already shown
  EXPECT_EQ(TableModeOf(s).CsvScrollColumn, 3);
  EnsureCsvColumnVisible(s, 1);  // left of the first shown column
  EXPECT_EQ(TableModeOf(s).CsvScrollColumn, 1);
  TableModeOf(s).CsvColumnWidths[7] = 900;  // wider than the text area
  EnsureCsvColumnVisible(s, 7);
  EXPECT_EQ(TableModeOf(s).CsvScrollColumn, 7);
}

TEST_F(EditorGridFixture, HitTestingColumns) {
  EditorSession* s = Table(kTenColumns);
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 10), 0);  // the gutter hits the first shown column
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 60), 0);
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 203), 0);
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 204), 1);
  TableModeOf(s).CsvScrollColumn = 4;
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 5), 4);
  EXPECT_EQ(Tabular::HitTestCsvColumn(s, 204), 5);
  EXPECT_EQ(Tabular::HitTestCsvColumn(nullptr, 500), 0);
}

TEST_F(EditorGridFixture, HoverRepaintsOnlyWhenTheCellChanges) {
  EditorSession* s = Table(u"a,b\n1,2\n3,4");
  TextArea(800);
  int arrows = 0, resizeCursors = 0;
  G_ViewWindowSlots.setCursorArrow = [&] { ++arrows; };
  G_ViewWindowSlots.setCursorSizeWE = [&] { ++resizeCursors; };
  HandleCsvGridMouseMove(s, 100, 20);  // row 1, column 0
  EXPECT_EQ(TableModeOf(s).CsvHoverRow, 1);
  EXPECT_EQ(TableModeOf(s).CsvHoverColumn, 0);
  const int64_t changes = G_SessionChangeCounter;
  HandleCsvGridMouseMove(s, 150, 25);  // the same cell
  EXPECT_EQ(G_SessionChangeCounter, changes);
  HandleCsvGridMouseMove(s, 250, 25);  // the next cell: one repaint
  EXPECT_EQ(G_SessionChangeCounter, changes + 1);
  EXPECT_EQ(TableModeOf(s).CsvHoverColumn, 1);
  HandleCsvGridMouseMove(s, 205, 4);  // on the header's first separator
  EXPECT_EQ(TableModeOf(s).CsvHoverRow, 0);
  EXPECT_EQ(TableModeOf(s).CsvHoverSeparator, 0);
  EXPECT_EQ(resizeCursors, 1);
  TableModeOf(s).CsvFreezeHeader = 0;  // without a frozen header no separator is hovered
  HandleCsvGridMouseMove(s, 205, 4);
  EXPECT_EQ(TableModeOf(s).CsvHoverSeparator, -1);
  EXPECT_EQ(arrows, 4);
  HandleCsvGridMouseMove(s, 100, 16 * 40);  // below the last row
  EXPECT_EQ(TableModeOf(s).CsvHoverRow, -1);
  ClearCsvGridHover(s);
  EXPECT_EQ(TableModeOf(s).CsvHoverColumn, -1);
}

TEST_F(EditorGridFixture, EndingAResizeKeepsTheWidthAndRepaints) {
  EditorSession* s = Table(u"a,b");
  int released = 0, arrows = 0, sidecars = 0;
  G_ViewWindowSlots.releaseCanvasMouse = [&] { ++released; };
  G_ViewWindowSlots.setCursorArrow = [&] { ++arrows; };
  G_SessionHooks.writeCsvSidecar = [&](EditorSession*) { ++sidecars; };
  ASSERT_EQ(BeginCsvColumnResize(s, 204, 800), 1);
  EXPECT_EQ(UpdateCsvColumnResize(s, 90), 0);  // 144 - 114 = 30
  const int64_t changes = G_SessionChangeCounter;
  FinishCsvColumnResize(s);
  EXPECT_EQ(GetCsvColumnWidth(s, 0), 30);
  EXPECT_EQ((std::vector<int64_t>{released, arrows, sidecars}), (std::vector<int64_t>{1, 1, 1}));
  EXPECT_EQ(TableModeOf(s).CsvResizeActive, 0);
  EXPECT_EQ(TableModeOf(s).CsvResizeColumn, -1);
  EXPECT_GT(G_SessionChangeCounter, changes);
  ASSERT_EQ(BeginCsvColumnResize(s, 90, 800), 1);
  UpdateCsvColumnResize(s, 0);  // dragged below the minimum
  FinishCsvColumnResize(s);
  EXPECT_EQ(GetCsvColumnWidth(s, 0), 20);
}

TEST_F(EditorGridFixture, TheColumnCountComesFromTheRowsAroundTheScreen) {
  std::vector<std::u16string> lines = {u"h1,h2"};
  for (int i = 1; i < 400; ++i) lines.push_back(i == 300 ? u"a,b,c,d,e,f,g" : u"1,2");
  EditorSession* s = Table(Lines(lines));
  G_VisibleRows = 10;
  UpdateCsvGridColumnCount(s);
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 2);
  EXPECT_EQ(TableModeOf(s).CsvRowCache.size(), size_t(10 + 48));  // rows 0..57
  EXPECT_EQ(TableModeOf(s).CsvRowCacheRevision, s->serials.textRevision);
  PaneStateOf(s).TopLineValue = 280;  // row 300 comes into the window: the grid widens at once
  UpdateCsvGridColumnCount(s);
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 7);
  EXPECT_EQ(TableModeOf(s).CsvRowCache.count(0), 1u);  // the header stays
  EXPECT_EQ(TableModeOf(s).CsvRowCache.count(50), 0u);  // rows that left the window go
  EXPECT_EQ(TableModeOf(s).CsvRowCache.count(232), 1u);
  EXPECT_EQ(TableModeOf(s).CsvRowCache.count(231), 0u);
  ++s->serials.textRevision;  // an edit: a fresh cache
  TableModeOf(s).CsvRowCache[5] = CsvRowFields{};
  UpdateCsvGridColumnCount(s);
  EXPECT_EQ(TableModeOf(s).CsvRowCache.count(5), 0u);
}

TEST_F(EditorGridFixture, ResettingTheGridState) {
  EditorSession* s = Table(u"a,b\n1,2");
  TableState& t = TableModeOf(s);
  GetCsvRowFieldCount(s, 1, u"1,2");
  t.CsvScrollColumn = 1;
  t.CsvCursorColumn = -3;
  t.CsvAnchorRow = -1;
  t.CsvCursorRow = 1;
  t.CsvHoverColumn = t.CsvHoverRow = t.CsvHoverSeparator = 1;
  t.CsvResizeActive = 1;
  ResetCsvGridState(s, 1);
  EXPECT_TRUE(t.CsvRowCache.empty());
  EXPECT_EQ(t.CsvRowCacheRevision, -1);
  EXPECT_EQ(t.CsvGridColumnCount, 1);
  EXPECT_EQ(t.CsvScrollColumn, 1);
  EXPECT_EQ(t.CsvCursorColumn, 0);
  EXPECT_EQ(t.CsvAnchorRow, 1);
  EXPECT_EQ((std::vector<int64_t>{t.CsvHoverColumn, t.CsvHoverRow, t.CsvHoverSeparator, t.CsvResizeActive}),
            (std::vector<int64_t>{-1, -1, -1, 0}));
  ResetCsvGridState(s, 0);
  EXPECT_EQ(t.CsvScrollColumn, 0);
}

}  // namespace
