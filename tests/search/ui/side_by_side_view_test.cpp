// The side-by-side diff view: how a row is painted (markers, numbers, gaps, backgrounds, the
// caret's pane), and the view in a real main window offscreen with the program's own wiring
// (the title tag, Tab and the refused Ctrl+C, closing while the diff runs).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/program_slots.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/ui/diff_view_commands.h"
#include "search/ui/side_by_side_rows.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "shell/startup/session_registry.h"
#include "tests/search/diff_fixture.h"
#include "view/carets/diff_view_keys.h"
#include "view/chrome/status_line.h"
#include "view/rows/display_rows.h"
#include "view/paint/draw_list.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

class SideBySideRows : public DiffFixture {
 protected:
  std::vector<std::u16string> Texts(int64_t row) {
    DrawList list;
    LayoutSideBySideDiffRow(session, row, 32, 806, list);
    std::vector<std::u16string> texts;
    for (const DrawItem& item : list.items)
      if (item.kind == DrawItem::kText) texts.push_back(item.text);
    return texts;
  }
  std::vector<int> Boxes(int64_t row) {
    DrawList list;
    LayoutSideBySideDiffRow(session, row, 32, 806, list);
    std::vector<int> colors;
    for (const DrawItem& item : list.items)
      if (item.kind == DrawItem::kBox) colors.push_back(item.color);
    return colors;
  }
  void SetUp() override {
    DiffFixture::SetUp();
    saved_ = AppConfig;
    ConfigSetDefaults();
  }
  void TearDown() override {
    AppConfig = saved_;
    G_DiffActiveSide = 0;
    DiffFixture::TearDown();
  }
  ConfigState saved_;
};

TEST_F(SideBySideRows, MarkersNumbersAndBackgroundsFollowTheRowKind) {
  ShowSideBySide("x\ny", "y\nx");
  CaretOf(session).blinkPhase = 0;
  const ThemeConfig& t = AppConfig.Theme;
  // Removed, unchanged, added; "-" where a side has no line.
  EXPECT_EQ(Texts(0), (std::vector<std::u16string>{u"1", u"- x", u"-", u"  "}));
  EXPECT_EQ(Texts(1), (std::vector<std::u16string>{u"2", u"  y", u"1", u"  y"}));
  EXPECT_EQ(Texts(2), (std::vector<std::u16string>{u"-", u"  ", u"2", u"+ x"}));
  EXPECT_EQ(Boxes(0), (std::vector<int>{int(t.DiffRemovedBgColor), int(t.DiffPaneGapColor), int(t.BgColor)}));
  EXPECT_EQ(Boxes(1), (std::vector<int>{int(t.BgColor), int(t.DiffPaneGapColor), int(t.BgColor)}));
  EXPECT_EQ(Boxes(2), (std::vector<int>{int(t.BgColor), int(t.DiffPaneGapColor), int(t.DiffAddedBgColor)}));
  ShowSideBySide("same\nold", "same\nnew");
  EXPECT_EQ(Texts(1), (std::vector<std::u16string>{u"2", u"~ old", u"2", u"~ new"}));
}

TEST_F(SideBySideRows, TheCaretIsDrawnInThePaneThatHoldsIt) {
  ShowSideBySide("a\nb", "a\nc");
  CaretOf(session).blinkPhase = 1;
  CaretOf(session).caretLine = 1;
  CaretOf(session).caretColumn = 0;
  const auto caretX = [&] {
    DrawList list;
    LayoutSideBySideDiffRow(session, 1, 0, 806, list);
    for (const DrawItem& item : list.items)
      if (item.kind == DrawItem::kBox && item.color == int(AppConfig.Theme.CaretColor)) return item.x;
    return -1;
  };
  const int left = caretX();
  G_DiffActiveSide = 1;
  const int right = caretX();
  EXPECT_GE(left, 0);
  EXPECT_EQ(right - left, 406) << "the right pane begins (806 - 6) / 2 + 6 pixels in";
}

TEST_F(SideBySideRows, WithoutRowsTheBackgroundIsFilled) {
  DrawList list;
  LayoutSideBySideDiffRow(session, 0, 0, 300, list);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].color, int(AppConfig.Theme.BgColor));
}

// The program's own start-up wiring and main window.
class SideBySideWindow : public DiffFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    DiffFixture::SetUp();
    saved_ = AppConfig;
    ConfigSetDefaults();
    FillProgramSlots();
    G_DiffPanelSlots.setPanelVisible = [this](int visible) { panelVisible = visible; };
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { shown.push_back(text); };
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
  }
  void TearDown() override {
    CloseSideBySideDiffView();
    Ui::CloseWindow(kMainWindow);
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
    AppConfig = saved_;
    G_DiffActiveSide = 0;
    DiffFixture::TearDown();
  }
  bool RunLoopUntilIdle() {
    for (int guard = 0; guard < 2000 && IsBackgroundOpRunning(); ++guard) MainLoopPass(1);
    while (MainLoopPass(0) != Ui::Ev_None) {
    }
    return !IsBackgroundOpRunning();
  }
  // What the window's status text showed last.
  std::u16string Shown() const { return shown.empty() ? u"" : shown.back(); }
  ConfigState saved_;
  std::vector<std::u16string> shown;
};

TEST_F(SideBySideWindow, ShowsTaggedTitleSwitchesPanesRefusesCopyAndClosesMidRun) {
  const std::string a = File("diff_a.txt", Lines(12)), b = File("diff_b.txt", Lines(12, 2, 9));
  ASSERT_EQ(StartSideBySideDiffView(a, b), 1);
  EXPECT_EQ(Shown(), u"Diff split view: loading hunks...");
  EXPECT_NE(Ui::GetWindowTitle(kMainWindow).find(u" [DIFF-SPLIT]"), std::u16string::npos)
      << Utf16ToUtf8(Ui::GetWindowTitle(kMainWindow));
  // Closing while the diff still runs: the run goes on and reports its counts as canceled.
  ShowSplitDiffDialog(session);
  EXPECT_EQ(Shown(), u"Diff split view: closed.");
  EXPECT_EQ(Ui::GetWindowTitle(kMainWindow).find(u" [DIFF-SPLIT]"), std::u16string::npos);
  ASSERT_TRUE(RunLoopUntilIdle());
  EXPECT_EQ(Shown(), u"Diff: changed lines 2, hunks 2. Showing 2 (canceled).");

  ASSERT_EQ(StartSideBySideDiffView(a, b), 1);
  ASSERT_TRUE(RunLoopUntilIdle());
  EXPECT_EQ(Shown(), u"Diff: changed lines 2, hunks 2. Showing 2.");
  EXPECT_EQ(GetSessionViewLineCount(session), 12);
  EXPECT_EQ(Hook_HandleDiffViewKey(9, 0), 1);
  EXPECT_EQ(G_DiffActiveSide, 1);
  EXPECT_EQ(Hook_HandleDiffViewKey('C', kDiffKeyCtrl), 1);
  EXPECT_EQ(Shown(), u"Action is unavailable in side-by-side diff view.");
  // F7 from the top goes to the first changed row.
  CaretOf(session).caretLine = 0;
  EXPECT_EQ(Hook_NavigateDiffHunk(1), 1);
  EXPECT_EQ(CaretOf(session).caretLine, 2);
  EXPECT_EQ(Shown(), u"Diff hunk 1/2  A:1-5  B:1-5");
  ShowSplitDiffDialog(session);
  EXPECT_EQ(IsSideBySideViewActive(), 0);
}

// File B's long line sets the horizontal range as well as A's; End in B's pane shows that line's
// last character; the status line names the active pane's file line, not the row.
TEST_F(SideBySideWindow, TheWiderFileSetsTheRangeEndShowsTheLastCharacterAndTheLineIsTheFilesOwn) {
  InstallCommandShortcuts(kMainWindow);
  CreateSqlBar();  // the window's controls, the editor canvas among them
  Ui::ShowWindow(kMainWindow);
  const std::string longLine(300, 'w');
  ASSERT_EQ(StartSideBySideDiffView(File("a.txt", "a0\na1\na2\na3\na4\n"),
                                    File("b.txt", "a0\na1\nins_x\n" + longLine + "z\na2\na3\na4\n")),
            1);
  ASSERT_TRUE(RunLoopUntilIdle());
  LayoutMainWindow(session);
  EXPECT_EQ(GetLongestLineLength(session), 301 + 2) << "B's line and its marker";
  // The canvas's keys, as its input hands them to the diff view.
  const auto key = [](int code) {
    EXPECT_EQ(Hook_HandleDiffViewKey(code, 0), 1);
    while (MainLoopPass(0) != Ui::Ev_None) {
    }
  };
  const auto status = [&] {
    G_StatusMessage.clear();  // the line shows the caret's place, not a message
    return Utf16ToUtf8(ComposeStatusLine().text);
  };
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  key(Ui::VK_Down);
  key(Ui::VK_Down);
  EXPECT_EQ(status().rfind("Line: -", 0), 0u) << status() << ": row 3 has no line of A";
  key(Ui::VK_Tab);  // the right pane
  key(Ui::VK_Down);
  key(Ui::VK_Down);  // row 5: A's line 3, B's line 5
  EXPECT_EQ(status().rfind("Line: 5 ", 0), 0u) << status();
  key(Ui::VK_Up);  // row 4: B's long line
  key(Ui::VK_End);
  const int64_t first = PaneStateOf(session).firstColumnPane0;
  const int64_t columns = GetSessionTextColumns(session);
  EXPECT_EQ(CaretOf(session).caretColumn, 301);
  EXPECT_GE(first + columns, 301 + 2) << "the row's last character is on screen";
  EXPECT_LT(first, 301 + 2);
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(kMainWindow, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/diff_long_line.png"));
    Ui::FreeImage(window);
  }
}

// The same keys as a user types them, through the window's shortcuts and the main loop.
TEST_F(SideBySideWindow, TabAndCtrlCThroughTheMainLoop) {
  InstallCommandShortcuts(kMainWindow);
  Ui::ShowWindow(kMainWindow);
  ASSERT_EQ(StartSideBySideDiffView(File("a.txt", Lines(12)), File("b.txt", Lines(12, 4))), 1);
  ASSERT_TRUE(RunLoopUntilIdle());
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, Ui::VK_Tab);
  while (MainLoopPass(0) != Ui::Ev_None) {
  }
  EXPECT_EQ(G_DiffActiveSide, 1);
  EXPECT_EQ(Lines(12).size(), QuorvexTest::ReadBytes(dir + "/a.txt").size()) << "nothing was typed into a file";
  Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, 'C' | Ui::KeyCtrl);
  while (MainLoopPass(0) != Ui::Ev_None) {
  }
  EXPECT_EQ(Shown(), u"Action is unavailable in side-by-side diff view.");
}

// Every editing key a user presses in the view is refused aloud, also those whose commands the
// view's state disables (Undo, Redo, Cut, Paste): their keys reach the canvas, which asks the
// view. Nothing reaches a file.
TEST_F(SideBySideWindow, EveryRefusedEditingKeySaysWhy) {
  InstallCommandShortcuts(kMainWindow);
  CreateSqlBar();  // the window's controls, the editor canvas among them
  Ui::ShowWindow(kMainWindow);
  ASSERT_TRUE(Ui::SetClipboardText(u"pasted"));
  ASSERT_EQ(StartSideBySideDiffView(File("a.txt", Lines(12)), File("b.txt", Lines(12, 4))), 1);
  ASSERT_TRUE(RunLoopUntilIdle());
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  const struct {
    const char* name;
    int key;
    const char16_t* message;
  } cases[] = {
      {"Ctrl+V", 'V' | Ui::KeyCtrl, u"Action is unavailable in side-by-side diff view."},
      {"Ctrl+Z", 'Z' | Ui::KeyCtrl, u"Action is unavailable in side-by-side diff view."},
      {"Ctrl+Y", 'Y' | Ui::KeyCtrl, u"Action is unavailable in side-by-side diff view."},
      {"Ctrl+X", 'X' | Ui::KeyCtrl, u"Action is unavailable in side-by-side diff view."},
      {"Ctrl+A", 'A' | Ui::KeyCtrl, u"Action is unavailable in side-by-side diff view."},
      {"Backspace", Ui::VK_Back, u"Edit: unavailable in side-by-side diff view."},
      {"Delete", Ui::VK_Delete, u"Edit: unavailable in side-by-side diff view."},
      {"Enter", Ui::VK_Return, u"Edit: unavailable in side-by-side diff view."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    Ui::SimulateKey(kMainWindow, Gadget_EditorCanvas, c.key);
    while (MainLoopPass(0) != Ui::Ev_None) {
    }
    EXPECT_EQ(Utf16ToUtf8(Shown()), Utf16ToUtf8(c.message));
  }
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/a.txt"), Lines(12));
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/b.txt"), Lines(12, 4));
}

}  // namespace
