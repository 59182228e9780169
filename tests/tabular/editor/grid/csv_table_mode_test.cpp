// Table mode on and off, by command and by file name, and what a changed delimiter resets.
#include "tabular/editor/grid/csv_table_mode.h"

#include <gtest/gtest.h>

#include "tabular/grid/csv_row_fields.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "view/rows/split_panes.h"
#include "tabular/state/table_state.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

using GridTest::EditorGridFixture;

// Checks the ways into and out of table mode and the state each one resets. This test detects the
// delimiter again over an installed sort, filter and row cache: the same result must keep them,
// and a different one must drop them through the slot that the fixture connects. The later tests
// switch the mode by command or by file name and read the cursor, hover, split and status text
// afterwards.
TEST_F(EditorGridFixture, OnlyAChangedDelimiterResetsSortFilterAndGrid) {
  EditorSession* s = Table(u"a,b\n1,2\n3,4");
  // Stores "," before the sort and filter are installed, so the next detection has an equal value
  // to compare with.
  DetectCsvDelimiter(s);
  TableState& t = TableModeOf(s);
  // Puts in place what a finished sort and filter would leave. The sort swaps rows 1 and 2 below
  // the header, the filter shows only document row 1, and the last call fills the cache entry for
  // row 1.
  const auto install = [&] {
    t.CsvSortActive = 1;
    t.CsvSortColumn = 1;
    t.CsvSortViewToDoc = {0, 2, 1};
    t.CsvSortDocToView = {0, 2, 1};
    t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = t.CsvSortRowCount = 3;
    t.CsvFilterActive = 1;
    t.CsvFilterPatterns.insert_or_assign(0, std::u16string(u"1"));
    t.CsvFilterViewToDoc = {1};
    t.CsvFilterDocToView = {-1, 0, -1};
    t.CsvFilterRowCount = t.CsvFilterViewToDocCount = 1;
    t.CsvFilterDocToViewCount = 3;
    GetCsvRowFieldCount(s, 1, u"1,2");
  };
  install();
  DetectCsvDelimiter(s);  // still ","
  EXPECT_EQ(t.CsvSortActive, 1);
  EXPECT_EQ(t.CsvFilterActive, 1);
  EXPECT_EQ(t.CsvRowCache.count(1), 1u);
  // Replacing the text does not update the delimiter by itself; the next detection finds ";" and
  // triggers the resets.
  Document_Core::SetText(s->text, u"a;b\n1;2\n3;4", "", 1);
  DetectCsvDelimiter(s);
  EXPECT_EQ(t.CsvDelimiter, u";");
  EXPECT_EQ(t.CsvSortActive, 0);
  EXPECT_EQ(t.CsvSortColumn, -1);
  EXPECT_TRUE(t.CsvSortViewToDoc.empty());
  EXPECT_EQ(t.CsvFilterActive, 0);
  EXPECT_TRUE(t.CsvFilterViewToDoc.empty());
  EXPECT_EQ(t.CsvFilterPatterns.size(), 1u);  // the patterns stay for a later run
  EXPECT_TRUE(t.CsvRowCache.empty());
}

TEST_F(EditorGridFixture, EnteringPutsTheCellCursorOnTheCaretLine) {
  EditorSession* s = Plain(u"id;name\n1;Ann\n2;Bob");
  CaretOf(s).caretLine = 2;
  // Leftovers from an earlier use of the grid: entering must set the cursor column back to 0 and
  // the hover row to -1, while the cursor row comes from the caret.
  TableModeOf(s).CsvCursorColumn = 3;
  TableModeOf(s).CsvHoverRow = 1;
  ToggleCsvTableMode(s);
  const TableState& t = TableModeOf(s);
  EXPECT_EQ(t.CsvTableMode, 1);
  EXPECT_EQ(t.CsvDelimiter, u";");
  EXPECT_EQ(t.CsvCursorRow, 2);
  EXPECT_EQ(t.CsvCursorColumn, 0);
  EXPECT_EQ(t.CsvAnchorRow, 2);
  EXPECT_EQ(t.CsvAnchorColumn, 0);
  EXPECT_EQ(t.CsvHoverRow, -1);
  EXPECT_EQ(t.CsvVisibleColumns, (std::vector<int64_t>{0, 1}));  // the untitled tab's default layout
  ToggleCsvTableMode(s);
  EXPECT_EQ(t.CsvTableMode, 0);
}

TEST_F(EditorGridFixture, LiveTailRefusesTheModeAfterEndingTheSplit) {
  EditorSession* s = Plain(u"a,b\n1,2");
  // The split is opened first, because the refused toggle still ends it: a refusal does not leave
  // the view as it was.
  ASSERT_EQ(ToggleSplitView(s, 1, 0), 1);
  LiveTailOf(s).LiveTailEnabledState = 1;
  ToggleCsvTableMode(s);
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);
  EXPECT_EQ(status_, u"CSV table mode: unavailable while Live Tail is active.");
  EXPECT_EQ(IsSplitViewActive(s), 0);
}

TEST_F(EditorGridFixture, OpeningByNameEntersOnlyForCsv) {
  EditorSession* s = Plain(u"a,b\n1,2");
  // The extension is matched without regard to case and despite the trailing space.
  AutoToggleCsvTableMode(s, "/tmp/sheet.CSV ");
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
  AutoToggleCsvTableMode(s, "/tmp/sheet.csv");  // already in: nothing changes
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
  // Any name other than a .csv one leads to plain mode here, so a session already in table mode is
  // taken out of it, even for .tsv.
  AutoToggleCsvTableMode(s, "/tmp/sheet.tsv");
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);
  AutoToggleCsvTableMode(s, "/tmp/sheet.json");
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);
}

}  // namespace
