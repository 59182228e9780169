// A filtered CSV grid with its header frozen, in the real main window: when the column filter or
// the line filter leaves the header out, the grid shows the header as its row 0 and the first
// match right below it, where it is painted, clicked, reached by the keys and copied; a sort and a
// filter that keep the header as their first row get no row added. The filter's own arrays and
// counts stay as they are. With QUORVEX_SHOT_DIR set the window is saved there as
// csv_filter_header_<case>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "search/editor/filter/line_filter.h"
#include "shell/window/control_numbers.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  void (*apply)(EditorSession*);
  int64_t home;  // the line Ctrl+Home goes to: the header, or the first match where the line filter hides it
};

class CsvFilterHeaderWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = fs::path(testing::TempDir()) / "csv_filter_header_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "cities.csv").string();
    // City cycles Oslo, Accra, Lima from id 0: the Lima rows are ids 2, 5, 8 on lines 3, 6, 9.
    std::ofstream out(path_);
    out << "id,name,city\n";
    const char* cities[] = {"Oslo", "Accra", "Lima"};
    for (int i = 0; i < 9; ++i) out << i << ",name" << i << "," << cities[i % 3] << "\n";
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  EditorSession* Open() { return MainWindowFixture::Open(path_); }
  void Click(int screenRow) {
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 40 + int(GetGutterWidthPx(tab_.activeSession)),
                      int(screenRow * G_LineHeight + G_LineHeight / 2));
    Pump();
  }
  fs::path dir_;
  std::string path_;
};

void ColumnFilter(EditorSession* s) { EXPECT_EQ(LaunchCsvColumnFilter(s, 2, u"Lima", 0), 1); }

void LineFilter(EditorSession* s) {
  FindTextsOf(s).SearchText = u"Lima";
  SetFilterAsYouType(s, 1);
}

// A sort over a line filter that hides the header puts the header back as its own row 0.
void SortedLineFilter(EditorSession* s) {
  LineFilter(s);
  ASSERT_EQ(BeginAsyncCsvSort(s, 0, 1, 2), 1);
  for (int i = 0; i < 500 && !Tabular::IsCsvSortProjectionActive(s); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Ui::FlushToolkit();
    MainLoopPass(0);  // the worker's result comes back as an event
  }
  ASSERT_EQ(Tabular::IsCsvSortProjectionActive(s), 1);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 0), 0);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 3);
}

void HeaderMatchingFilter(EditorSession* s) { EXPECT_EQ(LaunchCsvColumnFilter(s, 2, u"Lima|city", 0), 1); }

TEST_P(CsvFilterHeaderWindow, TheFirstMatchShowsBelowTheFrozenHeader) {
  const Case& c = GetParam();
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvGridView, 1);
  ASSERT_EQ(TableModeOf(s).CsvFreezeHeader, 1);
  c.apply(s);
  Pump();
  if (std::string(c.name) == "column") {
    // What exports and scripts read is unchanged: three matches, the first at view row 0.
    EXPECT_EQ(TableModeOf(s).CsvFilterRowCount, 3);
    EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 0), 3);
    EXPECT_EQ(CsvFilterDocRowToViewRow(s, 3), 0);
  }
  // The grid: the header, then the matches.
  EXPECT_EQ(GetDisplayLineCount(s, 0), 4);
  EXPECT_EQ(DocLineToGridRow(s, 0), 0);
  EXPECT_EQ(DocLineToGridRow(s, 3), 1);
  EXPECT_EQ(DocLineToGridRow(s, 9), 3);
  EXPECT_EQ(DocLineToGridRow(s, 4), -1);
  EXPECT_EQ(CsvViewRowToDocRow(s, 0), 0);
  EXPECT_EQ(CsvViewRowToDocRow(s, 1), 3);
  EXPECT_EQ(CsvViewRowToDocRow(s, 3), 9);
  // Painted: screen row 1, right under the frozen header, is the first match.
  int64_t line = -1;
  EXPECT_EQ(GetVisualRowInfo(s, PaneStateOf(s).TopLineValue + 1, &line, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(line, 3);
  // Clicked, and reached by the keys from the top.
  Click(1);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 3);
  Click(3);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 9);
  Key(Ui::KeyCtrl | Ui::VK_Home);
  EXPECT_EQ(CaretOf(s).caretLine, c.home);
  if (c.home == 0) Key(Ui::VK_Down);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 3);
  // Selected down to the next match and copied: both rows, in grid order.
  Key(Ui::KeyShift | Ui::VK_Down);
  EXPECT_EQ(Utf16ToUtf8(CopyCsvSelectionAsText(s)), "2\n5");
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/csv_filter_header_" + c.name + ".png"));
    Ui::FreeImage(window);
  }
}

// Under a filter that hides the empty line after the last line break, Ctrl+End goes to the last
// match, and the grid scrolls down to show it.
class CsvFilterEndWindow : public CsvFilterHeaderWindow {};

TEST_P(CsvFilterEndWindow, CtrlEndGoesToTheLastRowShown) {
  {
    std::ofstream out(path_, std::ios::trunc);
    out << "id,name,city\n";
    const char* cities[] = {"Oslo", "Accra", "Lima"};
    for (int i = 0; i < 600; ++i) out << i << ",name" << i << "," << cities[i % 3] << "\n";
  }
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  GetParam().apply(s);
  Pump();
  ASSERT_EQ(GetDisplayLineCount(s, 0), 201);  // the header and the 200 Lima rows
  Key(Ui::KeyCtrl | Ui::VK_End);
  EXPECT_EQ(CaretOf(s).caretLine, 600);  // id 599
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 600);
  const int64_t row = DocLineToGridRow(s, 600);
  EXPECT_EQ(row, 200);
  EXPECT_GT(PaneStateOf(s).TopLineValue, 0);
  EXPECT_LE(PaneStateOf(s).TopLineValue, row);
  EXPECT_LT(row, PaneStateOf(s).TopLineValue + G_VisibleRows);
  int64_t painted = -1;
  EXPECT_EQ(GetVisualRowInfo(s, row, &painted, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(painted, 600);
}

INSTANTIATE_TEST_SUITE_P(Filters, CsvFilterEndWindow,
                         testing::Values(Case{"column", ColumnFilter, 0}, Case{"line", LineFilter, 3}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The views that keep the header as their first row are the control: no header row is added.
INSTANTIATE_TEST_SUITE_P(Projections, CsvFilterHeaderWindow,
                         testing::Values(Case{"column", ColumnFilter, 0}, Case{"line", LineFilter, 3},
                                         Case{"sorted_line", SortedLineFilter, 3},
                                         Case{"header_kept", HeaderMatchingFilter, 0}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
