// The scroll bars under the mouse, on the real main window, offscreen, with files read from disk by
// the program's own loader: the thumb dragged, the track clicked (a page each way), Ctrl and middle
// clicks that jump, the wheel on a bar, the horizontal bar; the bars of both panes of a split
// view, of the side-by-side diff, of the CSV grid and of a mapped file. Every press goes through
// the window runtime onto the bar's gadget and the main loop routes it; what the bar and the
// editor draw afterwards is checked. With QUORVEX_SHOT_DIR set the window is saved there as
// scroll_bar_<case>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "search/diff/side_by_side_diff.h"
#include "search/ui/diff_view_commands.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

using QuorvexTest::MainWindowFixture;

constexpr int kBar0 = Gadget_VScrollPane0, kBar1 = Gadget_VScrollPane1;
constexpr int kHBar0 = Gadget_HScrollPane0;

struct Thumb {
  int64_t trackTop = 0, trackLength = 1, thumbTop = 0, thumbLength = 1, largest = 0;
  int Middle() const { return int(thumbTop + thumbLength / 2); }
  int TrackEnd() const { return int(trackTop + trackLength); }
};

Thumb Vertical(EditorSession* s, int pane) {
  Thumb t;
  GetScrollBarThumbGeometry(s, &t.trackTop, &t.trackLength, &t.thumbTop, &t.thumbLength, &t.largest, pane);
  return t;
}

Thumb Horizontal(EditorSession* s, int pane) {
  Thumb t;
  GetHScrollBarThumbGeometry(s, &t.trackTop, &t.trackLength, &t.thumbTop, &t.thumbLength, &t.largest, pane);
  return t;
}

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// The colour the bar shows at (x, y) of its canvas, as the theme writes colours.
int64_t BarPixel(int gadget, int x, int y) {
  MainWindowFixture::Pump();
  const int image = Ui::GrabGadgetImage(gadget, Ui::Any);
  const int64_t rgb = Ui::GetImagePixel(image, x, y) & 0xFFFFFF;
  Ui::FreeImage(image);
  return rgb;
}

class ScrollBarMouseWindow : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (IsSideBySideViewActive()) CloseSideBySideDiffView();  // the view is the program's, not a tab's
    Document_Core::G_LargeViewThresholdBytes = threshold_;
    MainWindowFixture::TearDown();
  }
  EditorSession* OpenText(const std::string& name, const std::string& text) {
    const std::string path = QuorvexTest::TestDir() + "/" + name;
    QuorvexTest::WriteBytes(path, text);
    EditorSession* s = Open(path);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Pump();
    return s;
  }
  // A left press, moves with the button held and the release, on the bar's own gadget (its
  // coordinates): the runtime queues them and the main loop routes each.
  static void Drag(int gadget, int x0, int y0, int x1, int y1) {
    Ui::SimulateMouse(gadget, Ui::Mouse_Press, x0, y0);
    Pump();
    for (int step = 1; step <= 4; ++step) {
      Ui::SimulateMouse(gadget, Ui::Mouse_Drag, x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
      Pump();
    }
    Ui::SimulateMouse(gadget, Ui::Mouse_Release, x1, y1);
    Pump();
  }
  static void Click(int gadget, int x, int y, int button = 1, int modifiers = 0) {
    Ui::SimulateMouse(gadget, Ui::Mouse_Press, x, y, button, modifiers);
    Ui::SimulateMouse(gadget, Ui::Mouse_Release, x, y, button, modifiers);
    Pump();
  }
  // The editor repainted for where the pane now stands: the canvas as a fresh paint draws it.
  static void ExpectCanvasCurrent(EditorSession* s) {
    const std::vector<int> shown = QuorvexTest::CanvasPixels();
    EXPECT_EQ(shown, QuorvexTest::CanvasPixelsDrawnAfresh(s)) << "the editor was not repainted for the bar";
  }
  int64_t threshold_ = Document_Core::G_LargeViewThresholdBytes;
};

// The vertical bar of a 500-line file: the thumb dragged to the end of the track reaches the
// last page and is drawn there, the track pages each way, Ctrl and middle clicks jump, the wheel
// on the bar scrolls three rows a notch, and the keys still go to the editor afterwards.
TEST_F(ScrollBarMouseWindow, TheVerticalBarAnswersTheMouse) {
  EditorSession* s = OpenText("five_hundred.txt", Lines(500));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(G_VScrollBarShown[0], 1);
  ASSERT_TRUE(Ui::IsGadgetVisible(kBar0));
  const int x = Ui::GadgetWidth(kBar0) / 2;
  const Thumb t = Vertical(s, 0);
  const int64_t highest = HighestPaneTop(s, 0);
  ASSERT_GT(t.largest, 0);
  ASSERT_EQ(t.largest, highest);
  const std::vector<int> before = QuorvexTest::CanvasPixels();

  // Grabbed: the thumb takes the active colour while it is held.
  Ui::SimulateMouse(kBar0, Ui::Mouse_Press, x, t.Middle());
  Pump();
  EXPECT_EQ(G_ScrollBarDrag.active, 1);
  EXPECT_EQ(BarPixel(kBar0, x, t.Middle()), AppConfig.Theme.HScrollThumbActiveColor & 0xFFFFFF);
  Ui::SimulateMouse(kBar0, Ui::Mouse_Drag, x, t.Middle() + int(t.trackLength - t.thumbLength) / 2);
  Pump();
  EXPECT_NEAR(double(PaneStateOf(s).TopLineValue), double(highest) / 2, 2.0) << "half the travel, half the rows";
  // Past the end of the bar (the bar keeps the mouse): the last page, not further.
  Ui::SimulateMouse(kBar0, Ui::Mouse_Drag, x, Ui::GadgetHeight(kBar0) + 300);
  Pump();
  Ui::SimulateMouse(kBar0, Ui::Mouse_Release, x, Ui::GadgetHeight(kBar0) + 300);
  Pump();
  EXPECT_EQ(G_ScrollBarDrag.active, 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, highest);
  int64_t line = -1;
  GetVisualRowInfo(s, PaneStateOf(s).TopLineValue + G_VisibleRows - 1, &line, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(line, 500) << "the last page shows the last line (the empty one after the final break)";
  const Thumb end = Vertical(s, 0);
  EXPECT_EQ(end.thumbTop + end.thumbLength, end.TrackEnd()) << "the thumb ends where the track ends";
  EXPECT_EQ(BarPixel(kBar0, x, int(end.thumbTop) + 1), AppConfig.Theme.HScrollThumbColor & 0xFFFFFF);
  EXPECT_EQ(BarPixel(kBar0, x, int(t.trackTop) + 1), AppConfig.Theme.HScrollTrackColor & 0xFFFFFF);
  EXPECT_NE(QuorvexTest::CanvasPixels(), before);
  ExpectCanvasCurrent(s);
  QuorvexTest::SaveWindowShot("scroll_bar_vertical_end.png");

  // The track above the thumb: one page up; below it: one page down, never past the last page.
  const int64_t page = G_VisibleRows;
  Click(kBar0, x, int(t.trackTop) + 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, highest - page);
  Click(kBar0, x, int(t.trackTop) + 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, highest - 2 * page);
  Click(kBar0, x, Vertical(s, 0).TrackEnd() - 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, highest - page);
  Click(kBar0, x, Vertical(s, 0).TrackEnd() - 1);
  Click(kBar0, x, Vertical(s, 0).TrackEnd() - 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, highest);
  ExpectCanvasCurrent(s);

  // Ctrl+click and the middle button centre the thumb on the pointer.
  const int centre = int(t.trackTop + (t.trackLength - t.thumbLength) / 2 + t.thumbLength / 2);
  Click(kBar0, x, int(t.trackTop), 1, Ui::ModCtrl);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
  Click(kBar0, x, centre, 4);
  EXPECT_NEAR(double(PaneStateOf(s).TopLineValue), double(highest) / 2, 2.0);
  const int64_t middle = PaneStateOf(s).TopLineValue;

  // The wheel on the bar: one notch away from the user is three rows up, two towards six down.
  Ui::SimulateWheel(kBar0, x, centre, 120);
  Pump();
  EXPECT_EQ(PaneStateOf(s).TopLineValue, middle - 3);
  Ui::SimulateWheel(kBar0, x, centre, -240);
  Pump();
  EXPECT_EQ(PaneStateOf(s).TopLineValue, middle + 3);
  ExpectCanvasCurrent(s);

  // The bar took no keyboard focus: the arrows still move the editor's caret.
  EXPECT_EQ(Ui::GetActiveGadget(), Gadget_EditorCanvas);
  const int64_t caretLine = CaretOf(s).caretLine;
  Ui::SimulateKey(1, -1, Ui::VK_Down);
  Pump();
  EXPECT_EQ(CaretOf(s).caretLine, caretLine + 1);
}

// The horizontal bar of a file with 300-column lines: the thumb dragged to the end shows the
// lines' ends, a press on the track puts the thumb's middle under the pointer, the wheel on the
// bar moves three columns a notch.
TEST_F(ScrollBarMouseWindow, TheHorizontalBarMovesTheColumns) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text.append(296, char('a' + i % 26));
    text += " END\n";
  }
  EditorSession* s = OpenText("wide.txt", text);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(G_HScrollBarShown, 1);
  ASSERT_TRUE(Ui::IsGadgetVisible(kHBar0));
  const Thumb t = Horizontal(s, 0);
  ASSERT_GT(t.largest, 0);
  const int y = Ui::GadgetHeight(kHBar0) / 2;
  Drag(kHBar0, t.Middle(), y, Ui::GadgetWidth(kHBar0) + 200, y);
  EXPECT_EQ(G_HScrollBarDrag.active, 0);
  EXPECT_EQ(GetPaneScrollColumn(s, 0), t.largest);
  const Thumb end = Horizontal(s, 0);
  EXPECT_EQ(end.thumbTop + end.thumbLength, end.TrackEnd());
  ExpectCanvasCurrent(s);
  QuorvexTest::SaveWindowShot("scroll_bar_horizontal_end.png");

  // A press left on the track: the thumb's middle goes under the pointer.
  const int at = int(t.trackTop + t.thumbLength / 2 + (t.trackLength - t.thumbLength) / 4);
  Click(kHBar0, at, y);
  EXPECT_NEAR(double(GetPaneScrollColumn(s, 0)), double(t.largest) / 4, 2.0);
  const int64_t column = GetPaneScrollColumn(s, 0);
  Ui::SimulateWheel(kHBar0, at, y, -120);
  Pump();
  EXPECT_EQ(GetPaneScrollColumn(s, 0), column + 3);
  Ui::SimulateWheel(kHBar0, at, y, 240);
  Pump();
  EXPECT_EQ(GetPaneScrollColumn(s, 0), column - 3);
  ExpectCanvasCurrent(s);
}

// A vertical split: each pane's bar moves its own pane and leaves the other where it is.
TEST_F(ScrollBarMouseWindow, EachPaneOfASplitViewHasItsOwnBar) {
  EditorSession* s = OpenText("split.txt", Lines(600));
  ASSERT_NE(s, nullptr);
  Ui::SimulateKey(1, -1, Ui::VK_F1 + 5);  // F6: Split: Vertical
  Pump();
  ASSERT_EQ(PaneStateOf(s).splitMode, 1);
  ASSERT_EQ(G_VScrollBarShown[1], 1);
  ASSERT_TRUE(Ui::IsGadgetVisible(kBar1));
  const int x = Ui::GadgetWidth(kBar1) / 2;
  const Thumb t1 = Vertical(s, 1);
  ASSERT_GT(t1.largest, 0);
  Drag(kBar1, x, t1.Middle(), x, Ui::GadgetHeight(kBar1) + 100);
  EXPECT_EQ(GetSecondaryPaneTopLine(s), HighestPaneTop(s, 1));
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0) << "pane 0 stays";
  const Thumb t0 = Vertical(s, 0);
  Click(kBar0, x, int(t0.thumbTop + t0.thumbLength) + 5);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, GetPaneVisibleRows(0, s));
  EXPECT_EQ(GetSecondaryPaneTopLine(s), HighestPaneTop(s, 1)) << "pane 1 stays";
  Ui::SimulateWheel(kBar1, x, 40, 120);
  Pump();
  EXPECT_EQ(GetSecondaryPaneTopLine(s), HighestPaneTop(s, 1) - 3);
  ExpectCanvasCurrent(s);
  QuorvexTest::SaveWindowShot("scroll_bar_split.png");
}

// The side-by-side diff of two files: the bar scrolls the aligned rows.
TEST_F(ScrollBarMouseWindow, TheDiffViewScrollsFromItsBar) {
  const std::string a = QuorvexTest::TestDir() + "/a.txt", b = a.substr(0, a.size() - 5) + "b.txt";
  QuorvexTest::WriteBytes(a, Lines(400));
  std::string changed = Lines(400);
  changed.replace(changed.find("line 200\n"), 9, "LINE TWO HUNDRED\n");
  QuorvexTest::WriteBytes(b, changed);
  Session(u"", 0);
  ASSERT_EQ(StartSideBySideDiffView(a, b), 1);
  for (int i = 0; i < 2000 && IsBackgroundOpRunning(); ++i) MainLoopPass(1);
  Pump();
  EditorSession* s = tab_.activeSession;
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Ui::IsGadgetVisible(kBar0));
  const Thumb t = Vertical(s, 0);
  ASSERT_GT(t.largest, 0);
  const int x = Ui::GadgetWidth(kBar0) / 2;
  Drag(kBar0, x, t.Middle(), x, Ui::GadgetHeight(kBar0) + 100);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, t.largest);
  Click(kBar0, x, int(t.trackTop) + 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, t.largest - G_VisibleRows);
  QuorvexTest::SaveWindowShot("scroll_bar_diff.png");
}

// The CSV grid: the vertical bar moves its rows, the horizontal bar its columns.
TEST_F(ScrollBarMouseWindow, TheGridScrollsRowsAndColumnsFromItsBars) {
  std::string text = "id";
  for (int c = 1; c < 40; ++c) text += ",column_" + std::to_string(c);
  text += "\n";
  for (int r = 0; r < 300; ++r) {
    text += std::to_string(r);
    for (int c = 1; c < 40; ++c) text += ",v" + std::to_string(r) + "_" + std::to_string(c);
    text += "\n";
  }
  EditorSession* s = OpenText("wide.csv", text);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).CsvGridView, 1);
  const Thumb v = Vertical(s, 0);
  ASSERT_GT(v.largest, 0);
  const int x = Ui::GadgetWidth(kBar0) / 2;
  Drag(kBar0, x, v.Middle(), x, Ui::GadgetHeight(kBar0) + 100);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, v.largest);
  ASSERT_EQ(G_HScrollBarShown, 1);
  const Thumb h = Horizontal(s, 0);
  ASSERT_GT(h.largest, 0);
  const int y = Ui::GadgetHeight(kHBar0) / 2;
  Drag(kHBar0, h.Middle(), y, Ui::GadgetWidth(kHBar0) + 100, y);
  // The grid keeps its last page of columns whole: the bar's extra column of travel is not used.
  EXPECT_GE(TableModeOf(s).CsvScrollColumn, h.largest - 1);
  EXPECT_GT(TableModeOf(s).CsvScrollColumn, 0);
  ExpectCanvasCurrent(s);
  QuorvexTest::SaveWindowShot("scroll_bar_grid.png");
}

// A mapped file (opened as the large-file view): dragging to the end of the track reaches its
// last rows, and the middle of the track the middle of the file.
TEST_F(ScrollBarMouseWindow, AMappedFileScrollsAcrossItsWholeLength) {
  Document_Core::G_LargeViewThresholdBytes = 1 << 20;
  const std::string text = Lines(200000, "2026-01-01 INFO mapped line ");
  ASSERT_GT(text.size(), size_t(Document_Core::G_LargeViewThresholdBytes));
  EditorSession* s = OpenText("big.log", text);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  LargeFile_Buffer::IndexTo(s->largeIndex, s->largeIndex.view.size);
  UpdateVerticalScrollBars();
  Pump();
  const Thumb t = Vertical(s, 0);
  ASSERT_GT(t.largest, 190000);
  const int x = Ui::GadgetWidth(kBar0) / 2;
  Drag(kBar0, x, t.Middle(), x, t.Middle() + int(t.trackLength - t.thumbLength) / 2);
  EXPECT_NEAR(double(PaneStateOf(s).TopLineValue), double(t.largest) / 2, double(t.largest) / double(t.trackLength) + 1);
  Drag(kBar0, x, Vertical(s, 0).Middle(), x, Ui::GadgetHeight(kBar0) + 100);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, t.largest);
  int64_t line = -1;
  GetVisualRowInfo(s, PaneStateOf(s).TopLineValue + G_VisibleRows - 1, &line, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(line, 200000);
  ExpectCanvasCurrent(s);
  QuorvexTest::SaveWindowShot("scroll_bar_mapped.png");
}

}  // namespace
