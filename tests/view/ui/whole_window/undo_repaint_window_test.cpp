// After Undo and Redo the canvas shows the document as it is now on every row, also on rows the
// caret is far from: a file read from disk, changed, scrolled away and undone by keys is painted
// the same as a canvas drawn afresh from the text, and what Ctrl+S writes is what it shows. With
// QUORVEX_SHOT_DIR set the window is saved there as undo_repaint.png. The same for Replace All
// over a mapped CSV file, with few matches (one step per match) and with many (one step that
// swaps the piece list).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/background/progress_records.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/open/time_sliced_open.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"
#include "view/paint/session_viewport.h"

namespace {

constexpr int kCanvas = 17;

class UndoRepaintWindow : public QuorvexTest::MainWindowFixture {
 protected:
  static void Press(int fullKey, const std::u16string& text = u"") {
    Ui::SimulateKey(1, kCanvas, fullKey, text);
    Pump();
  }
  void TearDown() override {
    Document_Core::G_TimeSlicedThresholdBytes = 33554432;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    MainWindowFixture::TearDown();
  }
  // Opened the way the File menu opens a file above the mapping threshold (lowered here, so that
  // a small file takes the road of a big one).
  EditorSession* OpenMapped(const std::string& path) {
    Document_Core::G_TimeSlicedThresholdBytes = 1;
    G_TimeSlicedMappedMinimumBytes = 1;
    EditorSession* s = Open(path);
    for (int i = 0; i < 5000 && G_AsyncOpenProgress.active; ++i) {
      RunAsyncOpenStep(s);
      if (G_AsyncOpenProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
    return tab_.activeSession;
  }
  // Every row the viewport keeps, and the canvas, against the document's text.
  static void ExpectTheCanvasShowsTheText(EditorSession* s) {
    const std::vector<int> shown = Canvas();
    for (const auto& [line, row] : SessionViewportOf(s).ViewportCache)
      if (row.length < 0) {
        EXPECT_EQ(Utf16ToUtf8(row.text), Utf16ToUtf8(GetSessionLine(s, line))) << "line " << line;
      }
    EXPECT_TRUE(shown == CanvasDrawnAfresh(s)) << "the canvas shows rows from before the step";
  }
  // Undo, Redo and Undo again, each pressed at the end of the document and looked at from its
  // top: line 1 then holds `undone`, `redone`, `undone`, and every row shows the text.
  static void UndoRedoUndoFromTheEnd(EditorSession* s, const std::string& undone, const std::string& redone) {
    const struct {
      const char* name;
      int key;
      const std::string& line1;
    } steps[] = {{"undo", Ui::KeyCtrl | 'Z', undone}, {"redo", Ui::KeyCtrl | 'Y', redone},
                 {"undo again", Ui::KeyCtrl | 'Z', undone}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      Press(Ui::KeyCtrl | Ui::VK_End);
      Canvas();
      Press(step.key);
      Press(Ui::KeyCtrl | Ui::VK_Home);
      EXPECT_EQ(Utf16ToUtf8(GetSessionLine(s, 1)), step.line1);
      ExpectTheCanvasShowsTheText(s);
    }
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

  UndoRedoUndoFromTheEnd(s, "row 2", "row 2ZZZ");
  QuorvexTest::SaveWindowShot("undo_repaint.png");
  Press(Ui::KeyCtrl | 'S');
  EXPECT_EQ(QuorvexTest::ReadBytes(path), text);
}

TEST_F(UndoRepaintWindow, ReplaceAllInAMappedCsvAndItsUndoRepaintTheRowsShown) {
  const struct {
    const char* name;
    int rows;
  } cases[] = {{"few matches", 60}, {"many matches", 30000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "id,city,status\n";
    const char* cities[] = {"Oslo", "Lima", "Kyiv"};
    for (int i = 0; i < c.rows; ++i) text += std::to_string(i) + "," + cities[i % 3] + ",open\n";
    const std::string path = QuorvexTest::TestDir() + "/cities.csv";
    QuorvexTest::WriteBytes(path, text);
    EditorSession* s = OpenMapped(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->text.mapped, 1);
    Ui::SetActiveGadget(kCanvas);
    if (TableModeOf(s).CsvTableMode) Press(Ui::KeyCtrl | Ui::KeyShift | 'C');  // the text, not the grid
    ASSERT_EQ(TableModeOf(s).CsvTableMode, 0);
    Press(Ui::KeyCtrl | 'H');
    Ui::SetGadgetText(3, u"Oslo");  // the find field and the replace field
    Ui::SetGadgetText(5, u"OSLO-NEW");
    Ui::SetActiveGadget(kCanvas);
    Press(Ui::KeyCtrl | Ui::KeyShift | 'H');  // Replace All
    ASSERT_EQ(Utf16ToUtf8(GetSessionLine(s, 1)), "0,OSLO-NEW,open");
    ExpectTheCanvasShowsTheText(s);

    UndoRedoUndoFromTheEnd(s, "0,Oslo,open", "0,OSLO-NEW,open");
    QuorvexTest::SaveWindowShot("undo_repaint_mapped_csv.png");
    Press(Ui::KeyCtrl | 'S');
    EXPECT_EQ(QuorvexTest::ReadBytes(path), text);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
  }
}

}  // namespace
