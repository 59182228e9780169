// The column layout of a CSV tab in the real main window: Hide Selected Column refuses to hide
// the last visible column and says so, and the hidden columns outlive the tab: they are written
// beside the file when the tab closes, the last tab and the program's end included, and the next
// open shows them hidden again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/bars/status_messages.h"
#include "shell/window/control_numbers.h"
#include "tabular/grid/csv_column_layout.h"
#include "tests/support/window/editor_child_run.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHideSelectedColumn = Ui::KeyCtrl | Ui::KeyShift | Ui::VK_OEM_Minus;

std::string WriteTable(const std::string& dir) {
  const std::string path = dir + "/people.csv";
  std::ofstream(path, std::ios::binary) << "id,name,city,score\r\n1,Alice,Boston,90\r\n2,Bob,Paris,80\r\n";
  return path;
}

// The hidden columns the sidecar beside the file names; empty when there is none.
std::vector<int> SidecarHidden(const std::string& path) {
  std::ifstream in(path + ".qvmeta");
  if (!in) return {};
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> hidden;
  if (j.is_object() && j.contains("hidden_columns"))
    for (const auto& c : j["hidden_columns"]) hidden.push_back(c.get<int>());
  return hidden;
}

class CsvLayoutWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    path_ = WriteTable(dir_);
  }
  static std::string StatusText() {
    std::u16string text;
    ReadStatusBarText(&text);
    return Utf16ToUtf8(text);
  }
  std::string dir_, path_;
};

// With four columns three can be hidden from the keyboard; the fourth stays, and the status line
// says why instead of reporting it hidden.
TEST_F(CsvLayoutWindow, HidingTheLastVisibleColumnIsRefusedWithItsReason) {
  EditorSession* s = Open(path_);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 3; ++i) {
    Key(kHideSelectedColumn);
    EXPECT_EQ(Tabular::GetVisibleCsvColumnCount(s), 3 - i);
    EXPECT_EQ(StatusText().rfind("CSV: column ", 0), 0u) << StatusText();
  }
  Key(kHideSelectedColumn);
  EXPECT_EQ(Tabular::GetVisibleCsvColumnCount(s), 1);
  EXPECT_EQ(StatusText(), "Cannot hide all columns.");
  EXPECT_EQ(TableModeOf(s).CsvHiddenColumns.size(), 3u);
}

// Ctrl+W on the only tab: its record stays for a new document, but the file's layout is written
// as when any other tab closes, and the next open shows the column hidden.
TEST_F(CsvLayoutWindow, TheLastTabClosedKeepsItsHiddenColumns) {
  EditorSession* s = Open(path_);
  ASSERT_NE(s, nullptr);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 250, int(G_LineHeight + G_LineHeight / 2));  // name
  Pump();
  Key(kHideSelectedColumn);
  ASSERT_EQ(Tabular::GetVisibleCsvColumnCount(s), 3);
  Key(Ui::KeyCtrl | 'W');
  Pump();
  EXPECT_EQ(SidecarHidden(path_), std::vector<int>{1});
  EditorSession* again = Open(path_);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Tabular::GetVisibleCsvColumnCount(again), 3);
  EXPECT_EQ(TableModeOf(again).CsvHiddenColumns.count(1), 1u);
}

// The program's end closes every tab: the editor's whole run over the file (a process of its own),
// a column hidden by its key, then the window's close box; the layout is beside the file
// afterwards.
TEST(CsvLayoutRun, ChildRun) {
  const char* path = std::getenv("QUORVEX_LAYOUT_CHILD");
  if (!path) GTEST_SKIP() << "run by TheProgramsEndKeepsTheHiddenColumnsOfItsTabs";
  int step = 0;
  EXPECT_EQ(QuorvexTest::RunEditorOverFile(path, std::string(path) + ".log",
                                           [&] {
                                             if (step++ == 0) {
                                               // The cell cursor is on id.
                                               Ui::SimulateKey(1, Gadget_EditorCanvas, kHideSelectedColumn);
                                             } else if (step == 3) {
                                               Ui::SimulateCloseRequest(1);  // the close box
                                             }
                                           }),
            0);
  EXPECT_GE(step, 3);
}

TEST(CsvLayoutRun, TheProgramsEndKeepsTheHiddenColumnsOfItsTabs) {
  if (std::getenv("QUORVEX_LAYOUT_CHILD")) GTEST_SKIP() << "the child run";
  const std::string path = WriteTable(QuorvexTest::TestDir());
  const pid_t child = QuorvexTest::StartChildTest("CsvLayoutRun.ChildRun", {{"QUORVEX_LAYOUT_CHILD", path}});
  ASSERT_GT(child, 0);
  ASSERT_EQ(QuorvexTest::WaitForChildTest(child), 0) << "the editor's run failed (its output is above)";
  EXPECT_EQ(SidecarHidden(path), std::vector<int>{0});
}

}  // namespace
