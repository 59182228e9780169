// The stability suite's window groups in the real main window, offscreen: the find bar laid out
// at two widths, the message helper fed its five messages and the toolbar on every theme all pass
// on the program's own layout, helper and artwork, and the window is left as they found it.
#include <gtest/gtest.h>

#include "platform/ui/gadgets/ui_gadgets.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/main_window_handler_checks.h"
#include "selfcheck/stability/ui/split_scroll_checks.h"
#include "selfcheck/stability/ui/toolbar_theme_checks.h"
#include "selfcheck/stability/ui/window_group_seams.h"
#include "shell/window/control_numbers.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/state/pane_state.h"

namespace {

class StabilityWindowGroups : public QuorvexTest::MainWindowFixture {};

TEST_F(StabilityWindowGroups, PassInTheMainWindow) {
  EditorSession* s = Session(u"alpha\nbeta\n", 0);
  const int64_t background = AppConfig.Theme.BgColor;
  StabilitySuiteRun run;
  run.session = s;
  run.tab = &tab_;
  RunFindBarLayoutChecks(run);
  RunMainWindowHandlerChecks(run);
  RunToolbarThemeChecks(run);
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(run.mainWindowHandlerFlag, 1);  // the main window's own bars were used
  EXPECT_TRUE(Ui::IsWindow(1));
  EXPECT_EQ(Ui::WindowWidth(1), 1000);
  EXPECT_EQ(G_FindBarVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(3));  // the find field is hidden again
  EXPECT_EQ(AppConfig.Theme.BgColor, background);
}

// What the bars do under the mouse is scroll_bar_mouse_window_test.cpp's, pressed on the bars.
TEST_F(StabilityWindowGroups, SplitAndScrollGroupsPassInTheMainWindow) {
  EditorSession* s = Session(u"", 0);
  StabilitySuiteRun run;
  run.session = s;
  run.tab = &tab_;
  RunSplitLayoutChecks(run);
  RunDpiLayoutChecks(run);
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(run.splitScrollLayoutFlag, 1);  // the main window's bars: the group ran
  EXPECT_EQ(GetSessionLineCount(s), 800);   // the fixture stays
  EXPECT_EQ(PaneStateOf(s).splitMode, 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
}

TEST_F(StabilityWindowGroups, BarsThatTouchInAVerticalSplitAreCaught) {
  EditorSession* s = Session(u"", 0);
  G_WindowGroupSeamsForTest.afterLayout = [](EditorSession* session) {
    if (PaneStateOf(session).splitMode != 1) return;
    const int touching = Ui::GadgetX(Gadget_VScrollPane0) + Ui::GadgetWidth(Gadget_VScrollPane0);
    Ui::ResizeGadget(Gadget_VScrollPane1, touching, -1, -1, -1);
  };
  StabilitySuiteRun run;
  run.session = s;
  run.tab = &tab_;
  RunSplitLayoutChecks(run);
  G_WindowGroupSeamsForTest = {};
  EXPECT_EQ(run.splitScrollLayoutFlag, 0);
  EXPECT_NE(run.failureText.find("Split layout test: vertical split scrollbars overlap or touch gap incorrectly."),
            std::string::npos)
      << run.failureText;
  EXPECT_EQ(PaneStateOf(s).splitMode, 0);
}

}  // namespace
