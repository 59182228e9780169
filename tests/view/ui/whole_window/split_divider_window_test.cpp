// Dragging the split divider with the mouse on the real main window, offscreen: both panes and
// their scroll bars are laid out where the painter draws the panes after the drag. With
// QUORVEX_SHOT_DIR set the window is saved there as split_divider.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "shell/window/main_window.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/rows/split_panes.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

using SplitDividerWindow = QuorvexTest::MainWindowFixture;

// Finds the gap by probing the canvas rather than computing it, drags it 160 pixels to the right,
// then checks the scroll bar gadgets against the pane widths the split functions report after the
// drag.
TEST_F(SplitDividerWindow, TheMouseMovesTheDividerAndBothPanesFollowIt) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + " " + std::string(300, 'a' + i % 26) + " END\n";
  const std::string path = QuorvexTest::TestDir() + "/long.txt";
  QuorvexTest::WriteBytes(path, text);
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Key(Ui::VK_F1 + 5);  // F6: Split: Vertical
  ASSERT_EQ(PaneStateOf(s).splitMode, 1);
  const int width = Ui::GadgetWidth(Gadget_EditorCanvas), y = 200;
  // -1 means not found yet. The scan ends at the first hit, so gap is the leftmost pixel that
  // counts as the divider at this height, and the assertion after the loop stops the test if there
  // was none.
  int gap = -1;
  for (int x = 0; x < width && gap < 0; ++x)
    if (IsOverSplitGap(x, y, s)) gap = x;
  ASSERT_GE(gap, 0);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Move, gap, y);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Press, gap, y);
  Pump();
  EXPECT_EQ(ViewLayoutOf(s).splitterDragActive, 1) << "a press on the gap at " << gap;
  // Drags to gap + 40, 80, 120 and 160, so the release below comes at the point of the last drag
  // and adds no movement of its own.
  for (int step = 1; step <= 4; ++step) {
    Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Drag, gap + 40 * step, y);
    Pump();
  }
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Release, gap + 160, y);
  Pump();
  EXPECT_EQ(ViewLayoutOf(s).splitterDragActive, 0) << "the release ends the drag";
  ASSERT_GT(ViewLayoutOf(s).splitRatio, 0.55f) << "the divider followed the mouse";

  // Read after the release, so these are the widths of the moved layout. The sum is compared
  // exactly: a pixel lost or counted twice between the panes and the gap fails it.
  const int w0 = int(GetSplitPaneWidth(s, 0)), w1 = int(GetSplitPaneWidth(s, 1)), between = int(GetSplitGapWidth(s));
  EXPECT_EQ(w0 + between + w1, width);
  EXPECT_EQ(Ui::GadgetX(Gadget_VScrollPane0), w0) << "pane 0's scroll bar stands at its new edge";
  EXPECT_EQ(Ui::GadgetWidth(Gadget_HScrollPane0), w0);
  EXPECT_EQ(Ui::GadgetX(Gadget_HScrollPane1), w0 + between) << "pane 1 starts beside the gap";
  EXPECT_EQ(Ui::GadgetX(Gadget_HScrollPane1) + Ui::GadgetWidth(Gadget_HScrollPane1), width) << "and ends at the edge";
  QuorvexTest::SaveWindowShot("split_divider.png");
}

// The stacked split: a press on the gap between the panes drags it down, and afterwards the gap
// the mouse finds is the one between the panes as they are laid out.
TEST_F(SplitDividerWindow, TheMouseMovesTheStackedDividerAndTheGapFollowsThePanes) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = QuorvexTest::TestDir() + "/rows.txt";
  QuorvexTest::WriteBytes(path, text);
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Key(Ui::KeyShift | (Ui::VK_F1 + 5));  // Shift+F6: Split: Horizontal
  ASSERT_EQ(PaneStateOf(s).splitMode, 2);
  const int x = 200, height = Ui::GadgetHeight(Gadget_EditorCanvas);
  // Returns the topmost canvas row that hits the gap at this x, or -1 if none does. It asks afresh
  // on each call, so the same probe serves before and after the drag.
  const auto gapTop = [&] {
    for (int y = 0; y < height; ++y)
      if (IsOverSplitGap(x, y, s)) return y;
    return -1;
  };
  const int gap = gapTop();
  ASSERT_GE(gap, 0);
  const float before = ViewLayoutOf(s).splitRatio;
  // Taken before the press, since the drag changes both this position and the ratio.
  const int pane1Before = Ui::GadgetY(Gadget_VScrollPane1);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Move, x, gap);
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Press, x, gap);
  Pump();
  EXPECT_EQ(ViewLayoutOf(s).splitterDragActive, 1) << "a press on the gap at " << gap;
  for (int step = 1; step <= 3; ++step) {
    Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Drag, x, gap + 40 * step);
    Pump();
  }
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Release, x, gap + 120);
  Pump();
  EXPECT_EQ(ViewLayoutOf(s).splitterDragActive, 0) << "the release ends the drag";
  EXPECT_GT(ViewLayoutOf(s).splitRatio, before) << "the divider followed the mouse";
  const int pane1 = Ui::GadgetY(Gadget_VScrollPane1);
  // The mouse travels 120 pixels, so this bound leaves up to 40 for the layout to differ from the
  // pointer.
  EXPECT_GT(pane1, pane1Before + 80) << "pane 1 starts lower";
  const int moved = gapTop();
  // The probe counts rows from the canvas top, so the canvas's own Y is taken off the scroll
  // bar's. With the canvas at 50 and pane 1 at 350, the gap must start at row 294.
  EXPECT_EQ(moved + 6, pane1 - Ui::GadgetY(Gadget_EditorCanvas)) << "the gap ends where pane 1 begins";
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0) << "the drag selected no text";
}

}  // namespace
