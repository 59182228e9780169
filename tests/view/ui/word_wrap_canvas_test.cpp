// The word-wrap check and the text-area width on a real editor canvas (gadget 17, 800 pixels
// wide) of the offscreen window runtime: the slots read the canvas, 100 % stays below 250 %.
#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "selfcheck/view/word_wrap_check.h"
#include "view/rows/split_panes.h"
#include "view/ui/view_window_slots.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"

namespace {

// Each test gets a real offscreen window with canvas gadget 17 in it, and the view's window slots
// are registered against that canvas, so widths are computed from live geometry. A failed ASSERT
// in SetUp skips the test body, yet TearDown still runs.
class CanvasHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    // Pins the display scale so that the pixel counts below do not depend on the machine.
    Ui::SetDisplayScaleForTests(1.0);
    ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 900, 600, u"Editor", 0), 1);
    ASSERT_EQ(Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 800, 500}), 17);
    RegisterViewWindowSlots();
  }
  void TearDown() override {
    // The slots are program-wide, so they are emptied before the canvas they read goes away with
    // its window.
    G_ViewWindowSlots = ViewWindowSlots{};
    Ui::CloseWindow(1);
  }
};

TEST_F(CanvasHarness, TheTextAreaComesFromTheCanvas) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  // Zoom multiplies the canvas before the fixed 60 and 2 come off: 800 * 2.5 = 2000, leaving 1938
  // against 738 at 100 %.
  const int64_t full = GetEditorTextAreaWidthPx(s, 0, 1.0f), wide = GetEditorTextAreaWidthPx(s, 0, 2.5f);
  EXPECT_EQ(full, 800 - 60 - 2);
  EXPECT_EQ(wide, 2000 - 60 - 2);
  EXPECT_LT(full, wide);
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 0.0f), full);  // the display's scale is 1 here
  PaneStateOf(s).splitMode = 1;
  EXPECT_EQ(GetSplitPaneWidth(s, 1), 397);
  DestroyEditorSession(s);
}

TEST_F(CanvasHarness, TheWordWrapCheckPassesOnTheCanvas) {
  std::string report;
  EXPECT_EQ(RunWordWrapTests(&report), 1) << report;
  // Makes sure this named case really ran and passed, which the return value alone does not show.
  EXPECT_NE(report.find("test=wrap_text_area_scaling_invariants status=PASS"), std::string::npos);
}

}  // namespace
