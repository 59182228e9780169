// Grid view rows through the projections, their counts, and keeping them in step with edits.
#include "tabular/editor/rows/csv_projections.h"

#include <gtest/gtest.h>

#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/rows/row_mappings.h"
#include "tabular/state/table_state.h"
#include "search/state/line_filter_state.h"

namespace {

using GridTest::EditorGridFixture;

// Maps grid rows to document rows through the sort, the filter, the row map and the line filter,
// with the projections written straight into the session's state instead of being computed. Rows
// builds a document with a header and one-letter lines, and the Install helpers set a pair of maps
// with their counts. The tests then check which projection wins, how rows outside its range are
// treated, and how the maps follow inserted and deleted lines.
std::u16string Rows(int n) {
  std::u16string text = u"h";
  for (int i = 1; i < n; ++i) text += u"\n" + std::u16string(1, char16_t(u'a' + i % 26));
  return text;
}

// The view map lists a document row for each view row, and the other map is its inverse with -1
// for rows not shown. The counts are stored separately, so they are taken from the arrays after
// the moves to keep them in step.
void InstallSort(TableState& t, CsvRowArray viewToDoc, CsvRowArray docToView) {
  t.CsvSortActive = 1;
  t.CsvSortViewToDoc = std::move(viewToDoc);
  t.CsvSortDocToView = std::move(docToView);
  t.CsvSortViewToDocCount = t.CsvSortRowCount = int64_t(t.CsvSortViewToDoc.size());
  t.CsvSortDocToViewCount = int64_t(t.CsvSortDocToView.size());
}

// Same layout as the sort, with a pattern added for column 0. The pattern is not run; the rows
// shown are just those passed in.
void InstallFilter(TableState& t, CsvRowArray viewToDoc, CsvRowArray docToView) {
  t.CsvFilterActive = 1;
  t.CsvFilterPatterns[0] = u"x";
  t.CsvFilterViewToDoc = std::move(viewToDoc);
  t.CsvFilterDocToView = std::move(docToView);
  t.CsvFilterViewToDocCount = t.CsvFilterRowCount = int64_t(t.CsvFilterViewToDoc.size());
  t.CsvFilterDocToViewCount = int64_t(t.CsvFilterDocToView.size());
}

TEST_F(EditorGridFixture, ShiftingDocumentRowsOfAProjection) {
  EditorSession* s = Table(Rows(12));
  TableState& t = TableModeOf(s);
  // Five of the twelve document rows are shown, in the order 9, 4, 5, 6, 0, so a shift has rows
  // before, inside and after the changed range.
  InstallSort(t, {9, 4, 5, 6, 0}, {4, -1, -1, -1, 1, 2, 3, -1, -1, 0, -1, -1});
  const CsvRowArray before = t.CsvSortViewToDoc;
  EXPECT_EQ(CsvProjection_ShiftDocRows(s, 5, 0), 1);  // nothing to do
  EXPECT_EQ(t.CsvSortViewToDoc, before);
  // Deleted rows 5 and 6 become -1, row 9 moves up to 7, and rows 4 and 0 lie before the change
  // and stay. The result is 0 when the maps were changed and 1 when there was nothing to do.
  EXPECT_EQ(CsvProjection_ShiftDocRows(s, 5, -2), 0);  // rows 5 and 6 deleted
  EXPECT_EQ(t.CsvSortViewToDoc, (CsvRowArray{7, 4, -1, -1, 0}));
  EXPECT_EQ(t.CsvSortDocToView, (CsvRowArray{4, -1, -1, -1, 1, -1, -1, 0, -1, -1, -1, -1}));
  EXPECT_EQ(t.CsvSortRowCount, 5);  // the view keeps its rows
  // Rows from 1 on move down by three, so 7 becomes 10 and 4 becomes 7. Row 0 and the -1 entries
  // stay as they are.
  EXPECT_EQ(CsvProjection_ShiftDocRows(s, 1, 3), 0);  // three rows inserted at 1
  EXPECT_EQ(t.CsvSortViewToDoc, (CsvRowArray{10, 7, -1, -1, 0}));
  EXPECT_EQ(t.CsvSortDocToView[10], 0);
  EXPECT_EQ(CsvProjection_ShiftDocRows(nullptr, 0, 1), 1);
}

TEST_F(EditorGridFixture, ViewRowsFollowThePrecedenceOfTheProjections) {
  EditorSession* s = Table(Rows(10));
  TableState& t = TableModeOf(s);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 4), 4);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, -3), 0);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 99), 9);  // clamped to the document
  // The data rows are reversed below the header, which makes the map its own inverse.
  InstallSort(t, {0, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {0, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 9);
  EXPECT_EQ(GetCsvVisibleRowCount(s), 10);
  InstallFilter(t, {0, 7, 3}, {0, -1, -1, 2, -1, -1, -1, 1, -1, -1});
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 7);  // the filter wins over the sort
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 50), 3);  // clamped to the filter's rows
  EXPECT_EQ(DocLineToGridRow(s, 3), 2);
  // Document row 4 is filtered out, so it has no grid row.
  EXPECT_EQ(DocLineToGridRow(s, 4), -1);
  t.CsvFilterRunning = 1;  // a running filter shows no projection
  EXPECT_EQ(IsCsvFilterProjectionActive(s), 0);
  // With the filter out of play the sort decides again, and view row 1 is document row 9.
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 9);
  t.CsvFilterRunning = 0;
  // The row map takes precedence while the sort and the filter are both still installed. Unlike
  // them it does not clamp: a row past its end gives -1.
  t.CsvRowMapActive = 1;
  t.CsvRowMapViewToDoc = {5, 6};
  t.CsvRowMapRowCount = 2;
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 6);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 2), -1);  // past the row map
  t.CsvRowMapRowCount = 0;
  EXPECT_EQ(GetCsvVisibleRowCount(s), 0);  // an empty row map has no rows
}

TEST_F(EditorGridFixture, TheLineFilterCountsOnlyOnceItsIndexIsComplete) {
  EditorSession* s = Table(Rows(10));
  SessionLineFilter& f = LineFilterOf(s);
  f.filterAsYouType = 1;
  f.filterText = u"b";
  f.visibleCount = 2;
  // The two maps are given directly. View row 1 stands for document row 9, so the result differs
  // from the unfiltered mapping checked at the end.
  f.lineMap = {-1, 0, -1, -1, -1, -1, -1, -1, -1, 1};
  f.viewToDocument = {1, 9};
  EXPECT_EQ(GetCsvVisibleRowCount(s), 2);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 9);
  f.filterState[1] = 1;  // a rebuild is pending: rows map as if no filter were set
  EXPECT_EQ(GetCsvVisibleRowCount(s), 10);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 1);
}

TEST_F(EditorGridFixture, ClearingTheRowMapGivesBackTheHiddenColumns) {
  EditorSession* s = Table(u"a,b,c\n1,2,3");
  TableState& t = TableModeOf(s);
  t.CsvRowMapActive = 1;
  t.CsvRowMapViewToDoc = {1};
  t.CsvRowMapDocToView = {-1, 0};
  t.CsvRowMapRowCount = t.CsvRowMapDocToViewCount = t.CsvRowMapViewToDocCapacity = 1;
  t.CsvRowMapColumns = u"c";
  // Before the row map only column 1 was hidden; column 0 was hidden along with the map. Clearing
  // must restore the saved set, not show every column.
  t.CsvRowMapSavedHidden = {{1, 1}};
  t.CsvHiddenColumns = {{0, 1}, {1, 1}};
  ClearCsvRowMap(s);
  EXPECT_EQ(HasCsvRowMap(s), 0);
  EXPECT_TRUE(t.CsvRowMapViewToDoc.empty());
  EXPECT_EQ(t.CsvRowMapRowCount, 0);
  EXPECT_TRUE(t.CsvRowMapColumns.empty());
  EXPECT_EQ(t.CsvHiddenColumns, (std::map<int64_t, int64_t>{{1, 1}}));
  EXPECT_TRUE(t.CsvRowMapSavedHidden.empty());
  // The visible columns are rebuilt by the clear itself: with column 1 hidden again, 0 and 2
  // remain.
  EXPECT_EQ(t.CsvVisibleColumns, (std::vector<int64_t>{0, 2}));
  EXPECT_GE(statusRefreshes_, 1);
}

}  // namespace
