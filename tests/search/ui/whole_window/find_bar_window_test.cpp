// The find bar on the real main window, offscreen, with the program's own registrations: Ctrl+F
// opens it with the focus in the find field, Enter and Shift+Enter step through the matches, the
// Next button acts on its click, a pasted line break does not reach the field, Esc closes the bar
// and drops the selection, and Replace... on a read-only session shows the find row only.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "tests/support/window/main_window_fixture.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/find/find_options.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_states.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "view/find/find_scope.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

constexpr int kFindField = 3, kReplaceField = 5, kNext = 6, kCanvas = 17;

using FindBarWindow = QuorvexTest::MainWindowFixture;

TEST_F(FindBarWindow, KeysOfTheBarOnTheMainWindow) {
  EditorSession* s = Session(u"one two\ntwo three two\n", 0);
  Ui::SetActiveGadget(kCanvas);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'F');
  Pump();
  ASSERT_EQ(G_FindBarVisible, 1);
  EXPECT_EQ(Ui::GetActiveGadget(), kFindField);
  EXPECT_TRUE(Ui::IsGadgetVisible(kNext));
  EXPECT_FALSE(Ui::IsGadgetVisible(kReplaceField));

  ASSERT_TRUE(Ui::SetClipboardText(u"two\nwords"));
  Ui::SimulateKey(1, kFindField, Ui::KeyCtrl | 'V');  // the Edit menu's Paste, routed to the field
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(kFindField), u"twowords");

  Ui::SetGadgetText(kFindField, u"two");
  Ui::SimulateKey(1, kFindField, Ui::VK_Return);
  Pump();
  EXPECT_EQ(FindTextsOf(s).SearchText, u"two");
  EXPECT_EQ(GetSelectionStart(s), 4);
  Ui::SimulateKey(1, kFindField, Ui::VK_Return);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 8);
  Ui::SimulateKey(1, kFindField, Ui::KeyShift | Ui::VK_Return);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 4);
  EXPECT_EQ(Ui::GetGadgetText(kFindField), u"two") << "Enter types nothing into the field";

  Ui::SetActiveGadget(kNext);  // the button's focus is not its click
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 4);
  Ui::SimulateMouse(kNext, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 8);
  Ui::SetActiveGadget(kFindField);

  ASSERT_EQ(CaretOf(s).hasStreamSelection, 1);
  Ui::SimulateKey(1, kFindField, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(G_FindBarVisible, 0);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0) << "Esc in the find field drops the selection";
  EXPECT_EQ(Ui::GetActiveGadget(), kCanvas);
  EXPECT_FALSE(Ui::IsGadgetVisible(kFindField));
}

TEST_F(FindBarWindow, ReplaceOnAReadOnlySessionShowsTheFindRowOnly) {
  Session(u"read only text", 1);
  ASSERT_EQ(HandleMenuCommand(tab_.activeSession, Cmd_Replace, 0, nullptr), 1);
  EXPECT_EQ(G_FindBarVisible, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(kFindField));
  EXPECT_FALSE(Ui::IsGadgetVisible(kReplaceField));
  Session(u"editable text", 0);
  ASSERT_EQ(HandleMenuCommand(tab_.activeSession, Cmd_Replace, 0, nullptr), 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(kReplaceField));
}

// Tab and Shift+Tab go between the find and the replace field, typing nothing; without the
// replace row the focus stays in the find field.
TEST_F(FindBarWindow, TabMovesBetweenFindAndReplace) {
  Session(u"one two\n", 0);
  Ui::SetActiveGadget(kCanvas);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'H');
  Pump();
  ASSERT_TRUE(Ui::IsGadgetVisible(kReplaceField));
  ASSERT_EQ(Ui::GetActiveGadget(), kFindField);
  Ui::SetGadgetText(kFindField, u"two");
  const struct {
    int key;
    int focus;
  } steps[] = {{Ui::VK_Tab, kReplaceField},
               {Ui::KeyShift | Ui::VK_Tab, kFindField},
               {Ui::VK_Tab, kReplaceField},
               {Ui::VK_Tab, kFindField}};
  for (const auto& step : steps) {
    Ui::SimulateKey(1, -1, step.key);
    Pump();
    EXPECT_EQ(Ui::GetActiveGadget(), step.focus);
  }
  EXPECT_EQ(Ui::GetGadgetText(kFindField), u"two");
  EXPECT_EQ(Ui::GetGadgetText(kReplaceField), u"");
  EXPECT_EQ(GetSessionLine(tab_.activeSession, 0), u"one two") << "nothing went to the document";

  Ui::SimulateKey(1, kFindField, Ui::VK_Escape);
  Pump();
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'F');
  Pump();
  ASSERT_FALSE(Ui::IsGadgetVisible(kReplaceField));
  Ui::SimulateKey(1, -1, Ui::VK_Tab);
  Pump();
  EXPECT_EQ(Ui::GetActiveGadget(), kFindField);
  EXPECT_EQ(Ui::GetGadgetText(kFindField), u"two");
  EXPECT_EQ(GetSessionLine(tab_.activeSession, 0), u"one two");
}

}  // namespace
