// Command states and menu checks; see command_states.h.
#include "shell/commands/command_states.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/encodings/text_encodings.h"
#include "core/work/background_op.h"
#include "logs/levels/level_filter.h"
#include "search/diff/diff_hunks.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/startup/session_registry.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "search/editor/find/find_options.h"
#include "scripting/macros/macro_state.h"
#include "cli/copy/cli_copy_command.h"
#include "logs/levels/session_log_levels.h"
#include "shell/palette/command_palette.h"
#include "logs/state/live_tail_state.h"
#include "view/preview/session_preview.h"
#include "view/state/pane_state.h"

using Document_Core::G_DocumentHooks;

namespace {

// Works out which commands may run now and shows the result in the command table, the menus, the
// toolbar and the find bar. UpdateCommandStates takes one snapshot of the shared conditions,
// RefreshCommandStates applies IsCommandEnabled to the registered commands and stores the flags,
// and the toolbar is set afterwards from those flags. The check marks for encodings and view modes
// have update functions of their own. Hooks and slots that are asked through Ask count as 0 while
// empty. RegisterCommandStateHooks makes the update functions reachable through the document and
// session hooks.
template <class F, class... A>
int Ask(const F& slot, A&&... args) {
  return slot ? int(slot(std::forward<A>(args)...)) : 0;
}

bool In(int id, std::initializer_list<int> ids) {
  for (int x : ids)
    if (x == id) return true;
  return false;
}
bool Between(int id, int first, int last) { return id >= first && id <= last; }

// The active tab's own kind takes precedence; the global one counts only when there is no active
// tab.
int RunningKind() {
  return G_ActiveTab ? G_ActiveTab->runningKind.load() : G_RunningBackgroundKind.load();
}

bool LineFilterActive(EditorSession* s) { return IsLineFilterActive(s) != 0; }
bool SideBySideDiff() { return Ask(G_DocumentHooks.isSideBySideDiffActive) != 0; }
bool GridView(EditorSession* s) { return s && TableModeOf(s).CsvTableMode && Ask(G_DocumentHooks.isCsvGridView, s); }
bool HasPath(EditorSession* s) { return s && !s->path.empty(); }

// Removes spaces and tabs at both ends, nothing else: "  a.md\t" becomes "a.md". A text of blanks
// only becomes empty, since both positions meet.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}
// Decided by the path alone, not by the content, so a document without a path is not treated as
// Markdown.
bool MarkdownPath(EditorSession* s) {
  if (!s) return false;
  const std::string p = Trimmed(s->path);
  return !p.empty() && IsMarkdownFile(p);
}

// Needs a session: the sort rule calls it only after GridView has ruled out null.
bool SelectedColumnHidden(EditorSession* s) {
  return TableModeOf(s).CsvHiddenColumns.count(CsvCursorDataColumn(s)) != 0;
}

// The grid commands: column extract, hide and filter, freeze, cell edits, the SQL bar and the visible-row tools.
bool GridCommandEnabled(EditorSession* s, int id) {
  // Also turns away a null session, which the lines below rely on.
  if (!GridView(s)) return false;
  if (TableModeOf(s).JsonGridMode && (In(id, {Cmd_FilterColumn, Cmd_EditCell, Cmd_CommitCellEdit, Cmd_SqlQuery}) ||
                                Between(id, Cmd_DeleteVisibleRows, Cmd_FillColumnWithValue)))
    return false;
  // These commands change cells or rows. Extracting or hiding a column and freezing the header are
  // not among them, so they stay available in a read-only session.
  const bool editsCells = In(id, {Cmd_EditCell, Cmd_CommitCellEdit, Cmd_DeleteVisibleRows, Cmd_DeleteHiddenRows,
                                  Cmd_ReplaceInVisibleRows, Cmd_NumberVisibleRows, Cmd_FillColumnWithValue});
  if (IsSessionReadOnly(s) && (id == Cmd_FilterColumn || editsCells)) return false;
  // While a line filter, live tail or a side-by-side diff is on, only the changing commands are
  // refused; Filter Column is still allowed here, although a read-only session refuses it above.
  if ((LineFilterActive(s) || LiveTailOf(s).LiveTailEnabledState || SideBySideDiff()) && editsCells) return false;
  return true;
}

// The GUI context is tested first, so no window is looked up without one.
bool MainWindowUp() { return Ui::HasGuiContext() && Ui::IsWindow(kMainWindow); }
// A toolbar of height 0 counts as absent.
bool ToolbarUp() { return MainWindowUp() && Ui::ToolbarHeight(kMainWindow) > 0; }

void CheckItem(int id, bool on) { Ui::SetMenuItemChecked(kMainWindow, id, on); }

}  // namespace

CommandStateInputs ComputeCommandStateInputs(EditorSession* s) {
  CommandStateInputs in;
  in.busy = IsBackgroundOpRunning();
  // Narrower than busy: a running line filter makes the editor busy but does not block it. The
  // find row then stays usable while the replace controls, which follow busy, are off.
  in.blocked = in.busy && RunningKind() != kOpLineFilter;
  // Any one of four conditions makes the view read-only, so the document may be editable in itself
  // and still refuse edits while a filter, live tail or diff is on.
  in.readOnlyView = (IsSessionReadOnly(s) || LineFilterActive(s) || (s && LiveTailOf(s).LiveTailEnabledState) ||
                     SideBySideDiff())
                        ? 1
                        : 0;
  // The edit guard's own answer: a mapped large file with same-length edits saves them in place.
  in.canSave = s && s->stamp.modified && CommandUnavailableReason(u"Save", s, 1).empty();
  // The read-only view is already included here: undo steps may exist and the answer is still no.
  in.canUndo = s && !s->text.undoList.empty() && !in.readOnlyView;
  in.canRedo = s && !s->text.redoList.empty() && !in.readOnlyView;
  in.severalTabs = GetSessionCount() > 1;
  in.hasResult = Ask(G_CommandServices.searchResultSelected);
  in.hasHunks = DiffHunkCount() > 0;
  return in;
}

int IsCommandEnabled(EditorSession* s, int id, const CommandStateInputs& in) {
  // Comes before the busy test because this command has to be available during an operation. Its
  // other two reasons are an open palette and an open find bar.
  if (id == Cmd_CancelOperation)
    return in.busy || G_PaletteVisible || G_FindBarVisible;
  const bool always = In(id, {Cmd_Exit, Cmd_HelpContents, Cmd_About, Cmd_CheckForUpdates}) ||
                      Between(id, Cmd_RunScript, Cmd_LastScript);
  // The wrap modes 38..41 and Reset Font Size 118 have no rule of their own: always enabled.
  const bool known = (Between(id, Cmd_New, Cmd_ExportFilteredRows) && !Between(id, Cmd_NoWrap, Cmd_WrapByPage)) ||
                     Between(id, Cmd_StartMacroRecording, Cmd_Preferences) ||
                     Between(id, Cmd_MarkdownEditorOnly, Cmd_CancelCellEdit) ||
                     Between(id, Cmd_DocumentEnd, Cmd_JsonOpenAsGrid) || id == Cmd_CopyLastExportAsCli ||
                     id == Cmd_CopyColumnFilterAsCli || Between(id, Cmd_DeleteVisibleRows, Cmd_FileManager);
  // Ids without a rule answer 1 before the busy test, so they stay enabled while an operation
  // runs.
  if (always || !known) return 1;
  // From here on nothing runs, so the rules below need not ask again.
  if (in.busy) return 0;

  if (id == Cmd_AddToFavorites) return HasPath(s) && !IsFavoriteFile(s->path);
  // A table that has no path yet can be saved even when nothing was modified.
  if (id == Cmd_Save) return in.canSave || (s && TableModeOf(s).CsvTableMode && s->path.empty());
  // A read-only view normally refuses Save As, with an exception for tables: one with hidden
  // columns or without a path may still be written out.
  if (id == Cmd_SaveAs)
    return !in.readOnlyView || (s && TableModeOf(s).CsvTableMode && (!TableModeOf(s).CsvHiddenColumns.empty() || s->path.empty()));
  // Reopening reads the file again, so there must be a path.
  if (Between(id, Cmd_ReopenAutoDetect, Cmd_ReopenAnsi)) return HasPath(s);
  if (id == Cmd_Undo) return !in.readOnlyView && in.canUndo;
  if (id == Cmd_Redo) return !in.readOnlyView && in.canRedo;
  if (In(id, {Cmd_Cut, Cmd_Paste, Cmd_Delete, Cmd_Replace, Cmd_ReplaceAll}) ||
      Between(id, Cmd_Uppercase, Cmd_RemoveDuplicateLines))
    return !in.readOnlyView;
  if (id == Cmd_ApplySelectedResult) return in.hasResult;
  if (In(id, {Cmd_JsonOpenAsGrid, Cmd_JoinFiles, Cmd_CompareCsvFiles})) return s != nullptr;
  if (id == Cmd_WrapLongLines) return s && s->language.CurrentHostGrammarID == 6 && PreviewOf(s).previewEnabled;
  if (id == Cmd_ClearCsvDiffHighlighting) return s && TableModeOf(s).csvCompareResult != nullptr;
  if (In(id, {Cmd_ExtractSelectedColumn, Cmd_HideSelectedColumn, Cmd_FilterColumn, Cmd_ToggleFreezeHeader, Cmd_EditCell,
              Cmd_CommitCellEdit, Cmd_CancelCellEdit, Cmd_SqlQuery}) ||
      Between(id, Cmd_DeleteVisibleRows, Cmd_FillColumnWithValue))
    return GridCommandEnabled(s, id);
  if (id == Cmd_UnhideAllColumns) return GridView(s) && !TableModeOf(s).CsvHiddenColumns.empty();
  // Either sign is enough: a stored column pattern, or a filter that is applied.
  if (id == Cmd_ClearColumnFilter || id == Cmd_CopyColumnFilterAsCli)
    return GridView(s) && (!TableModeOf(s).CsvFilterPatterns.empty() || IsCsvColumnFilterApplied(s));
  // The grid test comes first and guards the session for the rest. Sorting is refused for JSON,
  // NDJSON and Parquet grids, under an applied column filter and when the cursor's column is
  // hidden.
  if (Between(id, Cmd_SortAscending, Cmd_SortSelectedColumnDescending))
    return GridView(s) && !TableModeOf(s).JsonGridMode && !TableModeOf(s).NdjsonGridMode && !TableModeOf(s).ParquetGridMode &&
           !IsCsvColumnFilterApplied(s) &&
           !SelectedColumnHidden(s);
  if (id == Cmd_ExportFilteredRows) return s && TableModeOf(s).CsvTableMode && CsvHasExportableView(s);
  if (id == Cmd_CopyLastExportAsCli) return G_LastExportInfo.valid;
  if (id == Cmd_SplitOff) return IsSplitViewActive(s);
  if (id == Cmd_SplitVertical || id == Cmd_SplitHorizontal) return !SideBySideDiff();
  if (Between(id, Cmd_MarkdownEditorOnly, Cmd_MarkdownPreviewOnly)) return MarkdownPath(s);
  if (id == Cmd_NextFile || id == Cmd_PreviousFile || Between(id, Cmd_GoToTab1, Cmd_GoToTab9)) return in.severalTabs;
  if (id == Cmd_StartMacroRecording) return !MacroIsRecording;
  if (id == Cmd_StopMacroRecording) return MacroIsRecording;
  // Playing needs recorded steps and no recording in progress; saving or editing the steps below
  // needs only the steps.
  if (id == Cmd_PlayLastMacro)
    return !MacroIsRecording && !MacroSteps.empty();
  if (id == Cmd_SaveMacro || id == Cmd_EditMacroSteps) return !MacroSteps.empty();
  if (id == Cmd_PreviousDiffHunk || id == Cmd_NextDiffHunk) return in.hasHunks;
  if (Between(id, Cmd_LogFilterOff, Cmd_PreviousWarning)) {
    // Without a session the kind is 0. Only kinds 2, 3, 5 and 6 enable the log commands, so a kind
    // of 4, for example, leaves them off.
    const int64_t kind = s ? SessionLogLevelsOf(s).detectedLogKind : 0;
    return s && (kind == 2 || kind == 3 || kind == 5 || kind == 6);
  }
  if (id == Cmd_NextVisibleLine || id == Cmd_PreviousVisibleLine)
    return s && LevelFilterShowsLines(s);
  if (id == Cmd_NextEncodingError || id == Cmd_PreviousEncodingError) return s && s->encodingErrors.count > 0;
  // The rest (New, Open, Print, the encodings, Copy, Select All, find, the line range, the view
  // toggles, zoom, 133, Close, the macro dialogs, JSON formatting, diffs, Preferences, the tools,
  // 89 and 119) need only that nothing runs.
  return 1;
}

void RefreshCommandStates(EditorSession* s, const CommandStateInputs& in) {
  RegisterCommands();
  const bool menu = MainWindowUp();
  // The menu changes are collected and sent in one call after the loop.
  std::vector<std::pair<int, bool>> items;
  for (int id = 1; id < kCommandTableSize; ++id) {
    CommandEntry& e = CommandTable[size_t(id)];
    // An entry that is not registered keeps the flag it had.
    if (!e.registered) continue;
    e.enabled = IsCommandEnabled(s, id, in);
    // Limits only the menu update; a registered id outside these ranges still gets its flag in the
    // table.
    if (menu && (Between(id, Cmd_New, Cmd_MarkdownPreviewOnly) ||
                 Between(id, Cmd_LogFilterOff, Cmd_ToggleFreezeHeader) || id == Cmd_AddToFavorites))
      items.emplace_back(id, e.enabled != 0);
  }
  if (menu) Ui::EnableMenuItems(kMainWindow, items);
  // Runs after the loop because it reads the flags just stored and combines them with the
  // document's Markdown state.
  UpdateMarkdownModeCommands(s);
}

void UpdateCommandStates(EditorSession* s) {
  // Without a session nothing is recomputed, so the previous states stay in place.
  if (!s) return;
  const CommandStateInputs in = ComputeCommandStateInputs(s);
  RefreshCommandStates(s, in);
  // Must follow RefreshCommandStates, since the buttons show the flags it stored.
  if (ToolbarUp())
    for (int id : {Cmd_New, Cmd_Open, Cmd_Save, Cmd_Find, Cmd_CommandPalette, Cmd_CancelOperation,
                   Cmd_MarkdownEditorOnly, Cmd_MarkdownSplit, Cmd_MarkdownPreviewOnly})
      Ui::EnableToolbarButton(kMainWindow, id, IsCommandRunnable(id) != 0);
  // Regex is off when the find row is blocked or when no regex support is available.
  const int regexOff = in.blocked || !G_RegexAvailable;
  if (G_CommandServices.setFindBarControlsEnabled)
    G_CommandServices.setFindBarControlsEnabled(in.blocked, regexOff, in.busy || in.readOnlyView);
  // These controls are disabled during any background operation, a line filter included. Each is
  // tested first because it may not exist.
  if (Ui::HasGuiContext())
    for (int gadget : {int(Gadget_SearchResultsList), int(Gadget_PaletteInput), int(Gadget_PaletteList)})
      if (Ui::IsGadget(gadget)) Ui::DisableGadget(gadget, in.busy != 0);
}

void UpdateEncodingMenuChecks(EditorSession* s) {
  // The ids are corrected before the window test, so the stored values are put right even without
  // a main window. The second argument is 1 for the open and reopen encodings, whose menus start
  // with auto-detect at 0, and 0 for the save encoding, whose menu starts at 1.
  Document_Core::G_OpenEncoding = NormalizeEncodingId(Document_Core::G_OpenEncoding, 1);
  if (s) {
    s->encoding.requestedEncoding = NormalizeEncodingId(s->encoding.requestedEncoding, 1);
    s->encoding.saveEncoding = NormalizeEncodingId(s->encoding.saveEncoding, 0);
  }
  if (!MainWindowUp()) return;
  // Command ids and encoding ids run in step, so i serves as both. With no session, none of the
  // Reopen entries is checked.
  for (int i = 0; i <= 4; ++i) {
    CheckItem(Cmd_ReopenAutoDetect + i, s && s->encoding.requestedEncoding == i);
    CheckItem(Cmd_OpenAutoDetect + i, Document_Core::G_OpenEncoding == i);
  }
  // Encoding 1 belongs to the first save command, hence the minus one. Without a session the menu
  // shows encoding 1 as the default.
  for (int i = 1; i <= 4; ++i) CheckItem(Cmd_SaveUtf8 + i - 1, s ? s->encoding.saveEncoding == i : i == 1);
  CheckItem(Cmd_SaveUtf8Bom, s && s->encoding.writeUtf8Bom);
  // Without a session the UTF-16 mark shows as on, while the UTF-8 mark above shows as off.
  CheckItem(Cmd_SaveUtf16Bom, s ? s->encoding.writeUtf16Bom != 0 : true);
}

void UpdateModeMenuChecks(EditorSession* s) {
  if (MainWindowUp()) {
    for (int mode = 0; mode <= 3; ++mode) CheckItem(Cmd_NoWrap + mode, G_WordWrapMode == mode);
    CheckItem(Cmd_WrapLongLines, G_MarkdownPreviewWrap != 0);
    CheckItem(Cmd_FilterAsYouType, LineFilterActive(s));
    CheckItem(Cmd_CsvTableMode, s && TableModeOf(s).CsvTableMode);
    CheckItem(Cmd_LiveTail, s && LiveTailOf(s).LiveTailEnabledState);
    CheckItem(Cmd_ToggleIndentGuides, G_ShowIndentGuides != 0);
    // Menu ids 56 to 58 show split modes 0 to 2. The number is written out here, so renumbering
    // those commands means changing this line too.
    for (int mode = 0; mode <= 2; ++mode) CheckItem(56 + mode, s && PaneStateOf(s).splitMode == mode);
  }
  // Stands outside the window test because it makes its own tests for menu and toolbar.
  UpdateMarkdownModeCommands(s);
}

void UpdateMarkdownModeCommands(EditorSession* s) {
  const bool markdown = MarkdownPath(s);
  int mode = s ? int(PreviewOf(s).previewMode) : -1;
  // A missing session gives -1, and that or a stored mode outside 0 to 2 is shown as mode 0. A
  // stored 5, for example, marks the first of the three commands.
  if (mode < 0 || mode > 2) mode = 0;
  const bool menu = MainWindowUp(), toolbar = ToolbarUp();
  for (int i = 0; i <= 2; ++i) {
    const int id = Cmd_MarkdownEditorOnly + i;
    // Needs current flags in the command table, as well as a Markdown path.
    const bool enabled = markdown && IsCommandRunnable(id);
    // Does not depend on enabled: during an operation the command goes grey but keeps its check
    // mark.
    const bool pressed = markdown && mode == i;
    if (toolbar) {
      Ui::EnableToolbarButton(kMainWindow, id, enabled);
      Ui::SetToolbarButtonChecked(kMainWindow, id, pressed);
    }
    if (menu) {
      Ui::EnableMenuItem(kMainWindow, id, enabled);
      CheckItem(id, pressed);
    }
  }
}

// Until this has run, code that goes through these hooks does not reach the functions above.
void RegisterCommandStateHooks() {
  G_DocumentHooks.updateCommandStates = UpdateCommandStates;
  G_DocumentHooks.updateEncodingMenuChecks = UpdateEncodingMenuChecks;
  G_DocumentHooks.updateModeMenuChecks = UpdateModeMenuChecks;
  // The session hook takes no argument, so the current session is looked up at each call and not
  // once at registration. With no session the call does nothing.
  G_SessionHooks.updateCommandStates = [] { UpdateCommandStates(CurrentSession()); };
}
