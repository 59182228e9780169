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
#include "tests/app/main_window_fixture.h"
#include "shell/bars/status_messages.h"
#include "view/wiring/view_settings.h"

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
  int CanvasPixel(int image, int x, int y) { return Ui::GetImagePixel(image, x, y) & 0xFFFFFF; }

  fs::path dir_;
  std::string path_;
};

// Theme colours and image pixels are both red + 256 green + 65536 blue.
int ToRgb(int64_t packed) { return int(packed & 0xFFFFFF); }

TEST_F(CsvGridWindow, ASmallTableOpensAsAGrid) {
  EditorSession* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->table.CsvTableMode, 1);
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Quorvex - small.csv [CSV]  [1/1]");
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 100, int(G_LineHeight + G_LineHeight / 2));  // cell (1, 0)
  Pump();
  EXPECT_EQ(s->table.CsvCursorRow, 1);
  EXPECT_EQ(s->table.CsvCursorColumn, 0);
  Key(Ui::KeyShift | Ui::VK_Down);
  Key(Ui::KeyShift | Ui::VK_Right);
  EXPECT_EQ((std::vector<int64_t>{s->table.CsvAnchorRow, s->table.CsvAnchorColumn, s->table.CsvCursorRow,
                                  s->table.CsvCursorColumn}),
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
  for (const int edge : {204, 348, 492}) EXPECT_EQ(CanvasPixel(image, edge - 1, y), ToRgb(t.CsvGridColor)) << edge;
  EXPECT_EQ(CanvasPixel(image, 150, 2), ToRgb(t.CsvHeaderBgColor));    // the header band
  EXPECT_EQ(CanvasPixel(image, 150, int(G_LineHeight + 2)), ToRgb(t.CsvCellHighlightColor));  // a selected cell
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/csv_grid.png"));
    Ui::FreeImage(window);
  }
  Ui::FreeImage(image);

  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 2));  // Ctrl+Shift+C: the text
  EXPECT_EQ(s->table.CsvTableMode, 0);
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Quorvex - small.csv  [1/1]");
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 2));  // and the grid again
  EXPECT_EQ(s->table.CsvTableMode, 1);
}

}  // namespace
