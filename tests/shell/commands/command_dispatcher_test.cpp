// The dispatcher: ids without actions, replays, Exit, zoom, routing to the owning subsystem, and
// the sentence of every command whose subsystem is not in the build.
#include "shell/commands/command_dispatcher.h"

#include <stdlib.h>

#include <filesystem>

#include "cli/cli_startup_mode.h"
#include "core/text/text_utf.h"
#include "core/document/io/document_open.h"
#include "platform/ui/ui_requesters.h"
#include "shell/commands/command_states.h"
#include "tabular/editor/commands/tabular_commands.h"
#include "tests/shell/shell_fixture.h"
#include "tabular/state/table_state.h"
#include "cli/copy/cli_copy_command.h"
#include "core/buffer/clipboard_slot.h"
#include "platform/ui/input/ui_clipboard.h"
#include "shell/bars/status_messages.h"
#include "shell/settings/settings_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/wiring/view_settings.h"
#include "core/document/settings_record.h"
#include "search/state/line_filter_state.h"
#include "view/preview/session_preview.h"

namespace {

// Sends command ids through HandleMenuCommand and ExecuteCommand and checks the return value, the
// status text and the state each command leaves behind. Requesters and document questions are
// answered by two hooks that record the call and return the prepared answer, so a test sets the
// answer first, runs the command, then looks at what was asked. A test that needs a subsystem
// registers a handler or fills a service hook; a command without one is expected to return 0 and
// say so. Much of the state is global, so several tests put back what they changed.
class DispatcherTest : public ShellFixture {
 protected:
  // Both hooks capture this fixture and read messageAnswer and requesterTexts when they are
  // called. A test can therefore change the answer between two commands without installing a hook
  // again.
  void SetUp() override {
    ShellFixture::SetUp();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      requests.push_back(call);
      Ui::RequesterAnswer a;
      a.answer = messageAnswer;
      a.texts = requesterTexts;
      return a;
    });
    // Title, text and kind are ignored; only the count matters. It is kept apart from requests, so
    // a test can tell a question raised by the document code from a requester of the shell.
    Document_Core::G_DocumentHooks.messageBox = [this](const std::u16string&, const std::u16string&, int) {
      ++documentQuestions;
      return messageAnswer;
    };
  }
  // The requester hook holds a pointer to this fixture, so it has to go before the fixture does;
  // left in place it would be called on a destroyed object.
  void TearDown() override {
    Ui::SetRequesterHook(nullptr);
    G_StartupApplications = StartupApplications{};
    ShellFixture::TearDown();
  }
  std::vector<Ui::RequesterCall> requests;
  int documentQuestions = 0;
  // With Cancel as the default, a question no test expected is answered with the choice that stops
  // Exit from quitting.
  int messageAnswer = Ui::Answer_Cancel;
  std::vector<std::u16string> requesterTexts;  // what a file requester answers
};

// Covers zero, a negative id and ids such as 195 that the command table leaves unregistered. The
// empty status matters as much as the 0: a known command without its subsystem also returns 0, but
// with a sentence.
TEST_F(DispatcherTest, IdsWithoutActionAnswerZero) {
  EditorSession* s = NewTab();
  for (int id : {0, 601, 64, -3, 195}) EXPECT_EQ(HandleMenuCommand(s, id, 0, nullptr), 0) << id;
  EXPECT_TRUE(status.empty());
}

TEST_F(DispatcherTest, ReplayOfOpenOrExitDoesNothing) {
  EditorSession* s = NewTab();
  // The session is marked as modified so that Exit would have to ask if it ran. No question and an
  // untouched quit flag then show that the replay was refused before any of its work began.
  s->stamp.modified = 1;
  int quit = 0;
  // The third argument is 1 here, which marks the call as a replay; direct menu calls in the other
  // tests pass 0.
  EXPECT_EQ(HandleMenuCommand(s, Cmd_Open, 1, &quit), 0);
  EXPECT_EQ(HandleMenuCommand(s, Cmd_Exit, 1, &quit), 0);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(documentQuestions, 0);
  EXPECT_EQ(quit, 0);
  EXPECT_EQ(IsCommandReplayable(Cmd_Copy), 1);
  EXPECT_EQ(IsCommandReplayable(Cmd_CommandPalette), 0);
  EXPECT_EQ(IsCommandReplayable(Cmd_JsonOpenAsGrid), 1);
}

// A return of 1 means that Exit was handled, not that the program may end. Answer_No gives 1 with
// quit set, Cancel gives 1 with quit still 0, so a caller must look at the flag.
TEST_F(DispatcherTest, ExitAsksAndQuitsOnlyWithAQuitFlag) {
  EditorSession* s = NewTab();
  s->stamp.modified = 1;
  messageAnswer = Ui::Answer_No;  // discard the changes
  // Without a flag to write to, Exit still asks about the changes and must not write through the
  // null pointer.
  EXPECT_EQ(HandleMenuCommand(s, Cmd_Exit, 0, nullptr), 1);
  EXPECT_EQ(documentQuestions, 1);
  int quit = 0;
  EXPECT_EQ(ExecuteCommand(Cmd_Exit, &quit), 1);
  EXPECT_EQ(quit, 1);
  // The session still counts as modified after the earlier discard, so this Exit asks again and
  // Cancel can hold it back.
  messageAnswer = Ui::Answer_Cancel;
  quit = 0;
  EXPECT_EQ(ExecuteCommand(Cmd_Exit, &quit), 1);
  EXPECT_EQ(quit, 0);
}

TEST_F(DispatcherTest, ExecuteHonoursTheEnabledFlagAndRecordsTheStep) {
  EditorSession* s = NewTab();
  MacroIsRecording = 1;  // the fixture stops it
  // Reduces the recorded steps to their command ids. It reads MacroSteps at each call, so the same
  // lambda serves before and after a command.
  auto recorded = [] {
    std::vector<int> ids;
    for (const MacroStep& step : MacroSteps) ids.push_back(int(step.commandId));
    return ids;
  };
  // The handler would return 1, so the 0 expected from Undo below can only come from the disabled
  // flag and not from a missing handler.
  RegisterCommandHandler(Cmd_Undo, {[](EditorSession*, int) { return 1; }});
  UpdateCommandStates(s);  // nothing to undo: 23 is disabled
  EXPECT_EQ(ExecuteCommand(Cmd_Undo, nullptr), 0);
  EXPECT_TRUE(recorded().empty());
  // Copy is enabled but has no handler: it returns 0 and is recorded all the same. Recording
  // depends on the enabled flag, not on whether the command succeeds, while the refused Undo
  // leaves no step.
  EXPECT_EQ(ExecuteCommand(Cmd_Copy, nullptr), 0);  // Copy: no view in this test, the sentence
  EXPECT_EQ(recorded(), std::vector<int>{Cmd_Copy});
  EXPECT_EQ(LastStatus(), u"Copy: not available in this build.");
}

// The zoom at either end of its range changes and writes nothing; a step applies the font,
// says so and writes the size to the settings file; Reset writes even at the default size.
TEST_F(DispatcherTest, ZoomSavesOnlyWhatChanged) {
  tab.activeSession = NewTab();
  // These globals outlive the test and are put back at its end. The checks in between are all
  // EXPECT, which do not leave the function, so the restoring lines are reached even when one
  // fails.
  const std::string savedPath = G_SettingsPath;
  const int64_t savedSetting = G_FontSizeSetting, savedFont = G_EditorFontSize;
  const ConfigState savedConfig = AppConfig;
  ConfigSetDefaults();
  // Saves go to a file in the test folder. Its mere existence then shows whether a command wrote
  // the settings.
  G_SettingsPath = QuorvexTest::TestDir() + "/settings.json";
  auto written = [] { return QuorvexTest::ReadBytes(G_SettingsPath); };
  G_StatusMessage.clear();
  // 72 is the upper end and 6 the lower one. The setting and the configuration value are set
  // together because a zoom step is expected to find them equal. At either end the command still
  // returns 1, with no file and no message.
  G_FontSizeSetting = AppConfig.font_size = 72;
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_IncreaseFontSize, 0, nullptr), 1);
  G_FontSizeSetting = AppConfig.font_size = 6;
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_DecreaseFontSize, 0, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(G_SettingsPath));
  EXPECT_EQ(G_StatusMessage, u"");
  // The size is still 6 from the refused decrease, so one step gives 6 + 1 = 7. The setting, the
  // editor font, the message and the file must all show that 7.
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_IncreaseFontSize, 0, nullptr), 1);
  EXPECT_EQ(G_FontSizeSetting, 7);
  EXPECT_EQ(G_EditorFontSize, 7);
  EXPECT_EQ(G_StatusMessage, u"Font: 7pt.");
  EXPECT_NE(written().find("\"font_size\": 7"), std::string::npos);
  // Removing the file makes sure that what is read next was written by Reset and not by the step
  // before it.
  std::filesystem::remove(G_SettingsPath);
  G_FontSizeSetting = AppConfig.font_size = 10;
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_ResetFontSize, 0, nullptr), 1);  // Reset saves even at 10
  EXPECT_EQ(G_EditorFontSize, 10);
  EXPECT_NE(written().find("\"font_size\": 10"), std::string::npos);
  G_SettingsPath = savedPath;
  G_FontSizeSetting = savedSetting;
  G_EditorFontSize = savedFont;
  AppConfig = savedConfig;
}

// The filter key turns filter-as-you-type on in the text and filters the column in the grid.
TEST_F(DispatcherTest, FilterKeyFollowsTheView) {
  EditorSession* s = NewTab();
  std::vector<std::string> calls;
  RegisterCommandHandler(Cmd_FilterColumn, {[&](EditorSession*, int) {
                           calls.push_back("column filter");
                           return 1;
                         }});
  // The session is plain text here, so the key sets the flag and leaves the column handler alone.
  // The single entry in calls at the end confirms that for both presses.
  EXPECT_EQ(HandleMenuCommand(s, Cmd_FilterColumnOrFilterAsYouType, 0, nullptr), 1);
  EXPECT_EQ(LineFilterOf(s).filterAsYouType, 1);
  // Cleared by hand so that the second press would be noticed if it set the flag again.
  LineFilterOf(s).filterAsYouType = 0;
  // The grid needs both the mode of the session and the hook's answer. From here on the same id
  // goes to the handler registered for Cmd_FilterColumn.
  TableModeOf(s).CsvTableMode = 1;
  Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession*) { return 1; };
  EXPECT_EQ(HandleMenuCommand(s, Cmd_FilterColumnOrFilterAsYouType, 0, nullptr), 1);
  EXPECT_EQ(LineFilterOf(s).filterAsYouType, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"column filter"}));
}

// The extension alone picks the service: NDJSON in capitals goes to the line-based grid, .json to
// the other. No session at all also goes to the JSON service, which then receives a null session
// and has to cope with it.
TEST_F(DispatcherTest, JsonGridPicksNdjsonByExtensionInAnyCase) {
  EditorSession* s = NewTab();
  std::vector<std::string> calls;
  G_CommandServices.toggleNdjsonGridMode = [&](EditorSession*) { calls.push_back("ndjson"); };
  G_CommandServices.toggleJsonGridMode = [&](EditorSession*) { calls.push_back("json"); };
  s->path = "/tmp/x.NDJSON";
  EXPECT_EQ(HandleMenuCommand(s, Cmd_JsonOpenAsGrid, 0, nullptr), 1);
  s->path = "/tmp/x.json";
  EXPECT_EQ(HandleMenuCommand(s, Cmd_JsonOpenAsGrid, 0, nullptr), 1);
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_JsonOpenAsGrid, 0, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"ndjson", "json", "json"}));
}

TEST_F(DispatcherTest, AnOpenCellEditIsCommittedFirstExceptByCancel) {
  EditorSession* s = NewTab();
  // The tabular commands are registered first and the test's own Copy and Cancel handlers after
  // them, so that the dispatcher reaches the latter.
  RegisterTabularCommands();
  std::vector<std::string> calls;
  // The handler notes whether the edit was still open when it ran. This makes the order visible:
  // "copy" means that the dispatcher closed the edit before it called the handler, "copy while
  // editing" would mean that it did not.
  RegisterCommandHandler(Cmd_Copy, {[&](EditorSession* x, int) {
                           calls.push_back(TableModeOf(x).CsvEditModeActive ? "copy while editing" : "copy");
                           return 1;
                         }});
  // Cancel must see the edit still open. If the dispatcher committed first, there would be nothing
  // left to throw away and the entry would read "cancel after a commit".
  RegisterCommandHandler(Cmd_CancelCellEdit, {[&](EditorSession* x, int) {
                           calls.push_back(TableModeOf(x).CsvEditModeActive ? "cancel" : "cancel after a commit");
                           TableModeOf(x).CsvEditModeActive = 0;
                           return 1;
                         }});
  TableModeOf(s).CsvEditModeActive = 1;  // an edit without a changed text: the commit only closes it
  EXPECT_EQ(HandleMenuCommand(s, Cmd_Copy, 0, nullptr), 1);
  EXPECT_EQ(TableModeOf(s).CsvEditModeActive, 0);
  // Copy closed the edit, so it is opened again for the second half.
  TableModeOf(s).CsvEditModeActive = 1;
  EXPECT_EQ(HandleMenuCommand(s, Cmd_CancelCellEdit, 0, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"copy", "cancel"}));
}

// Without a column filter nothing is copied and the status says why; with one the command line
// that filters the file on that column is copied, and the status line says so.
TEST_F(DispatcherTest, CopyFilterAsCliWithoutAColumnFilterSaysSo) {
  EditorSession* s = NewTab();
  s->path = "/data/people.csv";
  // The window runtime's clipboard, as start-up hands it to the text store.
  Document_Core::G_SetClipboardText = [](std::u16string&& text) { return Ui::SetClipboardText(text); };
  // A known text is put in first. An unchanged clipboard can then be told from one that was
  // emptied or overwritten.
  Ui::SetClipboardText(u"before");
  G_StatusMessage.clear();
  EXPECT_EQ(HandleMenuCommand(s, Cmd_CopyColumnFilterAsCli, 0, nullptr), 1);
  EXPECT_EQ(LastStatus(), u"CSV filter: no active column filter to copy as CLI command.");
  EXPECT_EQ(Ui::GetClipboardText(), u"before");
  // One stored pattern is enough to make the filter count as active; the same command that refused
  // a moment ago now copies.
  TableModeOf(s).CsvFilterPatterns[2] = u"^a";
  EXPECT_EQ(HandleMenuCommand(s, Cmd_CopyColumnFilterAsCli, 0, nullptr), 1);
  const std::u16string copied = Ui::GetClipboardText();
  // Only the file name and the pattern are searched for, so the rest of the command line can
  // change its form without breaking the test.
  EXPECT_NE(copied.find(u"people.csv"), std::u16string::npos) << Utf16ToUtf8(copied);
  EXPECT_NE(copied.find(u"^a"), std::u16string::npos) << Utf16ToUtf8(copied);
  EXPECT_EQ(G_StatusMessage, u"CLI command copied to clipboard (CSV Filter)");
  // The clipboard function, the clipboard and the last copied command are global and would
  // otherwise carry over into the next test.
  Document_Core::G_SetClipboardText = nullptr;
  Ui::ClearClipboard();
  G_LastCopiedCliCommand.clear();
}

// The tab commands switch the tab the window shows; the hunk commands answer from the diff's hunks.
TEST_F(DispatcherTest, TabAndHunkCommandsActOnTheTabsAndTheDiff) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  EditorSession* c = NewTab();
  // The first tab is made active explicitly, because every expected tab below is counted from it.
  SetActiveSession(a, &tab);
  // The steps form one sequence and cannot be reordered: each starts on the tab the previous one
  // left. From a, Next gives b, c and then a again; Previous wraps back to c; tab 1 is a, tab 2 is
  // b, and asking for tab 9 of three leaves b in place.
  const struct {
    int id;
    EditorSession* active;
  } steps[] = {
      {Cmd_NextFile, b}, {Cmd_NextFile, c}, {Cmd_NextFile, a},  // wraps around
      {Cmd_PreviousFile, c}, {Cmd_GoToTab1, a}, {Cmd_GoToTab1 + 1, b}, {Cmd_GoToTab1 + 8, b},  // no ninth tab
  };
  for (const auto& step : steps) {
    // The current session is looked up anew for each step, as the command before has just changed
    // it.
    EXPECT_EQ(HandleMenuCommand(CurrentSession(), step.id, 0, nullptr), 1) << step.id;
    EXPECT_EQ(tab.activeSession, step.active) << step.id;
  }
  // Drops whatever the tab switches may have reported, so that the list compared below holds the
  // two hunk messages alone. Both commands return 1 although there is no hunk to go to.
  status.clear();
  EXPECT_EQ(HandleMenuCommand(b, Cmd_NextDiffHunk, 0, nullptr), 1);
  EXPECT_EQ(HandleMenuCommand(b, Cmd_PreviousDiffHunk, 0, nullptr), 1);
  EXPECT_EQ(status, (std::vector<std::u16string>{u"Diff: no hunks.", u"Diff: no hunks."}));
}

TEST_F(DispatcherTest, EveryCommandOfAMissingSubsystemAnswersItsSentence) {
  EditorSession* s = NewTab();
  // The session is a Markdown file with its preview on and in table mode at once. Commands that
  // belong to one of these modes then get as far as their missing subsystem instead of stopping at
  // a mode check.
  s->path = "/tmp/notes.md";
  s->language.CurrentHostGrammarID = 6;
  PreviewOf(s).previewEnabled = 1;
  TableModeOf(s).CsvTableMode = 1;
  Document_Core::G_DocumentHooks.isCsvGridView = [](EditorSession*) { return 1; };
  // The usual sentence starts with the command's own label, which is why the Markdown command
  // reads just "Split" while the window split reads "Split: Vertical". The last two entries have
  // sentences of their own.
  struct Case {
    int id;
    std::u16string text;
  } cases[] = {
      {Cmd_Undo, u"Undo: not available in this build."},
      {Cmd_Delete, u"Delete: not available in this build."},
      {Cmd_Find, u"Find: not available in this build."},
      {Cmd_FindNext, u"Find Next: not available in this build."},
      {Cmd_NoWrap, u"No Wrap: not available in this build."},
      {Cmd_WrapLongLines, u"Wrap Long Lines: not available in this build."},
      {Cmd_CsvTableMode, u"CSV Table Mode: not available in this build."},
      {Cmd_LiveTail, u"Live Tail: not available in this build."},
      {Cmd_HideSelectedColumn, u"Hide Selected Column: not available in this build."},
      {Cmd_SplitVertical, u"Split: Vertical: not available in this build."},
      {Cmd_ExportFilteredRows, u"Export Filtered Rows: not available in this build."},
      {Cmd_PlayLastMacro, u"Play Last Macro: not available in this build."},
      {Cmd_FormatJsonToNewTab, u"Format JSON to New Tab: not available in this build."},
      {Cmd_MarkdownSplit, u"Split: not available in this build."},
      {Cmd_LogFilterOff, u"Disable Log Filter: not available in this build."},
      {Cmd_ToggleFreezeHeader, u"Toggle Freeze Header: not available in this build."},
      {Cmd_EditCell, u"Edit Cell: not available in this build."},
      {Cmd_JoinFiles, u"Join Files: not available in this build."},
      {Cmd_JsonOpenAsGrid, u"JSON: Open as Grid: not available in this build."},
      {Cmd_RunScript, u"Run Script: not available in this build."},
      {Cmd_ReplaceInVisibleRows, u"CSV: Replace in Visible Rows Only: not available in this build."},
      {Cmd_FillColumnWithValue, u"CSV: Fill Column with Value: not available in this build."},
      {Cmd_SmartValueInspector, u"Smart Value Inspector: not available in this build."},
      {Cmd_ReloadPlugins, u"Reload Plugins: not available in this build."},
      {Cmd_RunRecipe, u"Run Recipe: not available in this build."},
      {Cmd_GoToLine, u"Go to Line: not available in this build."},
      {Cmd_ToggleBookmark, u"Toggle Bookmark: not available in this build."},
      {Cmd_DbBuilder, u"DB Builder is not available in this build."},
      {Cmd_FileManager, u"The file manager is not available in this build."},
  };
  for (const Case& c : cases) {
    // Without this a command that says nothing could pass on the sentence of the case before it.
    status.clear();
    EXPECT_EQ(HandleMenuCommand(s, c.id, 0, nullptr), 0) << c.id;
    EXPECT_EQ(LastStatus(), c.text) << c.id;
  }
}

// The same two ids answer "not available" with a 0 in the test above. A registered handler is all
// it takes to change that, and its return value comes back through the dispatcher.
TEST_F(DispatcherTest, RowReplaceAndColumnFillReachTheirRegisteredHandlers) {
  EditorSession* s = NewTab();
  std::vector<std::string> calls;
  RegisterCommandHandler(Cmd_ReplaceInVisibleRows, {[&](EditorSession*, int) {
                           calls.push_back("replace");
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_FillColumnWithValue, {[&](EditorSession*, int) {
                           calls.push_back("fill");
                           return 1;
                         }});
  EXPECT_EQ(HandleMenuCommand(s, Cmd_ReplaceInVisibleRows, 0, nullptr), 1);
  EXPECT_EQ(HandleMenuCommand(s, Cmd_FillColumnWithValue, 0, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"replace", "fill"}));
}

TEST_F(DispatcherTest, SaveMacroWritesTheRecordedStepsAndLoadMacroReadsThemBack) {
  NewTab();
  char folderTemplate[] = "/tmp/quorvex_macro_XXXXXX";
  // mkdtemp replaces the X characters in place, so the template must be a writable array. ASSERT
  // ends the test here, since every later path is built on this folder.
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  MacroStep step;
  step.kind = kMacroCommandStep;
  step.commandId = Cmd_Copy;
  // Two equal steps show that repeated commands are kept one by one and not merged on the way to
  // the file and back.
  MacroSteps = {step, step};
  requesterTexts = {Utf8ToUtf16(folder + "/steps")};  // the requester's pattern adds ".tmacro"
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_SaveMacro, 0, nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/steps.tmacro"));
  // Emptied before loading, so the two steps counted afterwards can only come from the file.
  MacroSteps.clear();
  requesterTexts = {Utf8ToUtf16(folder + "/steps.tmacro")};
  EXPECT_EQ(HandleMenuCommand(nullptr, Cmd_LoadMacro, 0, nullptr), 1);
  EXPECT_EQ(MacroSteps.size(), 2u);
  EXPECT_EQ(LastStatus(), u"Macro: loaded 2 steps.");
  std::filesystem::remove_all(folder);
}

// The open encoding is a global and the save encoding belongs to the session: UTF-16 LE gives 2 in
// the first, UTF-16 BE gives 3 in the second.
TEST_F(DispatcherTest, EncodingCommandsSetTheirValues) {
  EditorSession* s = NewTab();
  EXPECT_EQ(HandleMenuCommand(s, Cmd_OpenUtf16Le, 0, nullptr), 1);
  EXPECT_EQ(Document_Core::G_OpenEncoding, 2);
  EXPECT_EQ(HandleMenuCommand(s, Cmd_SaveUtf16Be, 0, nullptr), 1);
  EXPECT_EQ(s->encoding.saveEncoding, 3);
  // The byte order mark command is a switch, so the expected value follows from the one before: 0
  // becomes 1, anything else becomes 0.
  const int64_t bom = s->encoding.writeUtf8Bom;
  EXPECT_EQ(HandleMenuCommand(s, Cmd_SaveUtf8Bom, 0, nullptr), 1);
  EXPECT_EQ(s->encoding.writeUtf8Bom, bom ? 0 : 1);
  Document_Core::G_OpenEncoding = 0;
}

TEST_F(DispatcherTest, NewMakesAnEmptyActiveTab) {
  EditorSession* first = NewTab();
  EXPECT_EQ(HandleMenuCommand(first, Cmd_New, 0, nullptr), 1);
  EXPECT_EQ(G_SessionList.size(), 2u);
  // The new session is added at the end of the list and is shown at once.
  EXPECT_EQ(tab.activeSession, G_SessionList.back());
  // With the factory hook gone no session can be made. The command still returns 1 and reports the
  // failure in a requester, not in the status line.
  G_SessionManagerHooks.newSession = nullptr;
  EXPECT_EQ(HandleMenuCommand(first, Cmd_New, 0, nullptr), 1);
  // ASSERT is needed because back() on an empty vector is undefined.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().text, u"Could not create a new editor session.");
}

// The index picks an entry from the list split at each bar, and its extension is added only to a
// name that has none. In ".csv||tsv" index 0 gives ".csv", index 1 is empty and adds nothing,
// index 2 gives ".tsv". A star or an index past the end also adds nothing, a leading dot is
// optional, and the dot in the folder a.b does not count as an extension.
TEST_F(DispatcherTest, SaveRequesterExtension) {
  struct Case {
    std::u16string path, list;
    int index;
    std::u16string out;
  } cases[] = {
      {u"/tmp/m", u"tmacro|*", 0, u"/tmp/m.tmacro"},
      {u"/tmp/m", u"tmacro|*", 1, u"/tmp/m"},
      {u"/tmp/m.txt", u"tmacro|*", 0, u"/tmp/m.txt"},
      {u"/tmp/m", u".csv||tsv", 0, u"/tmp/m.csv"},
      {u"/tmp/m", u".csv||tsv", 1, u"/tmp/m"},
      {u"/tmp/m", u".csv||tsv", 2, u"/tmp/m.tsv"},
      {u"/tmp/m", u"csv", 5, u"/tmp/m"},
      {u"/tmp/a.b/m", u"csv", 0, u"/tmp/a.b/m.csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendSelectedFilterExtension(c.path, c.list, c.index), c.out);
}

}  // namespace
