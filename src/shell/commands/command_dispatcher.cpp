// The command dispatcher; see command_dispatcher.h.
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/main_loop.h"

#include <algorithm>

#include "cli/cli_startup_mode.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/files/path_identity.h"
#include "core/text/regex/regex_inline_options.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "dbbuilder/data/dbb_database_file.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_start.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/help/about_box.h"
#include "shell/batch/batch_convert_window.h"
#include "shell/favorites/favorites_bar.h"
#include "shell/favorites/recipes_folder.h"
#include "shell/help/update_check.h"
#include "shell/palette/command_palette.h"
#include "shell/settings/preferences_window.h"
#include "shell/settings/settings_apply.h"
#include "shell/window/main_window.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_services.h"
#include "view/rows/row_mappings.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/help/help_docs.h"
#include "shell/window/panel_visibility.h"
#include "shell/help/product_links.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/grid/csv_table_format.h"
#include "shell/startup/session_registry.h"
#include "search/editor/find/find_options.h"
#include "scripting/macros/macro_state.h"
#include "scripting/macros/macro_file.h"
#include "logs/levels/session_log_levels.h"
#include "view/ui/print_document.h"
#include "view/find/find_scope.h"
#include "cli/copy/cli_copy_command.h"
#include "search/editor/filter/line_filter.h"
#include "shell/bars/status_messages.h"
#include "shell/settings/settings_file.h"
#include "view/wiring/view_settings.h"

using Document_Core::G_DocumentHooks;

namespace {

// Turns a command id into an action. ExecuteCommand refuses a command that may not run now, offers
// the rest to the macro recorder and calls HandleMenuCommand for the current session.
// HandleMenuCommand commits an open cell edit, maps the id through the command table, prefers a
// handler registered by a feature and otherwise asks the group functions below in turn. A group
// function answers -1 for an id it does not own, so 0 or 1 ends the search. Services that may be
// absent are reached through the slots of G_CommandServices and are tested before a call.
CommandServiceSlots& S() { return G_CommandServices; }

void Status(const std::u16string& text) { Document_Core::ShowStatusText(text); }
// What a copy-as-command-line helper reports (the command copied, or why not); nothing when empty.
void ShowCopyStatus(const std::u16string& text) {
  if (!text.empty()) ShowStatusMessage(text, 0);
}

// Both ends belong to the range, so a caller names the first and the last command of a block of
// consecutive ids.
bool Between(int id, int first, int last) { return id >= first && id <= last; }

// Table mode alone is not enough: the hook must be filled and agree that the grid is showing. An
// empty hook counts as no grid.
bool GridView(EditorSession* s) {
  return s && TableModeOf(s).CsvTableMode && G_DocumentHooks.isCsvGridView && G_DocumentHooks.isCsvGridView(s);
}

std::u16string LowerExtension16(const std::string& path) { return Utf8ToUtf16(Document_Core::LowerExtension(path)); }

int DefaultFontSize() { return 10; }

// Runs a session action when its service is there: 1 done (or nothing to do without a session),
// 0 with the not-available sentence when the service is missing.
template <class F, class... A>
int OnSession(int id, EditorSession* s, const F& slot, A&&... args) {
  // The slot is tested before the session, so a missing service is reported even when no document
  // is open.
  if (!slot) return ReportCommandNotAvailable(id);
  if (s) slot(s, std::forward<A>(args)...);
  return 1;
}
// Unlike OnSession, this does not look at its arguments: a null session is handed to the slot as
// it is.
template <class F, class... A>
int Run(int id, const F& slot, A&&... args) {
  if (!slot) return ReportCommandNotAvailable(id);
  slot(std::forward<A>(args)...);
  return 1;
}

// Single commands are cases of the switch; the encoding commands are blocks of consecutive ids and
// are matched by range after it.
int FileCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  TabContext* tab = GetActiveTabContext();
  switch (id) {
    case Cmd_New: {
      EditorSession* made = SessionManager::NewSession(tab);
      // A failed creation still answers 1, because the command was handled and the requester has
      // told the user.
      if (!made) {
        Ui::MessageRequester(u"Error", u"Could not create a new editor session.", Ui::Msg_Ok | Ui::Msg_IconError);
        return 1;
      }
      SetActiveSession(made, tab);
      ResetSessionToNewDocument(made);
      return 1;
    }
    case Cmd_Open: {
      const std::u16string path = Ui::OpenFileRequester(u"Open...", s ? Utf8ToUtf16(s->path) : u"", kOpenFilePatterns, 0);
      // An empty path opens nothing and still counts as handled.
      if (path.empty()) return 1;
      const std::string p = Utf16ToUtf8(path);
      // The question is asked only while the main window exists. Answering No falls through to the
      // ordinary open below; Yes ends the command here, even when DB Builder is absent and only
      // the status text appears.
      if (Ui::IsWindow(kMainWindow) && Dbb::IsDbbDatabasePath(path)) {
        const int answer = Ui::MessageRequester(
            u"Open in DB Builder", u"This SQLite database contains DB Builder application layouts.\r\nOpen in DB Builder?",
            Ui::Msg_YesNo | Ui::Msg_IconInfo);
        if (answer == Ui::Answer_Yes) {
          if (G_StartupApplications.RunDbBuilder && S().openInDbBuilder)
            S().openInDbBuilder(p);
          else
            Status(u"DB Builder is not available in this build.");
          return 1;
        }
      }
      Document_Core::OpenFileInNewSession(s, p);
      return 1;
    }
    case Cmd_AddToFavorites:
      // An unnamed document has no path to add, and a file that is already a favorite is not added
      // twice.
      if (!s || s->path.empty() || IsFavoriteFile(s->path)) return 1;
      AddFavoriteFile(s->path);
      LayoutMainWindow(s);
      // Add to Favorites is enabled only for a path that is not a favorite yet, so its state has
      // just changed.
      UpdateCommandStates(s);
      return 1;
    case Cmd_Save: Document_Core::SaveCurrentDocument(s); return 1;
    case Cmd_SaveAs: Document_Core::SaveSessionAs(s); return 1;
    case Cmd_Print:
      if (s) PrintDocument(s);
      return 1;
    case Cmd_Exit:
      if (replay) return 0;
      // The DB Builder windows are asked first; if they refuse, the exit stops before the save
      // prompts for the editor's tabs.
      if (!CloseDbbWindowsBeforeExit()) return 1;
      // The quit flag is written only after both steps agreed. A refusal leaves it untouched, and
      // the command still answers 1.
      if (SessionManager::PromptSaveAll(tab) && quitFlag) *quitFlag = 1;
      return 1;
    default: break;
  }
  if (Between(id, Cmd_ReopenAutoDetect, Cmd_ReopenAnsi)) {
    // The distance from the first id of the block is the encoding id: Cmd_ReopenAutoDetect gives 0
    // and the id two after it gives 2. The command ids must therefore stay consecutive and in the
    // order of TextEncodingId.
    if (s) Document_Core::ReopenFileWithEncoding(s, TextEncodingId(id - Cmd_ReopenAutoDetect));
    return 1;
  }
  if (Between(id, Cmd_OpenAutoDetect, Cmd_OpenAnsi)) {
    // This sets the global open encoding and leaves the text of the current session alone; Reopen
    // is the command that acts on the open file.
    Document_Core::G_OpenEncoding = TextEncodingId(id - Cmd_OpenAutoDetect);
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  if (Between(id, Cmd_SaveUtf8, Cmd_SaveAnsi)) {
    // The save block has no auto-detect entry, so its first id stands for encoding 1, not 0:
    // Cmd_SaveUtf8 gives 1 and the id three after it gives 4. UpdateEncodingMenuChecks uses the
    // same shift.
    if (s) Document_Core::ChooseSaveEncoding(s, TextEncodingId(id - Cmd_SaveUtf8 + 1));
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  if (id == Cmd_SaveUtf8Bom || id == Cmd_SaveUtf16Bom) {
    // The last argument picks the mark to toggle: 1 for UTF-16, 0 for UTF-8.
    Document_Core::ToggleSaveByteOrderMark(s, id == Cmd_SaveUtf16Bom ? 1 : 0);
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  return -1;
}

int EditCommand(EditorSession* s, int id) {
  switch (id) {
    case Cmd_CommandPalette: ShowCommandPalette(); return 1;
    case Cmd_ClearLineRange:
      G_FindLineRangeFirst = 1;
      // The maximum keeps the range valid when the line count is 0: it then runs from 1 to 1.
      G_FindLineRangeLast = std::max<int64_t>(1, GetSessionLineCount(s));
      // Only the line-range scope falls back to the whole document; another chosen scope stays as
      // it is.
      if (G_FindScope == kFindInLineRange) G_FindScope = kFindInDocument;
      FindBar_SyncFromSession(s);
      return 1;
    default: return -1;
  }
}

int ZoomCommand(int id) {
  // The zoom steps from the size the commands asked for, which may exceed the one in use.
  const int size = int(G_FontSizeSetting);
  int next = size;
  // The steps stop at 72 and 6. A setting of 80 can still be decreased to 79 but not increased,
  // since each limit blocks only its own direction.
  if (id == Cmd_IncreaseFontSize && size < 72) next = size + 1;
  if (id == Cmd_DecreaseFontSize && size > 6) next = size - 1;
  if (id == Cmd_ResetFontSize) next = DefaultFontSize();
  // At a limit nothing changed, so nothing is applied or saved. Reset goes on even when the
  // setting is already 10, because the size in use may differ from the setting.
  if (next == size && id != Cmd_ResetFontSize) return 1;
  ReapplyEditorFont(next);
  SetConfigFontSize(next);
  SaveConfigState();
  return 1;
}

int ViewCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  switch (id) {
    case Cmd_ResetFontSize:
    case Cmd_IncreaseFontSize:
    case Cmd_DecreaseFontSize: return ZoomCommand(id);
    case Cmd_FilterAsYouType:
      // The new value is the opposite of the filter's present state, so the command works as a
      // switch.
      if (s) SetFilterAsYouType(s, IsLineFilterActive(s) ? 0 : 1);
      return 1;
    case Cmd_ToggleIndentGuides: ToggleIndentGuides(nullptr); return 1;
    case Cmd_FilterColumnOrFilterAsYouType:
      // The chosen command goes through HandleMenuCommand again, so it gets the same table
      // mapping, replay check and registered handler as if it had been called directly. Without a
      // session GridView is false and Filter As You Type is chosen.
      return HandleMenuCommand(s, GridView(s) ? Cmd_FilterColumn : Cmd_FilterAsYouType, replay, quitFlag);
    default: return -1;
  }
}

int DataCommand(EditorSession* s, int id) {
  switch (id) {
    case Cmd_JsonOpenAsGrid: {
      const std::u16string ext = LowerExtension16(s ? s->path : std::string());
      // Any one of these signs selects the NDJSON toggle. The mode itself counts too, so a grid
      // that is already on is switched off through the same slot even when neither extension nor
      // detected kind points there. For example, "a.jsonl" matches by extension alone.
      const bool ndjson = s && (TableModeOf(s).NdjsonGridMode || ext == u"jsonl" || ext == u"ndjson" ||
                                SessionLogLevelsOf(s).detectedLogKind == 2);
      if (ndjson) return OnSession(id, s, S().toggleNdjsonGridMode);
      return Run(id, S().toggleJsonGridMode, s);
    }
    case Cmd_SqlQuery:
      if (s) SetSqlBarVisible(!G_SqlBarVisible);
      return 1;
    case Cmd_CopyLastExportAsCli: ShowCopyStatus(CopyLastExportAsCli(s ? int(s->stamp.modified) : 0)); return 1;
    case Cmd_CopyColumnFilterAsCli: {
      if (!s) return 1;
      std::u16string text = TableModeOf(s).CsvFilterPattern;
      int64_t flags = TableModeOf(s).CsvFilterFlags;
      // Stays -1 when no column has a stored pattern, and the check below then refuses to build a
      // command even if there is a pattern text.
      int64_t column = -1;
      if (!TableModeOf(s).CsvFilterPatterns.empty()) {
        // The command carries one column, the first entry of the map. With an empty
        // CsvFilterPattern and a stored pattern "err" for column 3 without flags, this gives
        // column 3, text "err" and flags 0.
        column = TableModeOf(s).CsvFilterPatterns.begin()->first;
        if (text.empty()) {
          text = TableModeOf(s).CsvFilterPatterns.begin()->second;
          const auto it = TableModeOf(s).CsvFilterPatternFlags.find(column);
          flags = it == TableModeOf(s).CsvFilterPatternFlags.end() ? 0 : it->second;
        }
      }
      if (text.empty() || column < 0) {
        Status(u"CSV filter: no active column filter to copy as CLI command.");
        return 1;
      }
      // The command line compiles the pattern without options: they travel inside it.
      text = RegexInlineOptions(uint32_t(flags)) + text;
      // A document that was never saved has no path, so the copied command names data.csv as a
      // placeholder.
      const std::u16string file = s->path.empty() ? u"data.csv" : Utf8ToUtf16(s->path);
      const std::u16string delimiter = GetSessionDelimiter(s);
      ShowCopyStatus(
          CopyCliCommand(BuildFilterCliCommand(file, text, column, 0, delimiter), u"CSV Filter", int(s->stamp.modified)));
      return 1;
    }
    case Cmd_FormatJsonToNewTab: return Run(id, S().formatJsonSelection, s);
    default: return -1;
  }
}

int TabsMacrosToolsCommand(EditorSession* s, int id) {
  TabContext* tab = GetActiveTabContext();
  if (Between(id, Cmd_GoToTab1, Cmd_GoToTab9)) {
    // Tab positions count from zero: Cmd_GoToTab1 gives 0 and Cmd_GoToTab9 gives 8.
    SessionManager::ActivateTabIndex(tab, id - Cmd_GoToTab1);
    return 1;
  }
  switch (id) {
    case Cmd_NextFile:
    case Cmd_PreviousFile:
      Hook_CycleTab(tab, id == Cmd_NextFile ? 1 : -1);
      return 1;
    case Cmd_Close: SessionManager::CloseTab(tab); return 1;
    case Cmd_CloseAll: SessionManager::CloseAllTabs(tab); return 1;
    case Cmd_SaveMacro: {
      std::u16string path = Ui::SaveFileRequester(u"Save Macro", u"macro.tmacro", kMacroFilePatterns, 0);
      if (path.empty()) return 1;
      // The extension list follows the order of the filters in kMacroFilePatterns; change both
      // together.
      path = ApplySaveRequesterExtension(path, u"tmacro|*");
      std::u16string error;
      // The saver's own sentence is shown when it gives one, the general sentence otherwise.
      if (!SaveMacroToFile(Utf16ToUtf8(path), &error))
        Ui::MessageRequester(u"Macro", error.empty() ? u"Could not save macro file." : error,
                             Ui::Msg_Ok | Ui::Msg_IconError);
      return 1;
    }
    case Cmd_LoadMacro: {
      const std::u16string path = Ui::OpenFileRequester(u"Load Macro", u"", kMacroFilePatterns, 0);
      if (path.empty()) return 1;
      if (!LoadMacroFromFile(Utf16ToUtf8(path))) {
        Ui::MessageRequester(u"Macro", u"Could not load macro file.", Ui::Msg_Ok | Ui::Msg_IconError);
        return 1;
      }
      // Counted after the load, so the message gives the number of steps now held in memory.
      const int64_t steps = int64_t(MacroSteps.size());
      Status(u"Macro: loaded " + Utf8ToUtf16(std::to_string(steps)) + u" steps.");
      return 1;
    }
    case Cmd_CancelOperation:
      // One call does one thing: a running operation is cancelled first, and the find bar closes
      // only when nothing runs. With neither to act on, the command still answers 1.
      if (IsBackgroundOpRunning()) {
        CancelBackgroundOperation();
      } else if (G_FindBarVisible && S().findBarClose) {
        S().findBarClose();
      }
      return 1;
    case Cmd_PreviousDiffHunk:
    case Cmd_NextDiffHunk:
      Hook_NavigateDiffHunk(id == Cmd_PreviousDiffHunk ? -1 : 1);
      return 1;
    case Cmd_Preferences: ShowPreferencesWindow(); return 1;
    case Cmd_NextEncodingError:
    case Cmd_PreviousEncodingError:
      // Both directions share this call, so the id itself is passed on to tell them apart.
      if (s) ListEncodingErrors(s, id);
      return 1;
    case Cmd_BatchConvert: ShowBatchConvertDialog(s); return 1;
    case Cmd_BrowsePluginCatalog: OpenAddressOrSay(kPluginCatalogUrl); return 1;
    case Cmd_OpenRecipesFolder: OpenRecipesFolder(); return 1;
    case Cmd_DbBuilder:
      // Both the start-up entry and the slot are needed. Either one missing answers 0 with a
      // status text.
      if (!G_StartupApplications.RunDbBuilder || !S().openInDbBuilder) {
        Status(u"DB Builder is not available in this build.");
        return 0;
      }
      S().openInDbBuilder(std::string());
      return 1;
    case Cmd_FileManager: {
      if (!G_StartupApplications.RunFileManager) {
        Status(u"The file manager is not available in this build.");
        return 0;
      }
      std::string program = Platform_Folders::ExecutablePath();
      if (program.size() > 1024) program.resize(1024);
      // The file manager is this same program started as a separate process with --mode=fm. A
      // failed start is reported, but the command still answers 1.
      if (!Platform_Process::StartDetachedProcess(program, {"--mode=fm"}, Platform_Folders::ExecutableDir()))
        Status(u"File Manager: the program could not be started.");
      return 1;
    }
    case Cmd_HelpContents: OpenHelpTopic(u"", kMainWindow); return 1;
    case Cmd_About: ShowAboutBox(); return 1;
    case Cmd_CheckForUpdates: CheckForUpdates(); return 1;
    default: return -1;
  }
}

}  // namespace

int ReportCommandNotAvailable(int id) {
  std::u16string label = CommandLabelWithoutEllipsis(id);
  // A command without a label is named by its number, as in "Command 133: not available in this
  // build."
  if (label.empty()) label = u"Command " + Utf8ToUtf16(std::to_string(id));
  Status(label + u": not available in this build.");
  return 0;
}

// The list is one of permission: an id outside it is refused in a replay. Several entries are
// ranges, so a new command numbered inside one becomes replayable without a change here.
int IsCommandReplayable(int id) {
  return (Between(id, Cmd_Undo, Cmd_Find) || Between(id, Cmd_FindNext, Cmd_SplitHorizontal) || id == Cmd_NextFile ||
          id == Cmd_PreviousFile || id == Cmd_ExportFilteredRows || id == Cmd_FormatJsonToNewTab ||
          Between(id, Cmd_DiffWithFile, Cmd_NextDiffHunk) ||
          Between(id, Cmd_MarkdownEditorOnly, Cmd_LogFilterAllLevels) ||
          Between(id, Cmd_ToggleFreezeHeader, Cmd_CancelCellEdit) || id == Cmd_DocumentEnd || id == Cmd_JsonOpenAsGrid)
             ? 1
             : 0;
}

int ExecuteCommand(int id, int* quitFlag) {
  // A command that may not run is refused before recording, so it leaves no step in a macro.
  if (!IsCommandRunnable(id)) return 0;
  // Recording comes before the run, and with the id as given, before the table maps it to another
  // command.
  RecordMacroCommandStep(id);
  return HandleMenuCommand(CurrentSession(), id, 0, quitFlag);
}

int HandleMenuCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  // Must come before the first read of CommandTable below.
  RegisterCommands();
  // Keeps the table index in range; 0 is not a command.
  if (id < 1 || id >= kCommandTableSize) return 0;
  // An open cell edit is committed first, so the command works on the edited table. Commit and
  // Cancel are left out because they settle the edit themselves.
  if (s && TableModeOf(s).CsvEditModeActive && id != Cmd_CommitCellEdit && id != Cmd_CancelCellEdit) CommitCsvCellEdit(s);
  int action = id;
  const CommandEntry& e = CommandTable[size_t(id)];
  // An entry with a menuId acts as that other command, so several ids can share one action. From
  // here on the mapped id decides, also for the replay check.
  if (e.registered && e.menuId != 0) action = e.menuId;
  if (replay && !IsCommandReplayable(action)) return 0;
  // A feature's own command first: the cases below are the shell's and those not moved yet.
  if (const CommandHandler* handler = FindCommandHandler(action)) return handler->run(s, action);
  // Only a negative answer passes the command on. A 0 from a group means refused, and no later
  // group is asked.
  int r = FileCommand(s, action, replay, quitFlag);
  if (r < 0) r = EditCommand(s, action);
  if (r < 0) r = ViewCommand(s, action, replay, quitFlag);
  if (r < 0) r = DataCommand(s, action);
  if (r < 0) r = TabsMacrosToolsCommand(s, action);
  // A command of the table that nobody handles: its feature did not register in this build.
  if (r < 0 && action >= 1 && action < kCommandTableSize && CommandTable[size_t(action)].registered)
    return ReportCommandNotAvailable(action);
  return r < 0 ? 0 : r;
}

