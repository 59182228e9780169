// The editor canvas's input through the main loop: a burst of typed characters lands whole and
// in order, Tab arrives once as its event and types one tab, Ctrl+wheel at the largest size
// saves nothing, keys do nothing while a background operation runs but Esc cancels it, and the
// context menu greys what cannot act.
#include "shell/canvas/canvas_input.h"

#include <filesystem>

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
#include "shell/canvas/welcome_links.h"
#include "shell/canvas/welcome_page.h"
#include "tests/shell/shell_fixture.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/editing/caret_editing.h"
#include "view/carets/selections.h"
#include "view/wiring/view_settings.h"
#include "search/editor/lines/line_operations.h"
#include "shell/settings/settings_file.h"
#include "shell/bars/status_messages.h"
#include "view/wiring/view_slots.h"
#include "tabular/state/table_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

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
  EXPECT_EQ(CaretOf(session).caretColumn, 1000);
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
}

// Tab is the editor's Tab key once (one tab typed, not a second from the key's text) and keeps
// the focus on the canvas; Shift+Tab takes the indentation back.
TEST_F(CanvasInputTest, TabArrivesOnceAsItsEventAndTypesNothing) {
  const int64_t savedSpaces = G_UseSpacesForTabs;
  G_UseSpacesForTabs = 0;
  G_ViewSearchSlots.dedentSelection = [](EditorSession* s) { DedentSelection(s); };  // as start-up wires it
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Tab, u"\t");
  Drain();
  EXPECT_EQ(Text(), u"\t");
  EXPECT_EQ(CaretOf(session).caretColumn, 1);
  EXPECT_EQ(Ui::GetActiveGadget(), Gadget_EditorCanvas);
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Tab | Ui::KeyShift);
  Drain();
  EXPECT_EQ(Text(), u"");
  G_UseSpacesForTabs = savedSpaces;
}

// Ctrl+wheel on the canvas: up at the largest size changes and writes nothing; down asks for one
// point less, applies the font, says so, and writes the size to the settings file.
TEST_F(CanvasInputTest, CtrlWheelChangesTheFontSizeWithinItsRange) {
  const std::string savedPath = G_SettingsPath;
  const int64_t savedSetting = G_FontSizeSetting, savedFont = G_EditorFontSize;
  const ConfigState savedConfig = AppConfig;
  ConfigSetDefaults();
  G_SettingsPath = QuorvexTest::TestDir() + "/settings.json";
  G_FontSizeSetting = AppConfig.font_size = 72;
  G_StatusMessage.clear();
  Ui::SimulateWheel(Gadget_EditorCanvas, 10, 10, 120, Ui::ModCtrl);
  Drain();
  EXPECT_EQ(G_FontSizeSetting, 72);
  EXPECT_FALSE(std::filesystem::exists(G_SettingsPath));
  Ui::SimulateWheel(Gadget_EditorCanvas, 10, 10, -120, Ui::ModCtrl);
  Drain();
  EXPECT_EQ(G_FontSizeSetting, 71);
  // The font in use stops at the editor's largest size.
  EXPECT_EQ(G_EditorFontSize, AppConfig.Editor.FontMaxSize);
  EXPECT_EQ(G_StatusMessage, u"Font: " + Utf8ToUtf16(std::to_string(AppConfig.Editor.FontMaxSize)) + u"pt.");
  EXPECT_NE(QuorvexTest::ReadBytes(G_SettingsPath).find("\"font_size\": 71"), std::string::npos);
  G_SettingsPath = savedPath;
  G_FontSizeSetting = savedSetting;
  G_EditorFontSize = savedFont;
  AppConfig = savedConfig;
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
  CaretOf(session).caretColumn = 3;
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Back);
  Drain();
  EXPECT_EQ(Text(), u"ab");
}

// Ctrl+Page Down and Ctrl+Page Up show the next and the previous tab, wrapping around.
TEST_F(CanvasInputTest, CtrlPageKeysCycleTheTabs) {
  EditorSession* second = NewTab();
  auto press = [](int key) {
    Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, key | Ui::KeyCtrl);
    Drain();
  };
  press(Ui::VK_Next);
  EXPECT_EQ(tab.activeSession, second);
  press(Ui::VK_Next);
  EXPECT_EQ(tab.activeSession, session);
  press(Ui::VK_Prior);
  EXPECT_EQ(tab.activeSession, second);
}

// Ctrl+F and Ctrl+H open the find bar, Esc closes it; F3 and Shift+F3 select the next and the
// previous match of the search text.
TEST_F(CanvasInputTest, FindKeysReachTheFindBar) {
  std::vector<std::string> calls;
  G_CommandServices.findBarOpen = [&](int replace) { calls.push_back(replace ? "open-replace" : "open-find"); };
  G_FindBarVisible = 1;
  G_CommandServices.findBarClose = [&] { calls.push_back("close"); };
  Document_Core::InsertText(session->text, 0, u"one two one two");
  FindTextsOf(session).SearchText = u"two";
  auto selected = [&] { return std::make_pair(GetSelectionStart(session), GetSelectionEnd(session)); };
  auto press = [](int key) {
    Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, key);
    Drain();
  };
  press('F' | Ui::KeyCtrl);
  press('H' | Ui::KeyCtrl);
  press(Ui::VK_F1 + 2);
  EXPECT_EQ(selected(), std::make_pair(int64_t(4), int64_t(7)));
  press(Ui::VK_F1 + 2);
  EXPECT_EQ(selected(), std::make_pair(int64_t(12), int64_t(15)));
  press((Ui::VK_F1 + 2) | Ui::KeyShift);
  EXPECT_EQ(selected(), std::make_pair(int64_t(4), int64_t(7)));
  press(Ui::VK_Escape);
  EXPECT_EQ(calls, (std::vector<std::string>{"open-find", "open-replace", "close"}));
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
