// A .csv file in the real main window: it opens as a grid with the "[CSV]" tag, cells unquoted
// and column edges where the widths put them; Shift+arrows select cells and the status line sums
// them; Ctrl+Shift+C shows the text and the grid again. With QUORVEX_SHOT_DIR set the window is
// saved there as csv_grid.png (for looking at it under a real display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/document/io/document_open.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/window/control_numbers.h"
#include "tests/support/window/main_window_fixture.h"
#include "shell/bars/status_messages.h"
#include "view/wiring/view_settings.h"
#include "core/text/regex/regex.h"
#include "core/work/worker_registry.h"
#include "platform/ui/ui_requesters.h"
#include "shell/palette/command_palette.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_row_fields.h"
#include "tests/support/command_output.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/rows/row_mappings.h"
#include "tabular/state/table_state.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

class CsvGridWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = fs::path(testing::TempDir()) / "csv_grid_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "small.csv").string();
    std::ofstream(path_) << "id,name,city,score\n1,Alice,\"New York, NY\",90\n2,Bob,Boston,80\n3,\"Carol \"\"C\"\"\",LA,70\n";
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  EditorSession* Open() { return MainWindowFixture::Open(path_); }
  // The save requester answers the target, every other box OK (until the hook is cleared).
  static void AnswerSaveRequestersWith(const std::string& target) {
    Ui::SetRequesterHook([target](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_SaveFile) a.texts = {Utf8ToUtf16(target)};
      else a.answer = Ui::Answer_Ok;
      return a;
    });
  }
  // Lets the main loop take every worker's events until none runs (a sort, an export).
  static void Settle() {
    for (int i = 0; i < 20000 && (RunningWorkerCount() > 0 || IsBackgroundOpRunning()); ++i) {
      Pump();
      ReapFinishedWorkers();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
  }
  // The share of the box's pixels that differ from the colour.
  int PixelsOtherThan(int image, int x0, int y0, int x1, int y1, int rgb) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += CanvasPixel(image, x, y) != rgb ? 1 : 0;
    return n;
  }
  void Shot(const char* name) {
    if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
      const int window = Ui::GrabWindowImage(1, Ui::Any);
      Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/" + name));
      Ui::FreeImage(window);
    }
  }
  int CanvasPixel(int image, int x, int y) { return Ui::GetImagePixel(image, x, y) & 0xFFFFFF; }

  fs::path dir_;
  std::string path_;
};

// Theme colours and image pixels are both red + 256 green + 65536 blue.
int ToRgb(int64_t packed) { return int(packed & 0xFFFFFF); }

// A grid column's width in pixels at the default width of 18 characters; the first column starts
// at the gutter.
constexpr int kCellWidth = 144;

TEST_F(CsvGridWindow, ASmallTableOpensAsAGrid) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Quorvex - small.csv [CSV]  [1/1]");
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 100, int(G_LineHeight + G_LineHeight / 2));  // cell (1, 0)
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 0);
  Key(Ui::KeyShift | Ui::VK_Down);
  Key(Ui::KeyShift | Ui::VK_Right);
  EXPECT_EQ((std::vector<int64_t>{TableModeOf(s).CsvAnchorRow, TableModeOf(s).CsvAnchorColumn, TableModeOf(s).CsvCursorRow,
                                  TableModeOf(s).CsvCursorColumn}),
            (std::vector<int64_t>{1, 0, 2, 1}));
  ClearStatusMessage();  // whatever the open said; the status line then shows its own text
  Pump();
  const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
  const std::u16string tail = u"Selected: 2 rows | Sum: 3 | Avg: 1.5 | Min: 1 | Max: 2";
  ASSERT_GE(status.size(), tail.size()) << Utf16ToUtf8(status);
  EXPECT_EQ(status.substr(status.size() - tail.size()), tail) << Utf16ToUtf8(status);

  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  ASSERT_GE(image, 0);
  const ThemeConfig& t = AppConfig.Theme;
  const int y = int(3 * G_LineHeight + G_LineHeight / 2);  // row 3, outside the selection
  const int gutter = int(GetGutterWidthPx(s)), cell = kCellWidth;
  for (const int edge : {gutter + cell, gutter + 2 * cell, gutter + 3 * cell})
    EXPECT_EQ(CanvasPixel(image, edge - 1, y), ToRgb(t.CsvGridColor)) << edge;
  EXPECT_EQ(CanvasPixel(image, 150, 2), ToRgb(t.CsvHeaderBgColor));    // the header band
  EXPECT_EQ(CanvasPixel(image, 150, int(G_LineHeight + 2)), ToRgb(t.CsvCellHighlightColor));  // a selected cell
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/csv_grid.png"));
    Ui::FreeImage(window);
  }
  Ui::FreeImage(image);

  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 2));  // Ctrl+Shift+C: the text
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Quorvex - small.csv  [1/1]");
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 2));  // and the grid again
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
}

// Shift+Right after Shift+Down keeps the cell anchor, and the status line says so at once: the
// totals of both selected columns, not the row count of a collapsed selection.
TEST_F(CsvGridWindow, TheStatusLineFollowsAHorizontalExtension) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ClearStatusMessage();
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 100, int(G_LineHeight + G_LineHeight / 2));  // cell (1, 0)
  Pump();
  Key(Ui::KeyShift | Ui::VK_Down);
  Key(Ui::KeyShift | Ui::VK_Right);
  const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
  const std::u16string tail = u"Selected: 2 rows | Sum: 3 | Avg: 1.5 | Min: 1 | Max: 2";
  ASSERT_GE(status.size(), tail.size()) << Utf16ToUtf8(status);
  EXPECT_EQ(status.substr(status.size() - tail.size()), tail) << Utf16ToUtf8(status);
  Shot("csv_selection_totals.png");
}

// Clear Column Filter (Ctrl+Shift+X) gives the sort commands back: Alt+Shift+Up sorts at once.
TEST_F(CsvGridWindow, SortingWorksAgainOnceTheColumnFilterIsCleared) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"o", 0), 1);  // Bob and Carol
  Settle();
  ASSERT_EQ(GetDisplayLineCount(s, 0), 3);
  Key(Ui::KeyCtrl | Ui::KeyShift | 'X');
  EXPECT_EQ(GetDisplayLineCount(s, 0), 4);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 250, int(G_LineHeight + G_LineHeight / 2));  // name column
  Pump();
  Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Down);
  Settle();
  EXPECT_EQ(TableModeOf(s).CsvSortActive, 1);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 1), 3);  // "Carol ..." first, descending
}

// A final line break ends the last row: the grid has no empty row after it, and an ascending sort
// does not bring one to the top.
TEST_F(CsvGridWindow, AFinalLineBreakStartsNoRow) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(GetSessionLineCount(s), 5);
  EXPECT_EQ(GetDisplayLineCount(s, 0), 4);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 250, int(G_LineHeight + G_LineHeight / 2));  // name column
  Pump();
  Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Up);
  Settle();
  ASSERT_EQ(TableModeOf(s).CsvSortActive, 1);
  EXPECT_EQ(GetDisplayLineCount(s, 0), 4);
  std::vector<int64_t> order;
  for (int64_t row = 0; row < 4; ++row) order.push_back(Tabular::CsvViewRowToDocRow(s, row));
  EXPECT_EQ(order, (std::vector<int64_t>{0, 1, 2, 3}));  // Alice, Bob, Carol
}

// A sidecar that hides every column still leaves the grid showing the first one.
TEST_F(CsvGridWindow, ASidecarHidingEveryColumnLeavesTheFirstShown) {
  std::ofstream(path_ + ".qvmeta") << R"({"version":3,"hidden_columns":[0,1,2,3]})";
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Tabular::GetVisibleCsvColumnCount(s), 1);
  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  ASSERT_GE(image, 0);
  const ThemeConfig& t = AppConfig.Theme;
  const int lh = int(G_LineHeight);
  EXPECT_GT(PixelsOtherThan(image, 62, 0, 200, lh - 1, ToRgb(t.CsvHeaderBgColor)), 0) << "the header cell \"id\"";
  EXPECT_GT(PixelsOtherThan(image, 62, 2 * lh + 1, 200, 3 * lh - 1, ToRgb(t.CsvRowBgColor)), 0) << "the cell \"2\"";
  EXPECT_EQ(CanvasPixel(image, int(GetGutterWidthPx(s)) + kCellWidth - 1, 2 * lh + lh / 2), ToRgb(t.CsvGridColor))
      << "its right edge";
  Ui::FreeImage(image);
  Shot("csv_every_column_hidden.png");
}

// Hidden columns leave marked gaps in the header: amber where they lie, orange under the pointer,
// where a right click offers to show them.
TEST_F(CsvGridWindow, TheHeaderMarksTheGapsOfHiddenColumns) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 250, int(G_LineHeight + G_LineHeight / 2));  // name
  Pump();
  Key(Ui::KeyCtrl | Ui::KeyShift | Ui::VK_OEM_Minus);  // Hide Selected Column
  ASSERT_EQ(Tabular::GetVisibleCsvColumnCount(s), 3);
  const int amber = 255 + 256 * 200, orange = 255 + 256 * 128;
  const ThemeConfig& t = AppConfig.Theme;
  const int gap = int(GetGutterWidthPx(s)) + kCellWidth;  // where the first column ends
  int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  ASSERT_GE(image, 0);
  EXPECT_EQ(CanvasPixel(image, gap, 2), amber) << "the gap between id and city";
  EXPECT_EQ(CanvasPixel(image, gap - 1, int(G_LineHeight + 2)), ToRgb(t.CsvGridColor)) << "rows below keep their edge";
  EXPECT_EQ(CanvasPixel(image, gap + kCellWidth - 1, 2), ToRgb(t.CsvGridColor)) << "no gap between city and score";
  Ui::FreeImage(image);

  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Move, gap, 3);
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvColumnMarkerIndex, 1);
  image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  EXPECT_EQ(CanvasPixel(image, gap - 1, 2), orange);
  EXPECT_EQ(CanvasPixel(image, gap + 1, 2), amber);
  Ui::FreeImage(image);
  Shot("csv_hidden_column_marker.png");
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Move, 300, 3);
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvColumnMarkerIndex, -1);
}

// A header line longer than the grid reads (1.3 M characters) opens as a grid at once: the grid
// keeps and splits only the line's head, and still shows its first cells and the rows below.
TEST_F(CsvGridWindow, AVeryLongLineIsReadOnlyAsFarAsTheGridKeeps) {
  std::string header;
  for (int i = 0; i < 160000; ++i) header += "c" + std::to_string(1000000 + i).substr(1) + ",";
  header += "end";
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << header << "\n1,2,3\n4,5,6\n";
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
  ASSERT_FALSE(TableModeOf(s).CsvRowCache.empty());
  for (const auto& [row, entry] : TableModeOf(s).CsvRowCache)
    EXPECT_LE(int64_t(entry.text.size()), kCsvRowHeadUnits) << "row " << row;
  const CsvRowFields* head = FindCsvRowFields(s, 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->fieldCount, kCsvRowHeadUnits / 8 + 1) << "the fields of the head, the last one cut";
  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  ASSERT_GE(image, 0);
  const ThemeConfig& t = AppConfig.Theme;
  const int lh = int(G_LineHeight);
  EXPECT_GT(PixelsOtherThan(image, 62, 1, 200, lh - 1, ToRgb(t.CsvHeaderBgColor)), 0) << "the header cell \"c00000\"";
  EXPECT_GT(PixelsOtherThan(image, 62, 2 * lh + 1, 200, 3 * lh - 1, ToRgb(t.CsvRowBgColor)), 0) << "the cell \"4\"";
  Ui::FreeImage(image);
  Shot("csv_long_header.png");
}

// Closing the last tab while its export runs stops the export: its target never appears.
TEST_F(CsvGridWindow, ClosingTheLastTabCancelsItsExport) {
  std::string rows = "id,name,score\n";
  for (int i = 0; i < 300000; ++i) rows += std::to_string(i) + ",name " + std::to_string(i % 977) + "," + std::to_string(i % 101) + "\n";
  std::ofstream(path_, std::ios::binary) << rows;
  const std::string target = (dir_ / "out.sql").string();
  AnswerSaveRequestersWith(target);
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Up);  // a sorted view to export
  Settle();
  ASSERT_EQ(TableModeOf(s).CsvSortActive, 1);
  Key(Ui::KeyCtrl | Ui::KeyShift | 'E');
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 1);
  Key(Ui::KeyCtrl | 'W');
  Settle();
  Ui::SetRequesterHook(nullptr);
  EXPECT_FALSE(fs::exists(target));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"small.csv"}) << "no target, no temp";
}

// Export Filtered Rows (Ctrl+Shift+E) of a big sorted file: the main loop routes the worker's progress to
// the status line, which shows "Exporting: N / M rows" while the tab's export runs, and the end
// says what was written. The loop is stepped one event at a time, so every text the worker's
// events put on the line is read before the next one replaces it.
TEST_F(CsvGridWindow, TheStatusLineShowsTheExportsProgress) {
  constexpr int kRows = 200000;
  std::string rows = "id,name,score\r\n";
  for (int i = 0; i < kRows; ++i) rows += std::to_string(i) + ",name " + std::to_string(i % 977) + "," + std::to_string(i % 101) + "\r\n";
  std::ofstream(path_, std::ios::binary) << rows;
  const std::string target = (dir_ / "out.csv").string();
  AnswerSaveRequestersWith(target);
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
  Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Up);  // a sorted view, which Export Filtered Rows writes
  Settle();
  ASSERT_EQ(TableModeOf(s).CsvSortActive, 1);
  Key(Ui::KeyCtrl | Ui::KeyShift | 'E');
  ASSERT_EQ(TableModeOf(s).CsvExportRunning, 1);
  std::vector<std::u16string> progress;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (TableModeOf(s).CsvExportRunning && std::chrono::steady_clock::now() < giveUp) {
    MainLoopPass(1);
    const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
    const size_t at = status.find(u"Exporting: ");
    if (TableModeOf(s).CsvExportRunning && at != std::u16string::npos &&
        (progress.empty() || progress.back() != status.substr(at)))
      progress.push_back(status.substr(at));
  }
  Settle();
  Ui::SetRequesterHook(nullptr);
  ASSERT_EQ(TableModeOf(s).CsvExportRunning, 0);
  ASSERT_FALSE(progress.empty()) << "the status line never showed the export's progress";
  const std::u16string total = u" / " + Utf8ToUtf16(std::to_string(kRows)) + u" rows";
  for (const std::u16string& text : progress)
    EXPECT_TRUE(text.size() > total.size() && text.substr(text.size() - total.size()) == total) << Utf16ToUtf8(text);
  const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
  EXPECT_NE(status.find(u"Exported " + Utf8ToUtf16(std::to_string(kRows)) + u" rows (csv) \u2192 out.csv"),
            std::u16string::npos)
      << Utf16ToUtf8(status);
  std::ifstream in(target, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), kRows + 1) << "the header and every row";
}

// "CSV: Copy Active Column Filter as CLI Command" (from the palette) copies a command that finds
// the rows the grid shows, the filter's ignore-case flag with it.
TEST_F(CsvGridWindow, TheCopiedFilterCommandFindsTheRowsOfTheGrid) {
  std::ofstream(path_, std::ios::binary) << "id,name\n1,Bob\n2,bob\n3,Ann\n4,BOB\n5,Rob\n";
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"^bob$", Regex_NoCase), 1);
  Settle();
  std::string grid;
  for (int64_t row = 1; row < GetDisplayLineCount(s, 0); ++row)
    grid += Utf16ToUtf8(GetSessionLine(s, CsvViewRowToDocRow(s, row))) + "\n";  // under the header row
  ASSERT_EQ(grid, "1,Bob\n2,bob\n4,BOB\n");

  RunFromPalette(u"copy active column filter");
  const std::string line = Utf16ToUtf8(Ui::GetClipboardText());
  ASSERT_EQ(line.rfind("quorvex --filter ", 0), 0u) << line;
  std::string out = QuorvexTest::CommandOutput("'" + std::string(QUORVEX_BIN_DIR) + "/quorvex'" +
                                               line.substr(std::string("quorvex").size()) + " 2>&1");
  std::erase(out, '\r');  // the command prints its lines as a console does
  EXPECT_EQ(out, grid) << line;
}

}  // namespace
