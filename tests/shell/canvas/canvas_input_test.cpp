// The editor canvas's input through the main loop: a burst of typed characters lands whole and
// in order, Tab arrives once as its event and types nothing, Ctrl+wheel at the largest size
// saves nothing, keys do nothing while a background operation runs but Esc cancels it, and the
// context menu greys what cannot act.
#include "shell/canvas/canvas_input.h"

#include "core/document/settings_record.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/editing/edit_queue.h"
#include "shell/window/control_events.h"
#include "shell/window/control_numbers.h"
#include "shell/canvas/editor_context_menu.h"
#include "shell/startup/main_loop.h"
#include "shell/window/panel_visibility.h"
#include "shell/wiring/ui_hooks.h"
#include "shell/window/main_window_slots.h"
#include "shell/canvas/welcome_links.h"
#include "shell/canvas/welcome_page.h"
#include "tests/shell/shell_fixture.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/editing/caret_editing.h"
#include "view/wiring/view_slots.h"
#include "tabular/state/table_state.h"

namespace {

class CanvasInputTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_EQ(Ui::OpenWindow(kMainWindow, 0, 0, 600, 400, u"Quorvex", 0), kMainWindow);
    ASSERT_EQ(Ui::CanvasGadget(Gadget_EditorCanvas, Ui::Place{kMainWindow, -1, 0, 0, 600, 400},
                               Ui::Canvas_Keyboard | Ui::Canvas_ClaimTab),
              Gadget_EditorCanvas);
    Ui::SetCanvasTabCapture(Gadget_EditorCanvas, kMainWindow, Event_EditorTabShortcut, Event_EditorShiftTabShortcut);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    G_MainLoopSlots = MainLoopSlots{};
    G_MainLoopSlots.handleGadgetEvent = [](const Ui::UiEvent& e) { HandleMainWindowGadgetEvent(e); };
    EditQueue_Clear();
    RegisterEditQueue();
    // As start-up wires it: the view asks the shell for a status refresh through its slot.
    G_ViewShellSlots = ViewShellSlots{};
    G_ViewShellSlots.requestStatusRefresh = [] { RequestStatusRefresh(); };
    G_QuitRequested = 0;
    session = NewTab();
    tab.activeSession = session;
    Drain();
  }
  void TearDown() override {
    G_MainLoopSlots = MainLoopSlots{};
    EditQueue_Clear();
    G_ViewSearchSlots = ViewSearchSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    Ui::SetPopupMenuHook(nullptr);
    Ui::CloseWindow(kMainWindow);
    Drain();
    tab.runningKind.store(kOpNone);
    ShellFixture::TearDown();
  }
  static void Drain() {
    Ui::FlushToolkit();
    while (MainLoopPass(0)) {
    }
  }
  std::u16string Text() const { return Document_Core::GetText(session->text, 0, Document_Core::GetLength(session->text)); }
  EditorSession* session = nullptr;
};

TEST_F(CanvasInputTest, ABurstOfTypedCharactersLandsWholeAndInOrder) {
  std::u16string expected;
  for (int i = 0; i < 1000; ++i) {
    const char16_t c = char16_t('a' + i % 26);
    expected += c;
    Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, 'A' + i % 26, std::u16string(1, c));
  }
  int statusRefreshes = 0;
  G_UiHooks.renderStatusBar = [&] { ++statusRefreshes; };
  Drain();
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(session->caret.caretColumn, 1000);
  EXPECT_GT(statusRefreshes, 0);  // the status line follows the caret
  G_UiHooks = UiHooks{};
  UndoEdit();  // a typing run is one step
  EXPECT_EQ(Text(), u"");
}

// The welcome page of the one pristine tab: a click on a recent file's row opens that file in
// the tab; a vanished file says so; a click beside the rows opens nothing.
TEST_F(CanvasInputTest, AClickOnARecentFileOfTheWelcomePageOpensIt) {
  RegisterWelcomePage();
  std::vector<std::u16string> errors;
  Document_Core::G_DocumentHooks.messageBox = [&errors](const std::u16string&, const std::u16string& text, int) {
    errors.push_back(text);
    return 1;
  };
  const std::string dir = QuorvexTest::TestDir();
  const std::string notes = dir + "/notes.txt", gone = dir + "/gone.txt";
  QuorvexTest::WriteBytes(notes, "hello\nworld\n");
  ResetWelcomeRecentLinks();
  AddWelcomeRecentLink(100, 200, 300, 26, gone);
  AddWelcomeRecentLink(100, 230, 300, 26, notes);

  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 99, 235);  // beside the rows
  Drain();
  EXPECT_EQ(session->path, "");
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 120, 210);
  Drain();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], u"Could not open file:\r\n" + Utf8ToUtf16(gone));
  EXPECT_EQ(session->path, "");
  Ui::SimulateMouse(Gadget_EditorCanvas, Ui::Mouse_Click, 399, 255);
  Drain();
  EXPECT_EQ(session->path, notes);
  EXPECT_EQ(Text(), u"hello\nworld\n");
  EXPECT_EQ(G_SessionList.size(), 1u);
  EXPECT_EQ(errors.size(), 1u);
  ResetWelcomeRecentLinks();
  G_MainWindowSlots.showWelcomePage = nullptr;
}

TEST_F(CanvasInputTest, TabArrivesOnceAsItsEventAndTypesNothing) {
  int tabs = 0, shiftTabs = 0;
  G_MainLoopSlots.handleTabKey = [&](int shift) {
    ++(shift ? shiftTabs : tabs);
    return 1;
  };
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Tab, u"\t");
  Drain();
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(shiftTabs, 0);
  EXPECT_EQ(Text(), u"");
  EXPECT_EQ(Ui::GetActiveGadget(), Gadget_EditorCanvas);
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Tab | Ui::KeyShift);
  Drain();
  EXPECT_EQ(shiftTabs, 1);
}

TEST_F(CanvasInputTest, CtrlWheelChangesTheFontSizeWithinItsRange) {
  int size = 72, applied = 0, saved = 0;
  G_CommandServices.editorFontSize = [&] { return size; };
  G_CommandServices.reapplyEditorFont = [&](int s) {
    size = s;
    ++applied;
  };
  G_CommandServices.saveConfigState = [&] {
    ++saved;
    return 1;
  };
  HandleEditorCanvasWheel(10, 10, 1, Ui::ModCtrl);
  EXPECT_EQ(size, 72);
  EXPECT_EQ(saved, 0);
  HandleEditorCanvasWheel(10, 10, -1, Ui::ModCtrl);
  EXPECT_EQ(size, 71);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(saved, 1);
}

TEST_F(CanvasInputTest, WhileBusyKeysDoNothingButEscCancels) {
  Document_Core::InsertText(session->text, 0, u"abc");
  tab.runningKind.store(kOpFindAll);
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, 'X', u"x");
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Back);
  Drain();
  EXPECT_EQ(Text(), u"abc");
  EXPECT_EQ(tab.cancelRequested.load(), 0);
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Escape);
  Drain();
  EXPECT_EQ(tab.cancelRequested.load(), 1);
  tab.runningKind.store(kOpNone);
  session->caret.caretColumn = 3;
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Back);
  Drain();
  EXPECT_EQ(Text(), u"ab");
}

TEST_F(CanvasInputTest, FindKeysReachTheFindBar) {
  std::vector<std::string> calls;
  G_CommandServices.findBarOpen = [&](int replace) { calls.push_back(replace ? "open-replace" : "open-find"); };
  G_FindBarVisible = 1;
  G_CommandServices.findBarClose = [&] { calls.push_back("close"); };
  G_CommandServices.executeFindNext = [&](EditorSession*) {
    calls.push_back("next");
    return 1;
  };
  G_CommandServices.executeFindPrevious = [&](EditorSession*) {
    calls.push_back("previous");
    return 1;
  };
  HandleEditorCanvasKey('F', Ui::ModCtrl);
  HandleEditorCanvasKey('H', Ui::ModCtrl);
  HandleEditorCanvasKey(Ui::VK_F1 + 2, 0);
  HandleEditorCanvasKey(Ui::VK_F1 + 2, Ui::ModShift);
  HandleEditorCanvasKey(Ui::VK_Escape, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"open-find", "open-replace", "next", "previous", "close"}));
}

TEST_F(CanvasInputTest, TheContextMenuGreysWhatCannotAct) {
  std::vector<Ui::MenuEntry> shown;
  Ui::SetPopupMenuHook([&](const std::vector<Ui::MenuEntry>& entries) {
    shown = entries;
    return 0;  // dismissed: nothing runs
  });
  ShowEditorContextMenu(session, 5, 5);
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[0].text, u"Undo\tCtrl+Z");
  EXPECT_FALSE(shown[0].enabled);
  EXPECT_EQ(shown[8].text, u"Select All\tCtrl+A");
  EXPECT_TRUE(shown[8].enabled);
  EXPECT_EQ(shown[10].text, u"Inspect Value / Selection...\tShift+F2");
  TableModeOf(session).CsvTableMode = 1;
  ShowEditorContextMenu(session, 5, 5);
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown[11].text, u"Interactive Data Profiler...");
}

}  // namespace
