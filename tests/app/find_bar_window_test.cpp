// The find bar on the real main window, offscreen, with the program's own registrations: Ctrl+F
// opens it with the focus in the find field, Enter and Shift+Enter step through the matches, a
// pasted line break does not reach the field, Esc closes the bar, and Replace... on a read-only
// session shows the find row only.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/document/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_keys.h"
#include "platform/ui/ui_simulate.h"
#include "platform/ui/ui_windows.h"
#include "search/find_options.h"
#include "shell/command_dispatcher.h"
#include "shell/command_states.h"
#include "shell/editor_startup.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "view/find_scope.h"

namespace {

constexpr int kFindField = 3, kReplaceField = 5, kNext = 6, kCanvas = 17;

class FindBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig;
    ConfigSetDefaults();
    FillProgramSlots();
    G_QuitRequested = 0;  // a whole run before this one ends with it set
    G_ActiveTab = &tab_;
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    G_MainMenuBar = 0;  // an earlier window's menu is gone with it
    BuildMainMenu();
    CreateSqlBar();  // the main window's controls, the find bar's among them
    G_EditorWindowSlots.probeRegexEngine();
    G_EditorWindowSlots.findBarBind();
    Ui::ShowWindow(1);
    Ui::FlushToolkit();
    Drain();
  }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    G_ActiveTab = nullptr;
    G_FindBarVisible = G_ReplaceRowVisible = 0;
    G_FindScope = kFindInDocument;
    Ui::CloseWindow(1);
    G_MainMenuBar = 0;
    Ui::ClearClipboard();
    AppConfig = saved_;
    Drain();
  }
  static void Drain() {
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  // Lets the main loop route what the keys queued.
  static void Pump() {
    Ui::FlushToolkit();
    for (int i = 0; i < 20 && MainLoopPass(0) != 0; ++i) {
    }
  }
  EditorSession* Session(const std::u16string& text, int readOnly) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    s->source.readOnly = uint8_t(readOnly);
    tab_.activeSession = s;
    UpdateCommandStates(s);  // the enabled flags a shortcut's command is checked against
    return s;
  }
  TabContext tab_;
  ConfigState saved_;
};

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
  EXPECT_EQ(s->find.SearchText, u"two");
  EXPECT_EQ(GetSelectionStart(s), 4);
  Ui::SimulateKey(1, kFindField, Ui::VK_Return);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 8);
  Ui::SimulateKey(1, kFindField, Ui::KeyShift | Ui::VK_Return);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), 4);
  EXPECT_EQ(Ui::GetGadgetText(kFindField), u"two") << "Enter types nothing into the field";

  Ui::SimulateKey(1, kFindField, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(G_FindBarVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(kFindField));
}

TEST_F(FindBarWindow, ReplaceOnAReadOnlySessionShowsTheFindRowOnly) {
  Session(u"read only text", 1);
  ASSERT_EQ(HandleMenuCommand(tab_.activeSession, 33, 0, nullptr), 1);
  EXPECT_EQ(G_FindBarVisible, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(kFindField));
  EXPECT_FALSE(Ui::IsGadgetVisible(kReplaceField));
  Session(u"editable text", 0);
  ASSERT_EQ(HandleMenuCommand(tab_.activeSession, 33, 0, nullptr), 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(kReplaceField));
}

}  // namespace
