// After Undo and Redo the canvas shows the document as it is now on every row, also on rows the
// caret is far from: a file read from disk, changed, scrolled away and undone by keys is painted
// the same as a canvas drawn afresh from the text, and what Ctrl+S writes is what it shows. With
// QUORVEX_SHOT_DIR set the window is saved there as undo_repaint.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/app/canvas_pixels.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"

namespace {

constexpr int kCanvas = 17;

class UndoRepaintWindow : public QuorvexTest::MainWindowFixture {
 protected:
  static void Press(int fullKey, const std::u16string& text = u"") {
    Ui::SimulateKey(1, kCanvas, fullKey, text);
    Pump();
  }
  static std::vector<int> Canvas() { return QuorvexTest::CanvasPixels(); }
  static std::vector<int> CanvasDrawnAfresh(EditorSession* s) { return QuorvexTest::CanvasPixelsDrawnAfresh(s); }
};

TEST_F(UndoRepaintWindow, RowsAboveTheCaretShowTheUndoneAndRedoneText) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "row " + std::to_string(i) + "\n";
  const std::string path = QuorvexTest::TestDir() + "/rows.txt";
  QuorvexTest::WriteBytes(path, text);
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(kCanvas);
  Press(Ui::KeyCtrl | Ui::VK_Home);
  Press(Ui::VK_Down);
  Press(Ui::VK_End);
  for (int i = 0; i < 3; ++i) Press('Z', u"Z");
  ASSERT_EQ(Utf16ToUtf8(GetSessionLine(s, 1)), "row 2ZZZ");
  Canvas();  // painted with the typed text

  struct Step {
    const char* name;
    int key;
    const char* line2;
  } steps[] = {{"undo", Ui::KeyCtrl | 'Z', "row 2"}, {"redo", Ui::KeyCtrl | 'Y', "row 2ZZZ"},
               {"undo again", Ui::KeyCtrl | 'Z', "row 2"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Press(Ui::KeyCtrl | Ui::VK_End);
    Canvas();
    Press(step.key);
    Press(Ui::KeyCtrl | Ui::VK_Home);
    EXPECT_EQ(Utf16ToUtf8(GetSessionLine(s, 1)), step.line2);
    const std::vector<int> shown = Canvas();
    for (const auto& [line, row] : s->viewport.ViewportCache)
      if (row.length < 0) {
        EXPECT_EQ(Utf16ToUtf8(row.text), Utf16ToUtf8(GetSessionLine(s, line))) << "line " << line;
      }
    EXPECT_TRUE(shown == CanvasDrawnAfresh(s)) << "the canvas shows rows from before the step";
  }
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/undo_repaint.png"));
    Ui::FreeImage(window);
  }
  Press(Ui::KeyCtrl | 'S');
  EXPECT_EQ(QuorvexTest::ReadBytes(path), text);
}

}  // namespace
