// The in-place SQL filter in the real main window: the grid shows the rows and columns the query
// chose, in its order, and a click lands on the document row shown there. With QUORVEX_SHOT_DIR
// set the window is saved there as sql_filter.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/run/sql_result_tab.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/window/control_numbers.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/editing/session_change_pass.h"
#include "view/rows/display_rows.h"
#include "view/ui/editor_canvas.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;

class SqlFilterWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = fs::path(testing::TempDir()) / "sql_filter_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "people.csv").string();
    std::ofstream(path_) << "id,name,city,score\n1,Alice,\"New York, NY\",90\n2,Bob,Boston,80\n3,Carol,LA,70\n"
                            "4,Dan,Austin,85\n";
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SqlFilterWindow, TheGridShowsTheChosenRowsAndColumns) {
  EditorSession* blank = Session(u"", 0);
  ASSERT_EQ(Document_Core::OpenFileInNewSession(blank, path_), 1);
  Pump();
  EditorSession* s = tab_.activeSession;
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
  EXPECT_EQ(Utf16ToUtf8(ApplyInPlaceSqlFilter(s, u"SELECT score, name WHERE score >= 80 ORDER BY score DESC;", nullptr,
                                              nullptr)),
            "");
  Pump();
  EXPECT_EQ(GetCsvVisibleRowCount(s), 3);
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{1, 3}));
  // The grid shows the header as its row 0 and the matches below it, so the frozen header
  // covers none of them.
  EXPECT_EQ(DocLineToGridRow(s, 0), 0);
  EXPECT_EQ(DocLineToGridRow(s, 1), 1);   // Alice, 90, first
  EXPECT_EQ(DocLineToGridRow(s, 4), 2);   // Dan, 85, second
  EXPECT_EQ(DocLineToGridRow(s, 3), -1);  // Carol is not shown
  EXPECT_EQ(GetDisplayLineCount(s, 0), 4);
  EXPECT_EQ(CsvViewRowToDocRow(s, 0), 0);
  EXPECT_EQ(CsvViewRowToDocRow(s, 1), 1);
  EXPECT_EQ(CsvViewRowToDocRow(s, 3), 2);
  // A click on the grid's fourth screen row (under the header: Alice, Dan, Bob) lands on Bob's
  // document row, and one on the second on Alice's.
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 100, int(1 * G_LineHeight + G_LineHeight / 2));
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
  EXPECT_EQ(Utf16ToUtf8(CopyCsvSelectionAsText(s)), "Alice");  // the cell clicked, not the next match's
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 100, int(3 * G_LineHeight + G_LineHeight / 2));
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 2);
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/sql_filter.png"));
    Ui::FreeImage(window);
  }
  ClearCsvRowMap(s);
  Pump();
  EXPECT_EQ(GetCsvVisibleRowCount(s), 5);  // the header and four rows: the last line break starts no row
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0, 1, 2, 3}));
}

// The grid is drawn once for what one step shows: a filter that replaces another paints the new
// rows only (not the unfiltered grid between them), and a result tab its text once, not again at
// the end of the event that opened it.
TEST_F(SqlFilterWindow, AFilterThatReplacesAnotherAndAResultTabPaintOnce) {
  EditorSession* s = Open(path_);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(Utf16ToUtf8(ApplyInPlaceSqlFilter(s, u"SELECT name WHERE score >= 80;", nullptr, nullptr)), "");
  Pump();
  int64_t before = EditorCanvasPaintCount();
  ASSERT_EQ(Utf16ToUtf8(ApplyInPlaceSqlFilter(s, u"SELECT * WHERE score < 80;", nullptr, nullptr)), "");
  TryApplyPendingSessionResults(s);  // what the end of the event does
  EXPECT_EQ(EditorCanvasPaintCount() - before, 1);
  EXPECT_EQ(GetCsvVisibleRowCount(s), 1);  // Carol
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0, 1, 2, 3}));  // the first filter's choice undone

  const std::string result = (dir_ / "result.csv").string();
  std::ofstream(result) << "city,n\nAustin,1\nBoston,2\n";
  before = EditorCanvasPaintCount();
  EditorSession* tab = OpenSqlResultTab(result, false);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab_.activeSession, tab);
  TryApplyPendingSessionResults(tab);
  EXPECT_EQ(tab->document.dirtyFlags, 0);
  EXPECT_EQ(EditorCanvasPaintCount() - before, 1);
  EXPECT_EQ(GetCsvVisibleRowCount(tab), 3);  // the header and two rows: the last line break starts no row
}

}  // namespace
