// A caret that walks past the last (or first) visible row scrolls the view by a row: the canvas
// moves what it painted and paints only the rows that changed. What it then shows must be what a
// full repaint of the same view shows, pixel for pixel: files read from disk, Down and Up sent
// through the window's key path (one row at a time and a page), with a selection, the
// current-line band, long lines scrolled sideways, lines whose lengths move the view sideways,
// word wrap, and the mapped large-file view.
// With QUORVEX_SHOT_DIR set the window is saved there as scroll_repaint_<case>.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/paint/canvas_rows.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/state/pane_state.h"

namespace {

struct Grab {
  int width = 0, height = 0;
  std::vector<int> pixels;
};

// Every pixel of the canvas as it is now (no main-loop pass: the caret cannot blink in between).
Grab GrabCanvas() {
  Grab g;
  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  if (image < 0) return g;
  g.width = Ui::ImageWidth(image);
  g.height = Ui::ImageHeight(image);
  g.pixels.reserve(size_t(g.width) * size_t(g.height));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) g.pixels.push_back(Ui::GetImagePixel(image, x, y));
  Ui::FreeImage(image);
  return g;
}

// The first pixel where two grabs differ, as "x,y", or "" when they are equal.
std::string FirstDifference(const Grab& a, const Grab& b) {
  if (a.width != b.width || a.height != b.height) return "the sizes differ";
  for (size_t k = 0; k < a.pixels.size(); ++k)
    if (a.pixels[k] != b.pixels[k])
      return std::to_string(k % size_t(a.width)) + "," + std::to_string(k / size_t(a.width));
  return "";
}

class ScrollRepaintWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void TearDown() override {
    SetWordWrapMode(tab_.activeSession, 0);
    G_WordWrapMode = 0;
    Document_Core::G_LargeViewThresholdBytes = int64_t(1) << 30;
    MainWindowFixture::TearDown();
  }
  static void Keys(int code, int64_t times) {
    for (int64_t i = 0; i < times; ++i) Key(code);
  }
  // The canvas as the keys left it against the same view painted afresh.
  static void ExpectTheCanvasIsAFullRepaint(EditorSession* s, const std::string& shot) {
    Pump();
    const Grab shown = GrabCanvas();
    ASSERT_FALSE(shown.pixels.empty());
    std::string name = "scroll_repaint_" + shot + ".png";  // what the keys left
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    QuorvexTest::SaveWindowShot(name);
    InvalidateViewportCache(s);
    PaneStateOf(s).topLineAtLastPaint = -1;  // as after a jump: every visible row is painted
    RefreshActiveEditor();
    const Grab afresh = GrabCanvas();
    EXPECT_EQ(FirstDifference(shown, afresh), "") << "the first pixel that differs from a full repaint";
  }
};

std::string Lines(int count, const std::function<std::string(int)>& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line(i) + "\n";
  return text;
}

TEST_F(ScrollRepaintWindow, RowsScrolledByTheCaretShowWhatAFullRepaintShows) {
  const std::string longTail(300, 'w');
  const struct Case {
    const char* name;
    std::string text;
    int setupKey;        // pressed once at the top before the walk (0: none)
    int down, up;        // the keys of the walk (Shift held: a selection grows)
    int64_t wrapMode;    // word wrap while walking
    bool largeView;      // opened as the mapped large-file view
    bool rowsMoveAlone;  // the scroll paints the changed rows only (the view did not move sideways)
  } cases[] = {
      {"plain", Lines(400, [](int i) { return "line " + std::to_string(i) + " of the plain file"; }), 0, Ui::VK_Down,
       Ui::VK_Up, 0, false, true},
      {"selection", Lines(400, [](int i) { return "selected\tline " + std::to_string(i); }), 0,
       Ui::KeyShift | Ui::VK_Down, Ui::KeyShift | Ui::VK_Up, 0, false, true},
      {"long lines scrolled sideways",
       Lines(400, [&](int i) { return "long " + std::to_string(1000 + i) + " " + longTail + " end"; }), Ui::VK_End,
       Ui::VK_Down, Ui::VK_Up, 0, false, true},
      {"lengths that move the view sideways",
       Lines(400, [&](int i) { return i % 7 == 3 ? "short" : "wide " + std::to_string(1000 + i) + longTail; }),
       Ui::VK_End, Ui::VK_Down, Ui::VK_Up, 0, false, false},
      {"word wrap", Lines(400, [&](int i) { return "wrapped " + std::to_string(i) + " " + longTail; }), 0,
       Ui::VK_Down, Ui::VK_Up, 2, false, false},
      {"mapped large-file view", Lines(4000, [](int i) { return "2026-01-01 INFO mapped line " + std::to_string(i); }),
       0, Ui::VK_Down, Ui::VK_Up, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = QuorvexTest::TestDir() + "/walk.txt";
    QuorvexTest::WriteBytes(path, c.text);
    Document_Core::G_LargeViewThresholdBytes = c.largeView ? 64 : int64_t(1) << 30;
    EditorSession* s = Open(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->largeFile.largeFileMode, c.largeView ? 1 : 0);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    SetWordWrapMode(s, c.wrapMode);
    Pump();
    Key(Ui::KeyCtrl | Ui::VK_Home);
    if (c.setupKey) Key(c.setupKey);
    const int64_t rows = G_VisibleRows;
    ASSERT_GT(rows, 5);

    // Down to the last visible row, then one more: the view scrolls by a row.
    const bool lineRows = c.wrapMode == 0;  // under wrap a row is a piece of a line
    Keys(c.down, rows);
    ASSERT_GT(PaneStateOf(s).TopLineValue, 0);
    if (lineRows) {
      ASSERT_EQ(PaneStateOf(s).TopLineValue, 1);
    }
    if (c.rowsMoveAlone) {
      EXPECT_EQ(G_LastPaintFirstLine, rows - 1) << "the old caret row and the new are painted, not the view";
      EXPECT_EQ(G_LastPaintLastLine, rows);
    }
    ExpectTheCanvasIsAFullRepaint(s, std::string(c.name) + "_down1");
    Keys(c.down, 25);
    if (lineRows) {
      ASSERT_EQ(PaneStateOf(s).TopLineValue, 26);
    }
    ExpectTheCanvasIsAFullRepaint(s, std::string(c.name) + "_down");

    // Up to the first visible row and on past it: the view scrolls back row by row.
    const int64_t topBefore = PaneStateOf(s).TopLineValue;
    Keys(c.up, rows - 1 + 10);
    EXPECT_LT(PaneStateOf(s).TopLineValue, topBefore);
    if (lineRows) {
      ASSERT_EQ(PaneStateOf(s).TopLineValue, 16);
    }
    if (c.rowsMoveAlone) {
      EXPECT_EQ(G_LastPaintFirstLine, 16);
      EXPECT_EQ(G_LastPaintLastLine, 17);
    }
    ExpectTheCanvasIsAFullRepaint(s, std::string(c.name) + "_up");

    // A page down and back up: the view moves by all its rows but one.
    Key(Ui::VK_Next);
    ExpectTheCanvasIsAFullRepaint(s, std::string(c.name) + "_page_down");
    Key(Ui::VK_Prior);
    ExpectTheCanvasIsAFullRepaint(s, std::string(c.name) + "_page_up");
    SetWordWrapMode(s, 0);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
  }
}

}  // namespace
