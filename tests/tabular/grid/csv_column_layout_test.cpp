// Hidden columns, the column order and the visible list.
#include "tabular/grid/csv_column_layout.h"

#include <gtest/gtest.h>

#include "tests/tabular/grid/grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::GridFixture;

// Checks how hidden flags and the column order combine into the list of visible columns, and how
// that list bounds the cursor, moves and searches. Tests either go through the hide and move
// calls, which refresh the list themselves, or write the table state directly and then call the
// rebuild. Column numbers stay those of the document; only their order and visibility change.
TEST_F(GridFixture, TheLastVisibleColumnCannotBeHidden) {
  EditorSession* s = Table(u"a,b,c\n1,2,3");
  HideCsvColumn(s, 0, 1);
  HideCsvColumn(s, 1, 1);
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{2}));
  EXPECT_TRUE(status_.empty());
  // Column 2 is the last one showing, so the request is refused with a status message and the
  // visible list stays as it was.
  HideCsvColumn(s, 2, 1);
  EXPECT_EQ(status_, u"Cannot hide all columns.");
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{2}));
  HideCsvColumn(s, 0, 0);
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(Tabular::GetVisibleCsvColumnCount(s), 2);
}

TEST_F(GridFixture, HidingKeepsCursorAnchorAndScrollInRange) {
  EditorSession* s = Table(u"a,b,c,d");
  TableModeOf(s).CsvCursorColumn = 3;
  TableModeOf(s).CsvAnchorColumn = 3;
  TableModeOf(s).CsvScrollColumn = 3;
  // The cursor, anchor and scroll column all stand on the column being hidden, and each falls back
  // to 2, the last one still visible.
  SetCsvColumnHidden(s, 3, 1);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 2);
  EXPECT_EQ(TableModeOf(s).CsvAnchorColumn, 2);
  EXPECT_EQ(TableModeOf(s).CsvScrollColumn, 2);
}

TEST_F(GridFixture, AnEverythingHiddenLayoutStillShowsColumnZero) {
  EditorSession* s = Table(u"a,b,c");
  // Writing the map directly bypasses the refusal tested above, so the rebuild itself has to keep
  // the list from becoming empty.
  TableModeOf(s).CsvHiddenColumns = {{0, 1}, {1, 1}, {2, 1}};
  RebuildCsvVisibleColumns(s);
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0}));
}

// The target is a gap counted before the move: 0 to 3 puts a in front of d, 4 is the end, and 1 to
// 2 is the gap right after the column itself. Result 0 means moved, 1 means nothing changed, which
// includes positions out of range.
TEST_F(GridFixture, MovingColumns) {
  struct Case {
    int64_t from, to;
    std::vector<int64_t> order;
    int result;
  } cases[] = {
      {0, 3, {1, 2, 0, 3}, 0}, {3, 0, {3, 0, 1, 2}, 0}, {1, 2, {0, 1, 2, 3}, 1},
      {0, 4, {1, 2, 3, 0}, 0}, {4, 0, {0, 1, 2, 3}, 1}, {0, 5, {0, 1, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    EditorSession* s = Table(u"a,b,c,d");
    EXPECT_EQ(MoveCsvColumn(s, c.from, c.to), c.result) << c.from << "->" << c.to;
    EXPECT_EQ(TableModeOf(s).CsvColumnOrder, c.order) << c.from << "->" << c.to;
  }
  // A hidden column keeps its place in the order.
  EditorSession* s = Table(u"a,b,c,d");
  SetCsvColumnHidden(s, 1, 1);
  // Positions count visible columns here. With 0, 2 and 3 showing, gap 3 is the end, so they
  // become 2, 3, 0 and fill the slots around column 1, which stays second.
  EXPECT_EQ(MoveCsvColumn(s, 0, 3), 0);
  EXPECT_EQ(TableModeOf(s).CsvColumnOrder, (std::vector<int64_t>{2, 1, 3, 0}));
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{2, 3, 0}));
}

TEST_F(GridFixture, NeighboursAndSearches) {
  EditorSession* s = Table(u"a,b,c,d");
  TableModeOf(s).CsvColumnOrder = {2, 0, 1, 3};
  TableModeOf(s).CsvHiddenColumns[1] = 1;
  RebuildCsvVisibleColumns(s);
  EXPECT_EQ(NextVisibleCsvColumn(s, 2), 0);
  EXPECT_EQ(NextVisibleCsvColumn(s, 0), 3);
  EXPECT_EQ(NextVisibleCsvColumn(s, 3), -1);
  EXPECT_EQ(NextVisibleCsvColumn(s, 1), -1);  // not shown
  // These two results follow column numbers, not the display order, where hidden column 1 stands
  // between 0 and 3.
  EXPECT_EQ(FindVisibleCsvColumn(s, 1, 1, -1), 2);
  EXPECT_EQ(FindVisibleCsvColumn(s, 1, -1, -1), 0);
  EXPECT_EQ(FindVisibleCsvColumn(s, 5, -1, 1), 0);
  EXPECT_EQ(IsCsvColumnHidden(s, 1), 1);
  EXPECT_EQ(CsvHiddenColumnsHas(s, -1), 0);
  ResetCsvColumnLayout(s);
  EXPECT_EQ(TableModeOf(s).CsvColumnOrder, (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_TRUE(TableModeOf(s).CsvHiddenColumns.empty());
  EXPECT_EQ(GetCsvGridColumnCount(s), 4);
}

}  // namespace
