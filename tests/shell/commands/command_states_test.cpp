// Command states: the enable rules, the refresh of the table, the find bar's controls and the
// edit guard's message.
#include "shell/commands/command_states.h"

#include "core/document/session/command_available.h"
#include "shell/favorites/favorite_files.h"
#include "tests/shell/shell_fixture.h"
#include "tabular/state/table_state.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

// Checks which commands are enabled for a given session and how that result reaches the rest of
// the shell. ComputeCommandStateInputs takes a snapshot of the session and of the running
// operation, IsCommandEnabled judges one id from it, and UpdateCommandStates writes the results
// into the command table, the find bar and the menu. The snapshot does not follow later changes,
// so each test arranges the session first and computes the inputs afterwards.
class CommandStatesTest : public ShellFixture {
 protected:
  // The favourites are global, so they are emptied here even when a test stops halfway.
  void TearDown() override {
    G_FavoriteFiles.clear();
    ShellFixture::TearDown();
  }
  // Sets the table mode of one session, but the hook ignores its argument: from then on every
  // session is reported as a grid.
  void SetGrid(EditorSession* s) {
    TableModeOf(s).CsvTableMode = 1;
    Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession*) { return 1; };
  }
};

TEST_F(CommandStatesTest, BusyDisablesAllButCancelAndTheAlwaysEnabled) {
  EditorSession* s = NewTab();
  // A second tab removes the other reason for disabling the file switching commands, so what is
  // disabled below is due to the running operation.
  NewTab();
  RegisterCommands();
  tab.runningKind.store(kOpCsvSort);
  const CommandStateInputs in = ComputeCommandStateInputs(s);
  EXPECT_EQ(in.busy, 1);
  EXPECT_EQ(in.blocked, 1);
  // Fills one slot in the script range, so that the loop meets a script command and checks that it
  // stays enabled.
  RegisterCommand(Cmd_FirstScript + 6, u"script.js", u"", 0, -1);
  for (int id = 1; id < kCommandTableSize; ++id) {
    if (!CommandTable[size_t(id)].registered) continue;
    // The full list of exceptions while an operation runs. A new command that must stay usable
    // during one has to be added here, otherwise the loop reports its id.
    const bool expected = id == Cmd_CancelOperation || id == Cmd_Exit || id == Cmd_HelpContents || id == Cmd_About ||
                          id == Cmd_CheckForUpdates || (id >= Cmd_RunScript && id <= Cmd_LastScript) ||
                          (id >= Cmd_NoWrap && id <= Cmd_WrapByPage) || id == Cmd_ResetFontSize;
    EXPECT_EQ(IsCommandEnabled(s, id, in), expected ? 1 : 0) << id;
  }
  tab.runningKind.store(kOpNone);
}

TEST_F(CommandStatesTest, OnlyTheLineFilterRunningKeepsTheFindFieldUsable) {
  EditorSession* s = NewTab();
  // The start value -1 is neither answer, so a hook that was never called fails the checks instead
  // of passing by chance.
  int blocked = -1, regexOff = -1, replaceOff = -1;
  G_CommandServices.setFindBarControlsEnabled = [&](int b, int r, int p) {
    blocked = b;
    regexOff = r;
    replaceOff = p;
  };
  // The line filter is driven from the find field, so blocking the field while it runs would stop
  // the user from typing on. Replace stays off because the session is busy. Any other operation,
  // such as the find below, blocks the field as well.
  tab.runningKind.store(kOpLineFilter);
  UpdateCommandStates(s);
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(regexOff, 0);
  EXPECT_EQ(replaceOff, 1);  // busy
  tab.runningKind.store(kOpFind);
  UpdateCommandStates(s);
  EXPECT_EQ(blocked, 1);
  EXPECT_EQ(regexOff, 1);
  tab.runningKind.store(kOpNone);
  // Nothing runs now, so the regex control is off for this reason alone, and the matching command
  // 77 is disabled along with it.
  G_RegexAvailable = 0;  // the fixture gives it back
  UpdateCommandStates(s);
  EXPECT_EQ(blocked, 0);
  EXPECT_EQ(regexOff, 1);
  EXPECT_EQ(replaceOff, 0);
  EXPECT_EQ(CommandTable[77].enabled, 0);
}

TEST_F(CommandStatesTest, EnableRules) {
  EditorSession* s = NewTab();
  RegisterCommands();
  // Each case changes a fresh session and names the one id it looks at. Id 3, for example, is 0
  // for an untitled unmodified text, 1 once it is in table mode or modified, and 0 again when the
  // modified session is also read-only.
  struct Case {
    const char* what;
    std::function<void(EditorSession*)> arrange;
    int id;
    int enabled;
  } cases[] = {
      {"untitled unmodified text: no save", [](EditorSession*) {}, 3, 0},
      {"untitled CSV in table mode: save", [](EditorSession* x) { TableModeOf(x).CsvTableMode = 1; }, 3, 1},
      {"modified: save", [](EditorSession* x) { x->stamp.modified = 1; }, 3, 1},
      {"modified read-only: no save", [](EditorSession* x) { x->stamp.modified = 1; x->source.readOnly = 1; }, 3, 0},
      {"read-only: no paste", [](EditorSession* x) { x->source.readOnly = 1; }, 27, 0},
      {"live tail: no cut", [](EditorSession* x) { LiveTailOf(x).LiveTailEnabledState = 1; }, 25, 0},
      {"read-only: copy", [](EditorSession* x) { x->source.readOnly = 1; }, 26, 1},
      {"no path: no reopen", [](EditorSession*) {}, 7, 0},
      {"path: reopen", [](EditorSession* x) { x->path = "/tmp/a.txt"; }, 7, 1},
      {"one tab: no next file", [](EditorSession*) {}, 59, 0},
      {"one tab: no previous file", [](EditorSession*) {}, 60, 0},
      {"one tab: no tab 1", [](EditorSession*) {}, 124, 0},
      {"one tab: no tab 9", [](EditorSession*) {}, 132, 0},
      {"no split: no split off", [](EditorSession*) {}, 56, 0},
      {"split: split off", [](EditorSession* x) { PaneStateOf(x).splitMode = 1; }, 56, 1},
      {"markdown path: editor only", [](EditorSession* x) { x->path = "/tmp/r.MD"; }, 86, 1},
      {"text path: no editor only", [](EditorSession* x) { x->path = "/tmp/r.txt"; }, 87, 0},
      {"no encoding errors", [](EditorSession*) {}, 560, 0},
      {"an encoding error", [](EditorSession* x) { x->encodingErrors.count = 1; }, 561, 1},
      {"log kind 5: errors only", [](EditorSession* x) { SessionLogLevelsOf(x).detectedLogKind = 5; }, 91, 1},
      {"plain text: no errors only", [](EditorSession*) {}, 91, 0},
      {"no undo record", [](EditorSession*) {}, 23, 0},
      {"no compare result", [](EditorSession*) {}, 138, 0},
      {"no result selected", [](EditorSession*) {}, 35, 0},
      {"exit always", [](EditorSession*) {}, 22, 1},
      {"wrap modes always", [](EditorSession*) {}, 39, 1},
      {"not a grid: no edit cell", [](EditorSession*) {}, 102, 0},
      {"favourite: not again", [](EditorSession* x) { x->path = "/tmp/fav.txt"; G_FavoriteFiles = {"/tmp/fav.txt"}; }, 134, 0},
      {"path: add favourite", [](EditorSession* x) { x->path = "/tmp/other.txt"; }, 134, 1},
  };
  for (const Case& c : cases) {
    EditorSession* fresh = NewTab();
    // Taking the session out of the list leaves a single listed tab, the one made at the start.
    // With two listed, the "one tab" cases for ids 59, 60, 124 and 132 would no longer test what
    // they say.
    std::erase(G_SessionList, fresh);  // keeps the one-tab rules as they are
    c.arrange(fresh);
    EXPECT_EQ(IsCommandEnabled(fresh, c.id, ComputeCommandStateInputs(fresh)), c.enabled) << c.what;
    // The session goes back into the list first, so that it is destroyed in the same state as any
    // other tab.
    G_SessionList.push_back(fresh);
    DestroyEditorSession(fresh);
    // One case adds a favourite, and it must not be seen by the next.
    G_FavoriteFiles.clear();
  }
  (void)s;
}

TEST_F(CommandStatesTest, ReadOnlyGridKeepsCopyVisibleRowsOnly) {
  EditorSession* s = NewTab();
  SetGrid(s);
  s->source.readOnly = 1;
  // One snapshot serves the four checks, as nothing changes between them. Read-only refuses the
  // commands that alter the grid and keeps those that only take data out of it.
  const CommandStateInputs in = ComputeCommandStateInputs(s);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_EditCell, in), 0);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_DeleteVisibleRows, in), 0);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_CopyVisibleRows, in), 1);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_ExtractSelectedColumn, in), 1);
  s->source.readOnly = 0;
  // The session is writable again, yet copying visible rows is off: the JSON grid refuses it for
  // its own reason. The inputs are computed anew because the earlier snapshot still holds the
  // read-only state.
  TableModeOf(s).JsonGridMode = 1;
  EXPECT_EQ(IsCommandEnabled(s, Cmd_CopyVisibleRows, ComputeCommandStateInputs(s)), 0);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_ExtractSelectedColumn, ComputeCommandStateInputs(s)), 1);
}

TEST_F(CommandStatesTest, RefreshWritesTheFlagsThatGateRunning) {
  EditorSession* s = NewTab();
  UpdateCommandStates(s);
  EXPECT_EQ(IsCommandRunnable(Cmd_NextFile), 0);
  EXPECT_EQ(IsCommandRunnable(Cmd_New), 1);
  // The new tab alone does not change the flag; the refresh after it does.
  NewTab();
  UpdateCommandStates(s);
  EXPECT_EQ(IsCommandRunnable(Cmd_NextFile), 1);
  // The flag set by the last refresh must survive a call without a session.
  UpdateCommandStates(nullptr);  // nothing for no session
  EXPECT_EQ(IsCommandRunnable(Cmd_NextFile), 1);
}

TEST_F(CommandStatesTest, EditGuardNamesTheOperationAndTheReason) {
  EditorSession* s = NewTab();
  LiveTailOf(s).LiveTailEnabledState = 1;
  EXPECT_EQ(CheckCommandAvailable(u"Paste", s, 0), 0);
  EXPECT_EQ(LastStatus(), u"Paste: unavailable while Live Tail is active.");
  s->source.readOnly = 1;
  // Live Tail, read-only and the diff view now all apply at once. Only one reason is shown, and
  // the diff view comes before the other two.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(CheckCommandAvailable(u"Cut", s, 0), 0);
  EXPECT_EQ(LastStatus(), u"Cut: unavailable in side-by-side diff view.");
}

}  // namespace

#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Menu items are found by command id, so the test builds a small menu of its own and reads each
// item back from the window.
TEST_F(CommandStatesTest, TheMainMenuFollowsTheStatesAndTheModes) {
  EditorSession* s = NewTab();
  // ASSERT stops the test if there is no window, since every menu call below depends on it.
  // Invisible keeps it off the screen.
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 400, 300, u"Quorvex", Ui::Window_Invisible), 1);
  const int bar = Ui::CreateMenuBar(1);
  const int menu = Ui::AddSubMenu(bar, u"Menu");
  for (int id : {Cmd_NextFile, Cmd_CloseAll, Cmd_EditCell, Cmd_JsonOpenAsGrid, Cmd_OpenUtf8, Cmd_SaveUtf16Le,
                 Cmd_SaveUtf16Bom, Cmd_NoWrap, Cmd_WrapByWindow, Cmd_CsvTableMode, Cmd_SplitVertical})
    Ui::AddMenuItem(menu, id, CommandMenuLabel(id));
  UpdateCommandStates(s);
  EXPECT_FALSE(Ui::IsMenuItemEnabled(1, Cmd_NextFile));  // one tab
  EXPECT_TRUE(Ui::IsMenuItemEnabled(1, Cmd_CloseAll));
  EXPECT_TRUE(Ui::IsMenuItemEnabled(1, Cmd_EditCell));  // above 101: refused by ExecuteCommand, menu left alone
  NewTab();
  UpdateCommandStates(s);
  EXPECT_TRUE(Ui::IsMenuItemEnabled(1, Cmd_NextFile));
  // Save encoding 2 has to tick UTF-16 LE and wrap mode 2 has to tick Wrap by Window, with No Wrap
  // left unticked. The ticks have two refresh calls of their own, one for encodings and one for
  // modes.
  s->encoding.saveEncoding = 2;
  TableModeOf(s).CsvTableMode = 1;
  G_WordWrapMode = 2;
  UpdateEncodingMenuChecks(s);
  UpdateModeMenuChecks(s);
  EXPECT_TRUE(Ui::IsMenuItemChecked(1, Cmd_SaveUtf16Le));
  // Compared with the session's own flag, so the test does not depend on what a new session starts
  // with.
  EXPECT_TRUE(Ui::IsMenuItemChecked(1, Cmd_SaveUtf16Bom) == (s->encoding.writeUtf16Bom != 0));
  EXPECT_TRUE(Ui::IsMenuItemChecked(1, Cmd_WrapByWindow));
  EXPECT_FALSE(Ui::IsMenuItemChecked(1, Cmd_NoWrap));
  EXPECT_TRUE(Ui::IsMenuItemChecked(1, Cmd_CsvTableMode));
  UpdateEncodingMenuChecks(nullptr);  // no session: UTF-8 and the UTF-16 mark
  EXPECT_TRUE(Ui::IsMenuItemChecked(1, Cmd_SaveUtf16Bom));
  EXPECT_FALSE(Ui::IsMenuItemChecked(1, Cmd_SaveUtf16Le));
  // The wrap mode is global and would otherwise reach the next test.
  G_WordWrapMode = 0;
  Ui::CloseWindow(1);
}

}  // namespace
