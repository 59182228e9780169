// The real main window, offscreen, with the program's own registrations: the fixture of the tests
// that drive the editor's window with keys and let the main loop route what they queue.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/program_slots.h"
#include "core/buffer/piece_table.h"
#include "core/document/crash_recovery.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/find/find_options.h"
#include "platform/ui/input/ui_keys.h"
#include "shell/commands/command_states.h"
#include "shell/bars/status_messages.h"
#include "shell/palette/command_palette.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "view/find/find_scope.h"

namespace QuorvexTest {

class MainWindowFixture : public ::testing::Test {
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
    ProbeRegexEngine();
    G_EditorWindowSlots.findBarBind();
    ClearStatusMessage();  // an earlier test's message would hold the status line for seconds
    Ui::ShowWindow(1);
    Ui::FlushToolkit();
    Drain();
  }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    G_ActiveTab = nullptr;
    G_FindBarVisible = G_ReplaceRowVisible = 0;
    G_FindScope = kFindInDocument;
    ClearStatusMessage();
    Ui::CloseWindow(1);
    G_MainMenuBar = 0;
    Ui::ClearClipboard();
    AppConfig = saved_;
    Drain();
  }

 public:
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

 protected:
  // The program's next start after a crash: its first tab, then the recovery question answered
  // Yes. Answers the tab the recovered text went to.
  EditorSession* StartAgainAndRecover() {
    Session(u"", 0);
    Ui::SetRequesterHook([](const Ui::RequesterCall&) {
      Ui::RequesterAnswer a;
      a.answer = Document_Core::kAnswerYes;
      return a;
    });
    EXPECT_EQ(PromptCrashRecovery(), 1);
    Ui::SetRequesterHook({});
    Pump();
    return tab_.activeSession;
  }
  EditorSession* Session(const std::u16string& text, int readOnly) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    s->source.readOnly = uint8_t(readOnly);
    tab_.activeSession = s;
    UpdateCommandStates(s);  // the enabled flags a shortcut's command is checked against
    return s;
  }
  // Opens a file the way the File menu does and answers the session it shows.
  EditorSession* Open(const std::string& path) {
    EditorSession* blank = Session(u"", 0);
    EXPECT_EQ(Document_Core::OpenFileInNewSession(blank, path), 1);
    Pump();
    return tab_.activeSession;
  }
  // A key pressed in the editor canvas, routed.
  static void Key(int code) {
    Ui::SimulateKey(1, Gadget_EditorCanvas, code);
    Pump();
  }
  // Ctrl+G, with `number` typed into the "Go to Line" box and accepted.
  static void GoToLine(int64_t number) {
    Ui::SetRequesterHook([number](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Input && call.title == u"Go to Line") {
        a.answer = 1;
        a.texts = {Utf8ToUtf16(std::to_string(number))};
      }
      return a;
    });
    Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'G');
    Pump();
    Ui::SetRequesterHook({});
  }
  // Ctrl+Shift+P, the words typed into the palette one key at a time, and Enter: the command the
  // palette finds runs (a dialog's own loop runs inside). The clipboard is emptied first.
  static void RunFromPalette(const std::u16string& words) {
    Ui::ClearClipboard();
    Key(Ui::KeyCtrl | Ui::KeyShift | 'P');
    ASSERT_EQ(G_PaletteVisible, 1);
    for (char16_t c : words) Ui::SimulateKey(1, Gadget_PaletteInput, 0, std::u16string(1, c));
    Pump();
    Ui::SimulateKey(1, Gadget_PaletteInput, Ui::VK_Return);
    Pump();
  }
  TabContext tab_;
  ConfigState saved_;
};

}  // namespace QuorvexTest
