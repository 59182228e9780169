// The keys of the command table on the real main window, offscreen, in a text file read from
// disk: a key whose command cannot run in the tab is not taken by the window's shortcut but
// reaches the editor canvas (every pair of the table), so Alt+Shift+Down grows a column caret
// where sorting is off and a refused edit says why; such a key does nothing else there (Ctrl+
// Shift+Z does not undo, Ctrl+Shift+X does not cut). One keystroke at every row of a column caret
// is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/document/background/progress_status.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_table.h"
#include "shell/settings/hotkeys.h"
#include "shell/startup/command_line_files.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/carets/selections.h"
#include "view/chrome/status_line.h"
#include "view/state/caret_state.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

constexpr char kFourLines[] = "a1234\nb1234\nc1234\nd1234\n";

class DisabledCommandKeys : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    G_StatusMessage.clear();
  }
  void TearDown() override {
    G_StatusMessage.clear();
    MainWindowFixture::TearDown();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  EditorSession* OpenText(const std::string& bytes) {
    EditorSession* s = Open(File("notes.txt", bytes));
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    Pump();
    return s;
  }
  static std::string Line(EditorSession* s, int64_t line) { return Utf16ToUtf8(GetSessionLine(s, line)); }
  static std::string Lines(EditorSession* s) {
    std::string out;
    for (int64_t line = 0; line < GetSessionLineCount(s); ++line) out += Line(s, line) + "|";
    return out;
  }
  static void Type(const std::u16string& text) {
    for (char16_t c : text) {
      Ui::SimulateKey(1, Gadget_EditorCanvas, int(c >= u'a' && c <= u'z' ? c - 32 : c), std::u16string(1, c));
      Pump();
    }
  }
  std::string dir_;
};

// What a key pressed in the canvas became, as the window's runtime queued it: the shortcut's menu
// event, or a key event of the canvas.
struct KeyOutcome {
  bool menu = false;
  bool canvas = false;
};
KeyOutcome PressAndLook(int fullKey, int id) {
  Ui::SimulateKey(1, Gadget_EditorCanvas, fullKey);
  Ui::FlushToolkit();
  KeyOutcome out;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {  // looked at, not run
    const Ui::UiEvent& e = Ui::CurrentEvent();
    if (e.kind == Ui::Ev_Menu && e.menu == id) out.menu = true;
    if (e.kind == Ui::Ev_Gadget && e.gadget == Gadget_EditorCanvas && e.type == Ui::TypeKeyDown &&
        e.keyCode == (fullKey & Ui::KeyCodeMask))
      out.canvas = true;
  }
  return out;
}

TEST_F(DisabledCommandKeys, EveryKeyOfTheTableRunsItsCommandOrReachesTheCanvas) {
  OpenText(kFourLines);
  // The ids the main loop routes itself, whatever their enabled flag: Esc, the palette, the macro
  // hotkey, the log navigation keys and Edit Cell.
  const auto routedByTheLoop = [](int id) {
    return id == Cmd_CommandPalette || id == Cmd_CancelOperation || id == Cmd_PlayLastMacro || id == Cmd_EditCell ||
           (id >= Cmd_NextError && id <= Cmd_PreviousVisibleLine);
  };
  std::vector<int> refused;
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& entry = CommandTable[size_t(id)];
    if (!entry.registered || entry.keyCode == 0 || Ui::KeyboardShortcutMenuId(1, entry.keyCode) != id) continue;
    SCOPED_TRACE(Utf16ToUtf8(entry.label) + " " + Utf16ToUtf8(entry.shortcutText));
    const bool runs = entry.enabled || routedByTheLoop(id);
    const KeyOutcome got = PressAndLook(entry.keyCode, id);
    EXPECT_EQ(got.menu, runs);
    EXPECT_EQ(got.canvas, !runs);
    if (!runs) refused.push_back(id);
  }
  // Sorting is off in a text tab: its keys are the column caret's.
  EXPECT_NE(std::find(refused.begin(), refused.end(), 52), refused.end());
  EXPECT_NE(std::find(refused.begin(), refused.end(), 53), refused.end());
  EXPECT_NE(std::find(refused.begin(), refused.end(), 3), refused.end()) << "nothing to save";
}

TEST_F(DisabledCommandKeys, AltShiftDownGrowsAColumnCaretAndEachKeystrokeIsOneUndoStep) {
  const std::string path = dir_ + "/notes.txt";
  EditorSession* s = OpenText(kFourLines);
  // A column caret over the four lines at `column`, from the keyboard.
  const auto columnCaretAt = [&](int column) {
    Key(Ui::KeyCtrl | Ui::VK_Home);
    for (int i = 0; i < column; ++i) Key(Ui::VK_Right);
    for (int i = 0; i < 3; ++i) Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Down);
    ASSERT_TRUE(IsMultiCaretActive(s));
  };
  columnCaretAt(3);
  ClearStatusMessage();  // what the open said; the status line then shows its own text
  EXPECT_NE(Utf16ToUtf8(ComposeStatusLine().text).find("MC: 4"), std::string::npos)
      << Utf16ToUtf8(ComposeStatusLine().text);
  Type(u"x");
  const std::string typed = "a12x34|b12x34|c12x34|d12x34||", original = "a1234|b1234|c1234|d1234||";
  ASSERT_EQ(Lines(s), typed);
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/column_caret_keys.png"));
    Ui::FreeImage(window);
  }
  struct Step {
    const char* name;
    int column;  // where the column caret stands
    int key;
  } steps[] = {{"Backspace after the x", 4, Ui::VK_Back}, {"Delete before the x", 3, Ui::VK_Delete}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    columnCaretAt(step.column);
    Key(step.key);
    EXPECT_EQ(Lines(s), original);
    Key(Ui::KeyCtrl | 'Z');  // one step takes back all four rows
    EXPECT_EQ(Lines(s), typed);
  }
  Key(Ui::KeyCtrl | 'Z');  // the typed x, on all four rows at once
  EXPECT_EQ(Lines(s), original);
  Key(Ui::KeyCtrl | 'Y');
  Key(Ui::KeyCtrl | 'S');
  EXPECT_EQ(ReadBytes(path), "a12x34\nb12x34\nc12x34\nd12x34\n");
}

// Keys whose own command cannot run here reach the canvas, and the canvas takes a Ctrl letter only
// without Shift and Alt: none of them undoes, cuts or selects.
TEST_F(DisabledCommandKeys, AKeyWhoseCommandCannotRunDoesNothingElse) {
  EditorSession* s = OpenText("alpha beta\n");
  Type(u"q");
  ASSERT_EQ(Line(s, 0), "qalpha beta");
  ASSERT_TRUE(Ui::SetClipboardText(u"(before)"));
  Key(Ui::KeyShift | Ui::VK_Right);  // "a" selected
  ASSERT_EQ(GetSelectionEnd(s) - GetSelectionStart(s), 1);
  struct Case {
    const char* name;
    int key;
  } cases[] = {
      {"Ctrl+Shift+Z with nothing to redo", Ui::KeyCtrl | Ui::KeyShift | 'Z'},
      {"Ctrl+Shift+X without a column filter", Ui::KeyCtrl | Ui::KeyShift | 'X'},
      {"Ctrl+Alt+A outside a log", Ui::KeyCtrl | Ui::KeyAlt | 'A'},
      {"Ctrl+Alt+E outside a log", Ui::KeyCtrl | Ui::KeyAlt | 'E'},
      {"Ctrl+Q outside a grid", Ui::KeyCtrl | 'Q'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(c.key);
    EXPECT_EQ(Line(s, 0), "qalpha beta");
    EXPECT_EQ(GetSelectionEnd(s) - GetSelectionStart(s), 1) << "the selection stays";
    EXPECT_EQ(Ui::GetClipboardText(), u"(before)");
  }
}

// A read-only tab (--view) refuses Undo, Paste and Cut from their keys with the reason in the
// status bar, and the file stays as it was.
TEST_F(DisabledCommandKeys, ARefusedKeyInAReadOnlyTabSaysWhy) {
  const std::string path = File("view.txt", "read me\n");
  Session(u"", 0);
  CliOptions options;
  options.OpenPath = path;
  options.ViewReadOnly = 1;
  OpenCommandLineFile(options);
  Pump();
  EditorSession* s = tab_.activeSession;
  ASSERT_TRUE(s && IsSessionReadOnly(s));
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  ASSERT_TRUE(Ui::SetClipboardText(u"pasted"));
  Key(Ui::KeyShift | Ui::VK_Right);
  const struct {
    int key;
    const char16_t* message;
  } cases[] = {
      {Ui::KeyCtrl | 'Z', u"Undo: unavailable in LFM read-only mode."},
      {Ui::KeyCtrl | 'V', u"Paste: unavailable in LFM read-only mode."},
      {Ui::KeyCtrl | 'X', u"Cut: unavailable in LFM read-only mode."},
      {Ui::VK_Delete, u"Edit: unavailable in LFM read-only mode."},
  };
  for (const auto& c : cases) {
    G_StatusMessage.clear();
    Key(c.key);
    EXPECT_EQ(Utf16ToUtf8(G_StatusMessage), Utf16ToUtf8(c.message));
    EXPECT_EQ(Line(s, 0), "read me");
  }
  EXPECT_EQ(ReadBytes(path), "read me\n");
}

}  // namespace
