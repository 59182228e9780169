// The grid's cell editor in the real main window, driven by keys as a user types them: F2 opens
// it, typing goes into it, Enter commits and opens the next row's, Esc cancels (the window's own
// Esc command used to take it and the edit was committed), Ctrl+S saves what was committed.
// With QUORVEX_SHOT_DIR set the window is saved there as csv_cell_edit.png with an editor open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tabular/state/table_state.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

class CsvCellEditKeys : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    path_ = QuorvexTest::TestDir() + "/cells.csv";
    WriteBytes(path_, "a,b,c\n1,2,3\n4,5,6\n");
  }
  // A key on the control that has the focus, as the keyboard sends it there.
  static void Press(int fullKey, const std::u16string& text = u"") {
    Ui::SimulateKey(1, Ui::GetActiveGadget(), fullKey, text);
    Pump();
  }
  static void Type(const std::u16string& text) {
    for (char16_t c : text) Press(c >= u'a' && c <= u'z' ? int(c - 32) : int(c), std::u16string(1, c));
  }
  // Opens the file and puts the cell cursor on row 1, column 0.
  EditorSession* OpenOnRow1() {
    EditorSession* s = Open(path_);
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Key(Ui::VK_Down);
    EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
    EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 0);
    return s;
  }
  std::string path_;
};

TEST_F(CsvCellEditKeys, EscCancelsTheEditorThatEnterOpenedAndSaveKeepsTheCommittedCell) {
  EditorSession* s = OpenOnRow1();
  ASSERT_NE(s, nullptr);
  Key(Ui::VK_F1 + 1);  // F2
  ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 1);
  EXPECT_EQ(Ui::GetActiveGadget(), int(TableModeOf(s).CsvEditGadgetID));
  Type(u"9");
  Press(Ui::VK_Return, u"\r");  // commits and opens the next row's editor
  ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 1);
  EXPECT_EQ(TableModeOf(s).CsvEditRow, 2);
  Type(u"zzz");
  EXPECT_EQ(Ui::GetGadgetText(int(TableModeOf(s).CsvEditGadgetID)), u"zzz");
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/csv_cell_edit.png"));
    Ui::FreeImage(window);
  }
  Press(Ui::VK_Escape, u"\x1b");
  EXPECT_EQ(TableModeOf(s).CsvEditModeActive, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), int(Gadget_EditorCanvas));
  Press(Ui::KeyCtrl | 'S', u"\x13");
  EXPECT_EQ(ReadBytes(path_), "a,b,c\n9,2,3\n4,5,6\n");
}

TEST_F(CsvCellEditKeys, EscOnTheFirstEditorLeavesTheDocumentAndTheNextKeysReachTheGrid) {
  EditorSession* s = OpenOnRow1();
  ASSERT_NE(s, nullptr);
  Key(Ui::VK_F1 + 1);
  ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 1);
  Type(u"zzz");
  Press(Ui::VK_Escape, u"\x1b");
  EXPECT_EQ(TableModeOf(s).CsvEditModeActive, 0);
  EXPECT_EQ(s->stamp.modified, 0);
  // Backspace, Home and the arrows in the editor edit its text, not the grid.
  Key(Ui::VK_F1 + 1);
  ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 1);
  Press(Ui::VK_End);
  Type(u"45");
  Press(Ui::VK_Back, u"\b");
  Press(Ui::VK_Home);
  Type(u"-");
  EXPECT_EQ(Ui::GetGadgetText(int(TableModeOf(s).CsvEditGadgetID)), u"-14");
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
  Press(Ui::VK_Tab);  // commits and opens the next column's editor
  EXPECT_EQ(TableModeOf(s).CsvEditColumn, 1);
  Press(Ui::VK_Escape, u"\x1b");
  Press(Ui::KeyCtrl | 'S', u"\x13");
  EXPECT_EQ(ReadBytes(path_), "a,b,c\n-14,2,3\n4,5,6\n");
}

// Cell edits are undone and redone in the grid, by the keys, one cell at a time, in LF and CR LF
// files: the grid shows the text as it is after each step and Ctrl+S writes what it shows.
TEST_F(CsvCellEditKeys, CtrlZInTheGridTakesBackEachCommittedCellAndCtrlYPutsItBack) {
  for (const std::string eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    const auto file = [&eol](std::string lf) {
      std::string out;
      for (char c : lf) out += c == '\n' ? eol : std::string(1, c);
      return out;
    };
    WriteBytes(path_, file("a,b,c\n1,2,3\n4,5,6\n"));
    EditorSession* s = OpenOnRow1();
    ASSERT_NE(s, nullptr);
    Key(Ui::VK_F1 + 1);  // F2
    Type(u"9");
    Press(Ui::VK_Return, u"\r");  // commits row 1 and opens row 2's editor
    Type(u"x,y");
    Press(Ui::VK_Return, u"\r");  // commits row 2 and opens the next one's
    Press(Ui::VK_Escape, u"\x1b");
    ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 0);
    ASSERT_EQ(Ui::GetActiveGadget(), int(Gadget_EditorCanvas));
    Press(Ui::KeyCtrl | 'S', u"\x13");
    ASSERT_EQ(ReadBytes(path_), file("a,b,c\n9,2,3\n\"x,y\",5,6\n"));

    struct Step {
      const char* name;
      int key;
      const char* saved;
    } steps[] = {
        {"undo row 2", Ui::KeyCtrl | 'Z', "a,b,c\n9,2,3\n4,5,6\n"},
        {"undo row 1", Ui::KeyCtrl | 'Z', "a,b,c\n1,2,3\n4,5,6\n"},
        {"nothing left to undo", Ui::KeyCtrl | 'Z', "a,b,c\n1,2,3\n4,5,6\n"},
        {"redo row 1", Ui::KeyCtrl | 'Y', "a,b,c\n9,2,3\n4,5,6\n"},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      QuorvexTest::CanvasPixels();
      Press(step.key);
      EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
      EXPECT_TRUE(QuorvexTest::CanvasPixels() == QuorvexTest::CanvasPixelsDrawnAfresh(s))
          << "the grid shows cells from before the step";
      Press(Ui::KeyCtrl | 'S', u"\x13");
      EXPECT_EQ(ReadBytes(path_), file(step.saved));
    }
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
  }
}

}  // namespace
