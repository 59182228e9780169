// The main window offscreen: opened hidden at its minimum size, the menu bar from the command
// table, the toolbar's 35 buttons and its right-hand spacer, the controls and the layout applied.
#include "shell/window/main_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/document/settings_record.h"
#include "core/files/file_safety.h"
#include "platform/os/folders.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/panel_visibility.h"
#include "shell/window/split_divider_drag.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "view/rows/split_panes.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/view_window_slots.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "tests/support/file_bytes.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

namespace {

// Opens the real main window, hidden and with default settings, for each test and closes it
// afterwards. The window, its menu bar, the panel flags and AppConfig are globals, so each test
// changes state that the next one would see, and TearDown has to put all of it back. Tests create
// the SQL bar, the menu or an editor session themselves when they need them, and call the layout
// explicitly after changing a flag.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    // The settings are copied before the defaults overwrite them, since TearDown restores them
    // from this copy.
    saved_ = AppConfig;
    ConfigSetDefaults();
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
  }
  void TearDown() override {
    Ui::CloseWindow(kMainWindow);
    // These globals describe the window just closed. Left as they are, the next test would begin
    // with the old menu bar number and toolbar height, and with panels marked as shown.
    G_MainMenuBar = 0;
    G_ToolbarHeightCache = 0;
    G_SqlBarVisible = G_ResultsPanelVisible = 0;
    AppConfig = saved_;
    // Takes the events still queued, without waiting for new ones, so that none of them reaches
    // the next test's window.
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  ConfigState saved_;
};

TEST_F(MainWindow, OpensHiddenAtItsMinimumAndLogsItsNumber) {
  EXPECT_EQ(MainWindowCreatedHidden(), 1);
  EXPECT_FALSE(Ui::IsWindowVisible(kMainWindow));
  EXPECT_EQ(Ui::GetWindowTitle(kMainWindow), u"Quorvex");
  // Asks for less than the minimum; the window must stop at 700 by 500.
  Ui::ResizeWindow(kMainWindow, -1, -1, 300, 200);
  EXPECT_GE(Ui::WindowWidth(kMainWindow), 700);
  EXPECT_GE(Ui::WindowHeight(kMainWindow), 500);
  EXPECT_EQ(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0) << "window 1 is taken";
}

// The tab trace file is written only when tracing is asked for (QUORVEX_TAB_DEBUG).
TEST_F(MainWindow, TheTraceLogsTheWindowsNumberOnlyWhenAskedFor) {
  const std::string path = Platform_Folders::StateDir() + "/tab_debug.log";
  // Resets the trace flag from a destructor, because a failed ASSERT returns from the test at once
  // and would otherwise leave tracing set for later tests.
  struct Reset {
    ~Reset() { Document_Core::G_TabDebugTrace = -1; }
  } reset;
  for (const int asked : {0, 1}) {
    // The old log is removed first so that what is read comes from this opening alone. The window
    // from SetUp must be closed as well, because OpenMainWindow returns 0 while it exists, and the
    // flag must be set before the call, since the line is written during creation.
    unlink(path.c_str());
    Ui::CloseWindow(kMainWindow);
    Document_Core::G_TabDebugTrace = asked;
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    const std::string log = QuorvexTest::ReadBytes(path);
    EXPECT_EQ(log.find("Quorvex Main Window Created | WinID=1") != std::string::npos, asked == 1) << log;
  }
  unlink(path.c_str());
}

TEST_F(MainWindow, MenuBarHoldsTheTableOfMenusAndItems) {
  BuildMainMenu();
  ASSERT_NE(G_MainMenuBar, 0);
  const std::vector<Ui::MenuEntry> entries = Ui::MenuEntries(G_MainMenuBar);
  std::vector<std::u16string> menus;
  std::vector<int> ids;
  for (const Ui::MenuEntry& e : entries) {
    // A menu title is an entry at depth 0 with no command number that is not a separator.
    // Everything with a number goes into ids, whatever its depth.
    if (e.depth == 0 && e.id == 0 && !e.separator) menus.push_back(e.text);
    if (e.id != 0) ids.push_back(e.id);
  }
  EXPECT_EQ(menus, (std::vector<std::u16string>{u"File", u"Edit", u"Search", u"View", u"CSV", u"Log", u"Tools",
                                                 u"Window", u"Help"}));
  // This counts entries, not distinct commands: 566 and 574 each stand in the menus twice. A new
  // item or a removed one changes the number.
  EXPECT_EQ(ids.size(), 136u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 566), 2);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 574), 2);
  for (const Ui::MenuEntry& e : entries) {
    if (e.id == Cmd_FirstRecentFile) {
      // With no recent files the first recent slot is a disabled placeholder that still carries
      // the command number.
      EXPECT_EQ(e.text, u"No recent files");
      EXPECT_FALSE(e.enabled);
    }
    if (e.id == Cmd_New) {
      EXPECT_EQ(e.text, u"New\tCtrl+N");
    }
    if (e.id == Cmd_CheckForUpdates) {
      EXPECT_EQ(e.text, u"Check for Updates");
    }
  }
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(kMainWindow, 0x2004E), Cmd_New) << "the accelerators are installed";
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(kMainWindow, 9), Shortcut_EditorTab);
}

TEST_F(MainWindow, ToolbarHas35ButtonsInOrderAndKeepsItsTailAtTheRight) {
  CreateSqlBar();
  std::vector<int> ids;
  for (int i = 0; i < Ui::ToolbarButtonCount(kMainWindow); ++i)
    if (const int id = Ui::ToolbarButtonId(kMainWindow, i); id > 0) ids.push_back(id);
  const std::vector<int> expected = {1,  2,  3,  23, 24, 29, 33, 30,  43, 122, 57,  58, 44, 139, 76, 50, 51, 52,
                                     53, 101, 136, 63, 135, 91, 94, 95, 97, 78, 123, 70, 77, 45, 86, 87, 88};
  EXPECT_EQ(ids, expected);
  int toggles = 0;
  // Adds 1 for each entry of the table whose kind is the toggle button, as the comparison yields 0
  // or 1.
  for (const ToolbarButtonSpec& b : kToolbarButtons) toggles += b.kind == Toolbar_ToggleButton;
  EXPECT_EQ(toggles, 15);
  EXPECT_EQ(ToolbarTooltipText(Cmd_SaveAs), u"");
  EXPECT_EQ(ToolbarTooltipText(Cmd_LogFilterErrorsOnly), u"Errors only - ERROR + FATAL (Ctrl+Alt+E)");
  EXPECT_EQ(ToolbarTooltipText(Cmd_FilterColumn), u"Filter Column... (Ctrl+Shift+F in CSV mode)");
  ToolbarGroupInfo();
  EXPECT_EQ(G_ToolbarGroups[5].buttonCount, 11);
  EXPECT_EQ(G_ToolbarGroups[5].caption, u"CSV / JSON");
  EXPECT_EQ(G_ToolbarGroups[9].buttons[0], 45);
  EXPECT_EQ(G_ToolbarGroups[10].settingsKey, u"ShowGroupMarkdown");
  EXPECT_GT(GetToolbarHeight(), 0);

  // Gives the raw toolbar position, with separators and spacers counted, as ToolbarButtonRect
  // expects it; -1 when no button has the id.
  auto indexOf = [](int id) {
    for (int i = 0; i < Ui::ToolbarButtonCount(kMainWindow); ++i)
      if (Ui::ToolbarButtonId(kMainWindow, i) == id) return i;
    return -1;
  };
  // The rectangles are measured on a shown window, and only after the resize events have been
  // handled and the spacer has been recalculated for the new width.
  Ui::ShowWindow(kMainWindow);
  Ui::ResizeWindow(kMainWindow, -1, -1, 1800, 700);
  Ui::ProcessPendingEvents();
  UpdateToolbarSpacer();
  int x = 0, w = 0;
  ASSERT_TRUE(Ui::ToolbarButtonRect(kMainWindow, indexOf(Cmd_MarkdownPreviewOnly), &x, nullptr, &w, nullptr));
  // The spacer takes up the free width, so the last button ends 6 pixels before the window's edge,
  // at 1794 in a window 1800 wide.
  EXPECT_EQ(x + w, Ui::WindowWidth(kMainWindow) - 6);

  Ui::ResizeWindow(kMainWindow, -1, -1, 700, 700);
  Ui::ProcessPendingEvents();
  UpdateToolbarSpacer();
  int sx = 0, sw = 0;
  // The spacer has no id to look up, so it is reached as the entry right after the Cancel button.
  // At 700 pixels there is no free width to fill, and it falls back to its minimum.
  ASSERT_TRUE(Ui::ToolbarButtonRect(kMainWindow, indexOf(Cmd_CancelOperation) + 1, &sx, nullptr, &sw, nullptr));
  EXPECT_EQ(sw, 16) << "a narrow window keeps the 16-pixel spacer";
}

TEST_F(MainWindow, ControlsAreMadeAndTheLayoutPlacesThem) {
  CreateSqlBar();
  for (int g : {1, 17, 18, 20, 21, 23, 24, 25, 26, 27, 28, 88, 89, 90, 91, 92, 93, 16, 101, 102, 103, 104, 105, 107, 108})
    EXPECT_TRUE(Ui::IsGadget(g)) << g;
  EXPECT_FALSE(Ui::IsGadget(19)) << "the preview's web view is made on first use";
  EXPECT_FALSE(Ui::IsGadgetVisible(Gadget_SqlBar));
  // No session is needed to lay the window out. The size is read once below and stays valid for
  // the whole test, since only panels change after this.
  LayoutMainWindow(nullptr);
  const int w = Ui::WindowWidth(kMainWindow), h = Ui::WindowHeight(kMainWindow);
  EXPECT_EQ(Ui::GadgetY(Gadget_StatusBar), h - 24);
  EXPECT_EQ(Ui::GadgetWidth(Gadget_StatusBar), w);
  // The editor starts at 28 here and not at 58 as in the pure layout with its 30-pixel toolbar:
  // the toolbar takes no room in the real window's gadget coordinates.
  EXPECT_EQ(Ui::GadgetY(Gadget_EditorCanvas), 28);
  EXPECT_EQ(Ui::GadgetHeight(Gadget_EditorCanvas), h - 28 - 24);

  EXPECT_EQ(SqlCompletionMaxScroll(0), 0);
  EXPECT_EQ(SqlCompletionMaxScroll(8), 0) << "8 rows of 24 fit in 200 pixels";
  // The result counts rows, rounded up: 11 rows need 264 pixels, 64 more than the 200 shown, and
  // that takes 3 rows of 24.
  EXPECT_EQ(SqlCompletionMaxScroll(11), 3);

  // Setting the flag alone moves nothing. The bar appears and the editor moves down by 32 at the
  // next layout.
  G_SqlBarVisible = 1;
  LayoutMainWindow(nullptr);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_SqlBar));
  EXPECT_EQ(Ui::GadgetY(Gadget_EditorCanvas), 28 + 32);
  AppConfig.AI.Enabled = 0;
  LayoutMainWindow(nullptr);
  EXPECT_FALSE(Ui::IsGadgetVisible(107));
  G_ResultsPanelVisible = 1;
  LayoutMainWindow(nullptr);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_ResultsPanel));
  EXPECT_EQ(Ui::GadgetY(Gadget_ResultsPanel) + Ui::GadgetHeight(Gadget_ResultsPanel), h - 24);
}

// The scroll bars of both panes stand where the painter draws the panes: pane 0's vertical bar
// at pane 0's right edge, its horizontal bar as wide as pane 0, pane 1's beside the gap to the
// canvas's right edge.
void ExpectPanesWhereThePainterDrawsThem(EditorSession* s) {
  // The widths come from the painter's own functions and are compared with the last layout and
  // with the gadgets as placed. If the two calculations drifted apart, text would be drawn under a
  // scroll bar or the bars would stand away from their panes.
  const int w0 = int(GetSplitPaneWidth(s, 0)), w1 = int(GetSplitPaneWidth(s, 1));
  const int gap = int(GetSplitGapWidth(s)), width = Ui::GadgetWidth(Gadget_EditorCanvas);
  EXPECT_EQ(w0 + gap + w1, width);
  EXPECT_EQ(G_LastLayout.splitLeftWidth, w0);
  EXPECT_EQ(Ui::GadgetX(Gadget_VScrollPane0), w0) << "pane 0's bar at its edge";
  EXPECT_EQ(Ui::GadgetX(Gadget_HScrollPane0), 0);
  EXPECT_EQ(Ui::GadgetWidth(Gadget_HScrollPane0), w0);
  EXPECT_EQ(Ui::GadgetX(Gadget_HScrollPane1), w0 + gap);
  EXPECT_EQ(Ui::GadgetX(Gadget_HScrollPane1) + Ui::GadgetWidth(Gadget_HScrollPane1), width) << "pane 1 to the edge";
  // The bar's width stands on both sides and cancels out, so this says that pane 1's bar begins
  // exactly where the canvas ends. Pane 0's bar, in contrast, lies over the canvas, inside the
  // gap.
  EXPECT_EQ(Ui::GadgetX(Gadget_VScrollPane1) + Ui::GadgetWidth(Gadget_VScrollPane1),
            Ui::GadgetX(Gadget_EditorCanvas) + width + Ui::GadgetWidth(Gadget_VScrollPane1));
}

// A press on the gap between split panes starts the divider's drag; the ratio follows the mouse
// over the usable width and stays within 0.05 .. 0.95, and both panes' bars follow it.
TEST_F(MainWindow, TheSplitDividerFollowsTheMouse) {
  // The bars are switched on by hand before the layout. The asserts after LayoutMainWindow check
  // that it kept them, which it does only if the text really overflows both panes.
  G_VScrollBarShown[0] = G_VScrollBarShown[1] = 1;
  G_HScrollBarShown = 1;
  const ViewWindowSlots savedSlots = G_ViewWindowSlots;
  RegisterViewWindowSlots();  // the painter measures the canvas as the program's does
  // Runs on a failed ASSERT too. It holds a reference to savedSlots, which must therefore be
  // declared earlier, so that it is destroyed later than this object.
  struct Reset {
    const ViewWindowSlots& saved;
    ~Reset() {
      G_VScrollBarShown[0] = G_VScrollBarShown[1] = G_HScrollBarShown = 0;
      G_ViewWindowSlots = saved;
    }
  } reset{savedSlots};
  CreateSqlBar();
  // The tab lives on the stack and is tied to the session by hand in both directions. G_ActiveTab
  // points at it, so that pointer must be cleared before the test returns.
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  // Text taller and wider than either pane, so that both panes show both their bars.
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += std::u16string(300, u'a' + i % 26) + u"\n";
  Document_Core::InsertText(s->text, 0, text);
  PaneStateOf(s).splitMode = 1;
  ViewLayoutOf(s).splitRatio = 0.5f;
  LayoutMainWindow(s);
  ASSERT_EQ(G_VScrollBarShown[0], 1);
  ASSERT_EQ(G_VScrollBarShown[1], 1);
  ASSERT_EQ(G_HScrollBarShown, 1);
  const int width = Ui::GadgetWidth(Gadget_EditorCanvas);
  // Looks for the leftmost pixel that takes the drag. It is not pane 0's edge, because that pane's
  // scroll bar comes first in the gap.
  int gap = -1;
  for (int x = 0; x < width && gap < 0; ++x)
    if (IsOverSplitGap(x, 40, s)) gap = x;
  ASSERT_GE(gap, 0) << "split " << G_LastLayout.split << " left " << G_LastLayout.splitLeftWidth << " gap "
                    << G_LastLayout.splitGap << " canvas " << width << "x" << Ui::GadgetHeight(Gadget_EditorCanvas);
  EXPECT_EQ(BeginSplitDividerDrag(s, 5, 40), 0) << "not on the gap";
  ASSERT_EQ(BeginSplitDividerDrag(s, gap, 40), 1);
  // The ratio refers to the canvas without the gap. A move of 100 pixels over a usable width of
  // 1000, for example, would take it from 0.5 to 0.6.
  const float extent = float(width - GetSplitGapWidth(s));
  // The move counts from the point of the press, so the divider does not jump when it is grabbed.
  // The y changes from 40 to 300 on purpose: it has no effect on a side-by-side split.
  DragSplitDivider(s, gap + 100, 300);
  EXPECT_NEAR(ViewLayoutOf(s).splitRatio, 0.5f + 100.0f / extent, 1e-4);
  ExpectPanesWhereThePainterDrawsThem(s);
  // Far beyond the left edge the ratio stops at 0.05, and the bars must still match the panes at
  // that limit.
  DragSplitDivider(s, gap - 5000, 40);
  ExpectPanesWhereThePainterDrawsThem(s);
  EXPECT_FLOAT_EQ(ViewLayoutOf(s).splitRatio, 0.05f);
  EndSplitterDrag(s);
  EXPECT_EQ(ViewLayoutOf(s).splitterDragActive, 0);
  DragSplitDivider(s, gap + 100, 40);  // no drag: nothing moves
  EXPECT_FLOAT_EQ(ViewLayoutOf(s).splitRatio, 0.05f);
  // The session goes first, while the tab it belongs to still exists.
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}

// The results panel is drawn in the editor's theme, dark or light, whenever it is shown.
TEST_F(MainWindow, TheResultsPanelFollowsTheTheme) {
  CreateSqlBar();
  // Only the background changes between the two passes. The panel is hidden at the end of each
  // pass so that the next call shows it anew and has to apply the new colour.
  for (int64_t back : {int64_t(0x2B2B2B), int64_t(0xF8F8F8)}) {
    AppConfig.Theme.BgColor = back;
    SetResultsPanelVisible(nullptr, 1);
    EXPECT_EQ(Ui::GetGadgetColor(Gadget_SearchResultsList, Ui::Color_Back), int(back));
    EXPECT_EQ(Ui::GetGadgetColor(Gadget_SearchResultsList, Ui::Color_Front), int(AppConfig.Theme.TextColor));
    EXPECT_EQ(Ui::GetGadgetColor(95, Ui::Color_Back), int(AppConfig.Theme.CommandPaletteInputBgColor));
    SetResultsPanelVisible(nullptr, 0);
  }
}

TEST_F(MainWindow, TheIconComesFromTheDataFolder) {
  const std::string path = FindAppIconPath();
  ASSERT_FALSE(path.empty()) << "data/icons/quorvex.png is shipped beside the program";
  // Only the end of the path is fixed; what precedes it depends on where the data folder lies.
  EXPECT_NE(path.find("data/icons/quorvex.png"), std::string::npos);
}

}  // namespace
