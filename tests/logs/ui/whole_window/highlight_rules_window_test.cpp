// The highlight rules on the real main window, offscreen, with the program's own registrations:
// painting asks the active set for every row, a rule whose matching runs away is turned off and
// named once in the status line at the next frame of the main loop while the others still colour, and command 571 opens the dialog.
#include <gtest/gtest.h>

#include "core/document/background/progress_status.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/main_loop.h"
#include "shell/window/control_numbers.h"
#include "platform/ui/input/ui_events.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/ui/editor_canvas.h"
#include "view/wiring/view_slots.h"

namespace {

using namespace HighlightAlertRules;

class HighlightRulesWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void TearDown() override {
    ClearRuleSets();
    ResetAlertState();
    while (!TakeTurnedOffRuleName().empty()) {
    }
    G_StatusMessage.clear();
    MainWindowFixture::TearDown();
  }
  // The main loop's frame timer, as start-up runs it, until the loop has routed one frame.
  static void RunOneFrame() {
    Ui::AddWindowTimer(kMainWindow, kTimerFrame, 16);
    for (int i = 0; i < 500 && MainLoopPass(8) != Ui::Ev_Timer; ++i) {
    }
    Ui::RemoveWindowTimer(kMainWindow, kTimerFrame);
  }
};

TEST_F(HighlightRulesWindow, ARunawayRuleIsTurnedOffAndNamedOnceWhileTheOthersColour) {
  HighlightRuleSet set;
  BuildDefaultRuleSet(&set);
  HighlightRule nested;
  nested.name = u"Nested";
  nested.pattern = u"(a+)+b";
  nested.is_regex = 1;
  nested.bg_color = 0x00FF00;
  set.rules.insert(set.rules.begin(), nested);
  SetActiveRuleSet(&set);
  FreeCompiledRules(&set);
  std::u16string text(40, u'a');
  text.append(u"!b\n2026-08-21 [FATAL] System out of memory\n");
  EditorSession* s = Session(text, 0);
  ASSERT_TRUE(G_ViewDataToolsSlots.matchLineVisual);
  PaintActiveEditor();
  RunOneFrame();
  EXPECT_EQ(G_StatusMessage, u"Highlight rule 'Nested' is too slow and was turned off.");
  G_StatusMessage.clear();
  PaintActiveEditor();
  RunOneFrame();
  EXPECT_EQ(G_StatusMessage, u"") << "named once";
  const HighlightRuleVisual fatal = G_ViewDataToolsSlots.matchLineVisual(s, u"2026-08-21 [FATAL] System out of memory");
  EXPECT_EQ(fatal.backColor, 139);
  EXPECT_EQ(fatal.textColor, 16777215);
  EXPECT_EQ(fatal.gutterIcon, u"!");
  EXPECT_EQ(GetAlertCount(), 0) << "painting raises no alerts";
}

TEST_F(HighlightRulesWindow, CommandOpensTheRulesDialog) {
  Session(u"text\n", 0);
  std::u16string title;
  Ui::SetModalIdleHook([&](int window) {
    title = Ui::GetWindowTitle(window);
    Ui::SimulateCloseRequest(window);
  });
  ExecuteCommand(Cmd_HighlightRules, &G_QuitRequested);
  Ui::SetModalIdleHook({});
  EXPECT_EQ(title, u"Highlighting & Alert Rules");
}

}  // namespace
