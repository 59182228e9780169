// Grid column geometry: widths, positions, separator hits, resizing, hidden columns at gaps.
#include "view/grid/grid_columns.h"

#include <gtest/gtest.h>

#include "tests/view/view_fixture.h"
#include "tabular/state/table_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::ViewFixture;

TEST_F(ViewFixture, SeparatorsOfDefaultColumns) {
  EditorSession* s = Session(u"a,b");
  TableModeOf(s).CsvVisibleColumns = {0, 1};
  EXPECT_EQ(GetCsvColumnX(s, 0), 60);
  EXPECT_EQ(GetCsvColumnX(s, 1), 204);
  for (int64_t x = 199; x <= 209; ++x) EXPECT_EQ(HitTestCsvColumnSeparator(s, x, 800), 0) << x;
  EXPECT_EQ(HitTestCsvColumnSeparator(s, 210, 800), -1);
  EXPECT_EQ(HitTestCsvColumnSeparator(s, 348, 800), 1);
  EXPECT_EQ(HitTestCsvColumnSeparator(s, 204, 60), -1);  // narrower than the gutter + 8
  // A separator at 805 on an area 800 wide still hits, one at 806 does not.
  TableModeOf(s).CsvVisibleColumns = {0, 1, 2, 3, 4, 5};
  TableModeOf(s).CsvColumnWidths[0] = 745;  // its separator at 60 + 745 = 805
  EXPECT_EQ(HitTestCsvColumnSeparator(s, 805, 800), 0);
  TableModeOf(s).CsvColumnWidths[0] = 746;
  EXPECT_EQ(HitTestCsvColumnSeparator(s, 806, 800), -1);
  // Scrolled: the first visible grid column starts at the gutter; columns left of it go negative.
  TableModeOf(s).CsvColumnWidths.clear();
  TableModeOf(s).CsvScrollColumn = 2;
  EXPECT_EQ(GetCsvColumnX(s, 2), 60);
  EXPECT_EQ(GetCsvColumnX(s, 0), 60 - 288);
}

TEST_F(ViewFixture, WidthsBelongToDataColumns) {
  EditorSession* s = Session(u"a,b,c");
  TableModeOf(s).CsvVisibleColumns = {2, 0};
  SetCsvColumnWidth(s, 0, 10);  // position 0 shows data column 2; raised to 20
  EXPECT_EQ(TableModeOf(s).CsvColumnWidths.at(2), 20);
  EXPECT_EQ(GetCsvColumnWidthPx(s, 0), 20);
  SetCsvColumnWidth(s, 0, 144);  // the default: the entry goes
  EXPECT_EQ(TableModeOf(s).CsvColumnWidths.count(2), 0u);
  TableModeOf(s).CsvColumnWidths[1] = 5;  // stored below the minimum reads as the default
  EXPECT_EQ(GetCsvColumnWidth(s, 1), 144);
  EXPECT_EQ(CsvDisplayToDataColumn(s, 5), 5);
  EXPECT_EQ(GetCsvColumnDisplayIndex(s, 0), 1);
  EXPECT_EQ(GetCsvColumnDisplayIndex(s, 7), 7);
  EXPECT_EQ(GetPrevDisplayColumn(s, 0), 2);
  EXPECT_EQ(GetPrevDisplayColumn(s, 2), -1);
  G_CharWidth = 2;
  Canvas(62 + 480);
  EXPECT_EQ(GetCsvColumnsPerPage(s), 10);  // 18 x 2 = 36 is raised to 48
}

TEST_F(ViewFixture, ResizingAColumn) {
  EditorSession* s = Session(u"a,b");
  TableModeOf(s).CsvVisibleColumns = {0, 1};
  int captured = 0;
  G_ViewWindowSlots.captureCanvasMouse = [&] { ++captured; };
  TableModeOf(s).CsvFreezeHeader = 0;
  EXPECT_EQ(BeginCsvColumnResize(s, 204, 800), 0);  // no header row: no resize
  EXPECT_EQ(UpdateCsvColumnResize(s, 300), 1);
  TableModeOf(s).CsvFreezeHeader = 1;
  ASSERT_EQ(BeginCsvColumnResize(s, 206, 800), 1);
  EXPECT_EQ(captured, 1);
  EXPECT_EQ(TableModeOf(s).CsvHoverSeparator, 0);
  EXPECT_EQ(UpdateCsvColumnResize(s, 100), 0);  // from the start: 144 - 106
  EXPECT_EQ(GetCsvColumnWidthPx(s, 0), 38);
  EXPECT_EQ(UpdateCsvColumnResize(s, 50), 0);   // 144 - 156: raised to 20
  EXPECT_EQ(GetCsvColumnWidthPx(s, 0), 20);
  EXPECT_EQ(UpdateCsvColumnResize(s, 206), 0);  // back to exactly 144: the entry goes
  EXPECT_EQ(TableModeOf(s).CsvColumnWidths.count(0), 0u);
  EXPECT_EQ(UpdateCsvColumnResize(s, 256), 0);
  EXPECT_EQ(GetCsvColumnWidthPx(s, 0), 194);
}

TEST_F(ViewFixture, HiddenColumnsAtGaps) {
  EditorSession* s = Session(u"a,b,c,d,e");
  TableModeOf(s).CsvColumnOrder = {0, 1, 2, 3, 4};
  TableModeOf(s).CsvHiddenColumns = {{0, 1}, {2, 1}, {4, 1}};
  TableModeOf(s).CsvVisibleColumns = {1, 3};
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 0), 1);  // before the first shown
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 1), 1);  // between 1 and 3
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 2), 1);  // after the last shown
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 3), 0);
  // Two shown columns whose order was swapped: the hidden one between them is still found.
  TableModeOf(s).CsvColumnOrder = {3, 2, 1, 0, 4};
  TableModeOf(s).CsvVisibleColumns = {1, 3};
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 1), 1);
  TableModeOf(s).CsvHiddenColumns.clear();
  EXPECT_EQ(HasHiddenCsvColumnsAtGap(s, 1), 0);
}

}  // namespace
