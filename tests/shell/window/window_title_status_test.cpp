// The window title, the status message's expiry and the UI stall statistics.
#include "shell/window/window_title.h"

#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/bars/status_bar_fields.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "shell/startup/ui_stall_stats.h"
#include "tests/shell/shell_fixture.h"
#include "tabular/state/table_state.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"
#include "view/state/pane_state.h"

namespace {

// Checks title text, status message expiry, the docked status line and stall counts, mostly
// through global state. Tests that need controls open an invisible window 1, some with text gadget
// 25 as the status line, and close it themselves. Time is never waited for: the tests move a fake
// clock or pass times in directly, and TearDown resets the globals before the base fixture shuts
// down.
class TitleStatusTest : public ShellFixture {
 protected:
  void TearDown() override {
    G_StatusClockForTest = nullptr;
    G_StatusMessage.clear();
    G_StatusMessageExpiry = 0;
    // One test registers a hook that captures a local counter by reference, so it must not outlive
    // that test.
    G_UiHooks = UiHooks{};
    ResetUiStallStats();
    ShellFixture::TearDown();
  }
  // Static, so the clock lambda can read it without capturing the fixture.
  static inline int64_t now = 0;
};

TEST_F(TitleStatusTest, TitleTable) {
  EXPECT_EQ(MainWindowTitleText(nullptr), u"Quorvex");
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  EditorSession* c = NewTab();
  // A tab without a path shows only its place among the open tabs.
  EXPECT_EQ(MainWindowTitleText(a), u"Quorvex  [1/3]");
  b->path = "/data/data.csv";
  b->stamp.modified = 1;
  TableModeOf(b).CsvTableMode = 1;
  EXPECT_EQ(MainWindowTitleText(b), u"Quorvex - data.csv * [CSV]  [2/3]");
  c->path = "/logs/app.log";
  c->source.readOnly = 1;
  LiveTailOf(c).LiveTailEnabledState = 1;
  PaneStateOf(c).splitMode = 2;
  LineFilterOf(c).filterAsYouType = 1;
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(MainWindowTitleText(c), u"Quorvex - app.log [RO] [FILTER] [TAIL] [SPLIT-H] [DIFF-SPLIT]  [3/3]");
  // This hook is global rather than per tab, and the TearDown above does not reset it.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = nullptr;
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 300, 200, u"x", Ui::Window_Invisible), 1);
  UpdateMainWindowTitle(b);
  EXPECT_EQ(Ui::GetWindowTitle(1), u"Quorvex - data.csv * [CSV]  [2/3]");
  Ui::CloseWindow(1);
}

TEST_F(TitleStatusTest, AMessageWithADurationSurvivesRefreshesUntilItExpires) {
  now = 10000;
  G_StatusClockForTest = [] { return now; };
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 300, 200, u"x", Ui::Window_Invisible), 1);
  Ui::TextGadget(25, Ui::Place{1, -1, 0, 176, 300, 24}, u"");
  ShowStatusMessage(u"Saved.", 2500);
  EXPECT_EQ(Ui::GetGadgetText(25), u"Saved.");
  // Shown at 10000 for 2500, the message holds the line at 12499 and no longer at 12500: the
  // expiry moment itself is already too late.
  now += 2499;
  EXPECT_EQ(StatusMessageHoldsLine(), 1);
  now += 1;
  EXPECT_EQ(StatusMessageHoldsLine(), 0);
  EXPECT_TRUE(G_StatusMessage.empty());
  ShowStatusMessage(u"Brief.", 0);
  EXPECT_EQ(StatusMessageHoldsLine(), 0);
  int renders = 0;
  // Registered only now, so the count starts with the redraw that ClearStatusMessage asks for.
  RegisterUiHooks(UiHooks{[&] { ++renders; }});
  ClearStatusMessage();
  EXPECT_EQ(renders, 1);

  // The caret timer brings the normal line back once a protected message has expired.
  ShowStatusMessage(u"Font substituted.", 2500);
  // The clock stood at 12500, so this message expires at 15000; 14999 must not redraw yet.
  now += 2499;
  RefreshExpiredStatusMessage();
  EXPECT_EQ(renders, 1) << "still protected";
  now += 1;
  RefreshExpiredStatusMessage();
  EXPECT_EQ(renders, 2);
  // An empty message blanks nothing: the line's fields are drawn at once and nothing is held.
  ShowStatusMessage(u"", 2500);
  EXPECT_EQ(StatusMessageHoldsLine(), 0);
  EXPECT_EQ(renders, 3);
  Ui::CloseWindow(1);
}

TEST_F(TitleStatusTest, WithoutItsControlTheStatusLineAnswersZero) {
  G_UiHooks = UiHooks{};  // the fixture's registration fills it
  EXPECT_EQ(UpdateStatusBar(), 0);
  EXPECT_EQ(StatusBarFieldAt(10), 0);
  EXPECT_EQ(HandleStatusBarClickAt(1, 2), 0);
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_Utf8 - 1), 0);  // not a status popup's item
  DisplayStatusPopup(5);  // no menus: nothing
}

TEST_F(TitleStatusTest, AStallIsAGapOverOneHundredMilliseconds) {
  ResetUiStallStats();
  UpdateUiStallStatsAt(1000);
  UpdateUiStallStatsAt(1100);
  EXPECT_EQ(G_UiStallCount, 0);
  // The gap from 1000 to 1100 is exactly 100 and does not count; 1100 to 1201 is 101 and does. The
  // total adds whole gaps, not just the part over the limit: 101 + 300 = 401.
  UpdateUiStallStatsAt(1201);
  EXPECT_EQ(G_UiStallCount, 1);
  EXPECT_EQ(G_UiStallMax, 101);
  UpdateUiStallStatsAt(1501);
  EXPECT_EQ(G_UiStallCount, 2);
  EXPECT_EQ(G_UiStallMax, 300);
  EXPECT_EQ(G_UiStallTotal, 401);
}

}  // namespace

#include "shell/window/shell_helpers.h"

namespace {

TEST(StatusBarDock, BottomFullWidthTwentyFourHigh) {
  struct Case {
    int w, h, x, y, width;
  } cases[] = {{1000, 700, 0, 676, 1000}, {300, 24, 0, 0, 300}, {300, 10, 0, 0, 300}, {0, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    const StatusBarPlace p = StatusBarPlaceFor(c.w, c.h);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, 24);
  }
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 640, 480, u"x", Ui::Window_Invisible), 1);
  Ui::TextGadget(25, Ui::Place{1, -1, 0, 0, 10, 10}, u"");
  // Although zeros are passed, the bar must end up with the window's real width and sit 24 above
  // its bottom.
  DockStatusBar(0, 0);
  EXPECT_EQ(Ui::GadgetY(25), Ui::WindowHeight(1) - 24);
  EXPECT_EQ(Ui::GadgetWidth(25), Ui::WindowWidth(1));
  EXPECT_EQ(Ui::GadgetHeight(25), 24);
  Ui::CloseWindow(1);
}

}  // namespace
