// The command dispatcher; see command_dispatcher.h.
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/main_loop.h"

#include <algorithm>

#include "cli/cli_startup_mode.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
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
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/help/help_docs.h"
#include "shell/window/panel_visibility.h"
#include "shell/help/product_links.h"
#include "shell/startup/session_registry.h"

using Document_Core::G_DocumentHooks;

namespace {

CommandServiceSlots& S() { return G_CommandServices; }

void Status(const std::u16string& text) { Document_Core::ShowStatusText(text); }

bool Between(int id, int first, int last) { return id >= first && id <= last; }

bool GridView(EditorSession* s) {
  return s && s->table.CsvTableMode && G_DocumentHooks.isCsvGridView && G_DocumentHooks.isCsvGridView(s);
}

std::u16string LowerExtension16(const std::string& path) { return Utf8ToUtf16(Document_Core::LowerExtension(path)); }

int DefaultFontSize() { return 10; }

// Runs a session action when its service is there: 1 done (or nothing to do without a session),
// 0 with the not-available sentence when the service is missing.
template <class F, class... A>
int OnSession(int id, EditorSession* s, const F& slot, A&&... args) {
  if (!slot) return ReportCommandNotAvailable(id);
  if (s) slot(s, std::forward<A>(args)...);
  return 1;
}
template <class F, class... A>
int Run(int id, const F& slot, A&&... args) {
  if (!slot) return ReportCommandNotAvailable(id);
  slot(std::forward<A>(args)...);
  return 1;
}

// The refresh after hiding or unhiding grid columns.
void RefreshGridView(EditorSession* s) {
  if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(nullptr);
  if (G_SessionHooks.refreshStatusLine) G_SessionHooks.refreshStatusLine();
  if (S().updateVerticalScrollBars) S().updateVerticalScrollBars();
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  UpdateCommandStates(s);
}

int FileCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  TabContext* tab = GetActiveTabContext();
  switch (id) {
    case 1: {
      EditorSession* made = SessionManager::NewSession(tab);
      if (!made) {
        Ui::MessageRequester(u"Error", u"Could not create a new editor session.", Ui::Msg_Ok | Ui::Msg_IconError);
        return 1;
      }
      SetActiveSession(made, tab);
      ResetSessionToNewDocument(made);
      return 1;
    }
    case 2: {
      const std::u16string path = Ui::OpenFileRequester(u"Open...", s ? Utf8ToUtf16(s->path) : u"", kOpenFilePatterns, 0);
      if (path.empty()) return 1;
      const std::string p = Utf16ToUtf8(path);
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
    case 134:
      if (!s || s->path.empty() || IsFavoriteFile(s->path)) return 1;
      if (!S().addFavoriteFile) return ReportCommandNotAvailable(id);
      S().addFavoriteFile(s->path);
      if (S().layoutMainWindow) S().layoutMainWindow(s);
      UpdateCommandStates(s);
      return 1;
    case 3: Document_Core::SaveCurrentDocument(s); return 1;
    case 4: Document_Core::SaveSessionAs(s); return 1;
    case 5: return OnSession(id, s, S().printDocument);
    case 22:
      if (replay) return 0;
      if (!CloseDbbWindowsBeforeExit()) return 1;
      if (SessionManager::PromptSaveAll(tab) && quitFlag) *quitFlag = 1;
      return 1;
    default: break;
  }
  if (Between(id, 6, 10)) {
    if (s) Document_Core::ReopenFileWithEncoding(s, TextEncodingId(id - 6));
    return 1;
  }
  if (Between(id, 11, 15)) {
    Document_Core::G_OpenEncoding = TextEncodingId(id - 11);
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  if (Between(id, 16, 19)) {
    if (s) Document_Core::ChooseSaveEncoding(s, TextEncodingId(id - 15));
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  if (id == 20 || id == 21) {
    Document_Core::ToggleSaveByteOrderMark(s, id == 21 ? 1 : 0);
    UpdateEncodingMenuChecks(s);
    return 1;
  }
  return -1;
}

int EditCommand(EditorSession* s, int id) {
  switch (id) {
    case 23: return OnSession(id, s, S().undo);
    case 24: return OnSession(id, s, S().redo);
    case 25: return OnSession(id, s, S().cut);
    case 26: return OnSession(id, s, S().copy);
    case 27: return OnSession(id, s, S().paste);
    case 570: return OnSession(id, s, S().deleteForward);
    case 28: return OnSession(id, s, S().selectAll);
    case 29:
    case 33:
      if (!S().findBarOpen) return ReportCommandNotAvailable(id);
      if (S().clearFindHighlightSuppression) S().clearFindHighlightSuppression();
      S().findBarOpen(id == 33 ? 1 : 0);
      return 1;
    case 30: return Run(id, S().showCommandPalette);
    case 31: return Run(id, S().executeFindNext, s);
    case 32: return Run(id, S().executeFindPrevious, s);
    case 34: return Run(id, S().replaceAllInDocument, s);
    case 35: return OnSession(id, s, S().applyReplaceToSelectedResult);
    case 36: return Run(id, S().promptFindLineRange);
    case 37:
      if (!S().setFindLineRange) return ReportCommandNotAvailable(id);
      S().setFindLineRange(1, std::max<int64_t>(1, GetSessionLineCount(s)));
      if (S().findScope && S().setFindScope && S().findScope() == 4) S().setFindScope(1);
      FindBar_SyncFromSession(s);
      return 1;
    case 580: return OnSession(id, s, S().gotoLineDialog);
    case 581:
    case 582:
    case 583: return OnSession(id, s, S().changeCase, id - 580);
    case 584:
      if (!S().trimTrailingWhitespace) return ReportCommandNotAvailable(id);
      if (s) S().trimTrailingWhitespace(s, S().hasAnySelection ? S().hasAnySelection(s) : 0);
      return 1;
    case 585: return OnSession(id, s, S().removeDuplicateLines);
    case 586: return OnSession(id, s, S().toggleBookmarkAtCaret);
    case 587: return OnSession(id, s, S().gotoNextBookmark);
    case 588: return OnSession(id, s, S().gotoPreviousBookmark);
    case 589: return OnSession(id, s, S().clearAllBookmarks);
    case 89: return Run(id, S().moveCaretDocumentStart, nullptr);
    case 119: return Run(id, S().moveCaretDocumentEnd, nullptr);
    default: return -1;
  }
}

int ZoomCommand(int id) {
  if (!S().reapplyEditorFont) return ReportCommandNotAvailable(id);
  const int size = S().editorFontSize ? S().editorFontSize() : DefaultFontSize();
  int next = size;
  if (id == 120 && size < 72) next = size + 1;
  if (id == 121 && size > 6) next = size - 1;
  if (id == 118) next = DefaultFontSize();
  if (next == size && id != 118) return 1;
  S().reapplyEditorFont(next);
  if (S().setConfigFontSize) S().setConfigFontSize(next);
  if (S().saveConfigState) S().saveConfigState();
  return 1;
}

int MarkdownViewCommand(EditorSession* s, int id) {
  if (!s || !IsMarkdownFile(s->path)) return 1;
  if (!S().previewRequest || !S().previewTerminate || !S().previewWrite) return ReportCommandNotAvailable(id);
  const int64_t previous = s->language.previewMode;
  const int mode = id - 86;
  if (mode == 0) S().previewTerminate(s);
  s->language.previewMode = mode;
  if (S().setDefaultMarkdownMode) S().setDefaultMarkdownMode(mode);
  if (mode != 0 && previous == 0) {
    S().previewRequest(s, 1);
    for (int i = 0; i < 3; ++i) S().previewWrite(s);
  }
  if (S().layoutMainWindow) S().layoutMainWindow(s);
  UpdateModeMenuChecks(s);
  return 1;
}

int ViewCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  if (Between(id, 38, 41)) return Run(id, S().setWordWrapMode, s, id - 38);
  switch (id) {
    case 122: return Run(id, S().setWordWrapMode, s, G_WordWrapMode == 0 ? 2 : 0);
    case 42:
      if (!s || s->language.CurrentHostGrammarID != 6 || !s->language.previewEnabled) return 1;
      if (!S().markdownPreviewWrap || !S().setMarkdownPreviewWrap || !S().previewRequest)
        return ReportCommandNotAvailable(id);
      S().setMarkdownPreviewWrap(S().markdownPreviewWrap() ? 0 : 1);
      UpdateModeMenuChecks(s);
      S().previewRequest(s, 0);
      return 1;
    case 118:
    case 120:
    case 121: return ZoomCommand(id);
    case 43:
      if (!S().setFilterAsYouType) return ReportCommandNotAvailable(id);
      if (s)
        S().setFilterAsYouType(s, G_DocumentHooks.isLineFilterActive && G_DocumentHooks.isLineFilterActive(s) ? 0 : 1);
      return 1;
    case 44: return OnSession(id, s, S().toggleCsvTableMode);
    case 45: return Run(id, S().toggleLiveTail, nullptr);
    case 46: return Run(id, S().toggleIndentGuides);
    case 56:
    case 57:
    case 58: return OnSession(id, s, S().toggleSplitView, id - 56);
    case 86:
    case 87:
    case 88: return MarkdownViewCommand(s, id);
    case 133: return HandleMenuCommand(s, GridView(s) ? 50 : 43, replay, quitFlag);
    default: return -1;
  }
}

int DataCommand(EditorSession* s, int id) {
  switch (id) {
    case 139: {
      const std::u16string ext = LowerExtension16(s ? s->path : std::string());
      const bool ndjson = s && (s->table.NdjsonGridMode || ext == u"jsonl" || ext == u"ndjson" ||
                                s->logLevels.detectedLogKind == 2);
      if (ndjson) return OnSession(id, s, S().toggleNdjsonGridMode);
      return Run(id, S().toggleJsonGridMode, s);
    }
    case 47:
      if (!S().extractCsvColumnToTab) return ReportCommandNotAvailable(id);
      if (s && !S().extractCsvColumnToTab(s, -1)) Status(u"CSV extract: unavailable for the selected column.");
      return 1;
    case 48: {
      if (!GridView(s)) return 1;
      if (!S().hideCsvColumn || !S().csvDisplayToDataColumn || !S().selectedCsvColumn || !S().rebuildCsvVisibleColumns)
        return ReportCommandNotAvailable(id);
      const int column = S().csvDisplayToDataColumn(s, S().selectedCsvColumn(s));
      const bool wasHidden = s->table.CsvHiddenColumns.count(column) != 0;
      S().hideCsvColumn(s, column, 1);  // may refuse, with its own message
      S().rebuildCsvVisibleColumns(s);
      RefreshGridView(s);
      if (!wasHidden && s->table.CsvHiddenColumns.count(column))
        Status(u"CSV: column " + Utf8ToUtf16(std::to_string(column + 1)) + u" hidden.");
      return 1;
    }
    case 49:
      if (!GridView(s)) return 1;
      if (!S().clearHiddenCsvColumns || !S().rebuildCsvVisibleColumns) return ReportCommandNotAvailable(id);
      S().clearHiddenCsvColumns(s);
      S().rebuildCsvVisibleColumns(s);
      RefreshGridView(s);
      Status(u"CSV: all hidden columns restored.");
      return 1;
    case 50: return OnSession(id, s, S().showCsvFilterDialog);
    case 51:
      if (!S().resetCsvColumnFilter) return ReportCommandNotAvailable(id);
      if (!s) return 1;
      S().resetCsvColumnFilter(s, 1);
      if (S().resetDisplayRowCaches) S().resetDisplayRowCaches(s);
      if (S().invalidateViewportCache) S().invalidateViewportCache(s);
      if (G_SessionHooks.clampCaret) G_SessionHooks.clampCaret(nullptr);
      if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(nullptr);
      if (G_SessionHooks.refreshStatusLine) G_SessionHooks.refreshStatusLine();
      if (S().updateVerticalScrollBars) S().updateVerticalScrollBars();
      if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
      UpdateCommandStates(s);  // the sort commands wait for no filter
      Status(u"CSV filter: cleared.");
      return 1;
    case 63: return OnSession(id, s, S().startCsvExportFiltered, 0);
    case 567: return OnSession(id, s, S().startCsvExportFiltered, 1);
    case 550: return OnSession(id, s, S().deleteVisibleCsvRows);
    case 551: return OnSession(id, s, S().deleteHiddenCsvRows);
    case 552: return OnSession(id, s, S().replaceInVisibleCsvRows);
    case 553: return OnSession(id, s, S().copyVisibleCsvRows);
    case 554: return OnSession(id, s, S().numberVisibleCsvRows);
    case 555: return OnSession(id, s, S().fillCsvColumnWithValue);
    case 101:
      if (!S().toggleFreezeHeader) return ReportCommandNotAvailable(id);
      if (!s) return 1;
      S().toggleFreezeHeader(s);
      UpdateModeMenuChecks(s);
      MarkSessionChanged(s, 1);
      return 1;
    case 102:
      if (!S().startCsvCellEdit) return ReportCommandNotAvailable(id);
      if (GridView(s) && !s->table.CsvEditModeActive)
        S().startCsvCellEdit(s, s->table.CsvCursorRow, int(s->table.CsvCursorColumn));
      return 1;
    case 103:
    case 104: {
      const auto& slot = id == 103 ? S().commitCsvCellEdit : S().cancelCsvCellEdit;
      if (!slot) return ReportCommandNotAvailable(id);
      if (s && s->table.CsvEditModeActive) slot(s);
      return 1;
    }
    case 52:
    case 53:
    case 54:
    case 55: {
      if (!S().beginAsyncCsvSort || !S().csvDisplayToDataColumn || !S().selectedCsvColumn)
        return ReportCommandNotAvailable(id);
      if (GridView(s))
        S().beginAsyncCsvSort(s, S().csvDisplayToDataColumn(s, S().selectedCsvColumn(s)), id == 52 || id == 54 ? 1 : 0);
      return 1;
    }
    case 135:
      if (s) SetSqlBarVisible(!G_SqlBarVisible);
      return 1;
    case 136: return Run(id, S().csvJoinWizard, s);
    case 137: return Run(id, S().compareCsvFilesWizard, s);
    case 138:
      if (!s || !s->table.csvCompareResult) return 1;
      if (G_SessionHooks.freeCsvCompare) G_SessionHooks.freeCsvCompare(s->table.csvCompareResult);
      s->table.csvCompareResult = nullptr;
      if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
      Status(u"CSV diff highlighting cleared.");
      return 1;
    case 205: return Run(id, S().copyLastExportAsCli, s ? int(s->stamp.modified) : 0);
    case 206: {
      if (!s) return 1;
      if (!S().buildFilterCliCommand || !S().copyCliCommand) return ReportCommandNotAvailable(id);
      std::u16string text = s->table.CsvFilterPattern;
      int64_t flags = s->table.CsvFilterFlags;
      int64_t column = -1;
      if (!s->table.CsvFilterPatterns.empty()) {
        column = s->table.CsvFilterPatterns.begin()->first;
        if (text.empty()) {
          text = s->table.CsvFilterPatterns.begin()->second;
          const auto it = s->table.CsvFilterPatternFlags.find(column);
          flags = it == s->table.CsvFilterPatternFlags.end() ? 0 : it->second;
        }
      }
      if (text.empty() || column < 0) {
        Status(u"CSV filter: no active column filter to copy as CLI command.");
        return 1;
      }
      // The command line compiles the pattern without options: they travel inside it.
      text = RegexInlineOptions(uint32_t(flags)) + text;
      const std::u16string file = s->path.empty() ? u"data.csv" : Utf8ToUtf16(s->path);
      const std::u16string delimiter = S().sessionDelimiter ? S().sessionDelimiter(s) : s->table.CsvDelimiter;
      S().copyCliCommand(S().buildFilterCliCommand(file, text, column, 0, delimiter), u"CSV Filter",
                         int(s->stamp.modified));
      return 1;
    }
    case 76: return Run(id, S().formatJsonSelection, s);
    default: return -1;
  }
}

int TabsMacrosToolsCommand(EditorSession* s, int id) {
  TabContext* tab = GetActiveTabContext();
  if (Between(id, 124, 132)) {
    if (!G_SessionManagerHooks.activateSession) return ReportCommandNotAvailable(id);
    SessionManager::ActivateTabIndex(tab, id - 124);
    return 1;
  }
  if (Between(id, kFirstScriptCommand, kLastScriptCommand)) return Run(id, S().runScriptMenuItem, id);
  if (Between(id, 90, 94)) return OnSession(id, s, S().applyLogLevelFilter, id);
  if (Between(id, 95, 100)) return OnSession(id, s, S().navigateLogLevel, id);
  switch (id) {
    case 59:
    case 60:
      if (!G_SessionManagerHooks.cycleTab) return ReportCommandNotAvailable(id);
      Hook_CycleTab(tab, id == 59 ? 1 : -1);
      return 1;
    case 61: SessionManager::CloseTab(tab); return 1;
    case 62: SessionManager::CloseAllTabs(tab); return 1;
    case 68: return Run(id, S().startMacroRecording);
    case 69: return Run(id, S().stopMacroRecording);
    case 123:
      if (!S().isMacroRecording || !S().startMacroRecording || !S().stopMacroRecording)
        return ReportCommandNotAvailable(id);
      (S().isMacroRecording() ? S().stopMacroRecording : S().startMacroRecording)();
      return 1;
    case 70: return Run(id, S().playMacro);
    case 71: {
      if (!S().saveMacroToFile) return ReportCommandNotAvailable(id);
      std::u16string path = Ui::SaveFileRequester(u"Save Macro", u"macro.tmacro", kMacroFilePatterns, 0);
      if (path.empty()) return 1;
      path = ApplySaveRequesterExtension(path, u"tmacro|*");
      std::u16string error;
      if (!S().saveMacroToFile(path, &error))
        Ui::MessageRequester(u"Macro", error.empty() ? u"Could not save macro file." : error,
                             Ui::Msg_Ok | Ui::Msg_IconError);
      return 1;
    }
    case 72: {
      if (!S().loadMacroFromFile) return ReportCommandNotAvailable(id);
      const std::u16string path = Ui::OpenFileRequester(u"Load Macro", u"", kMacroFilePatterns, 0);
      if (path.empty()) return 1;
      if (!S().loadMacroFromFile(path)) {
        Ui::MessageRequester(u"Macro", u"Could not load macro file.", Ui::Msg_Ok | Ui::Msg_IconError);
        return 1;
      }
      const int64_t steps = S().lastMacroStepCount ? S().lastMacroStepCount() : 0;
      Status(u"Macro: loaded " + Utf8ToUtf16(std::to_string(steps)) + u" steps.");
      return 1;
    }
    case 73: return Run(id, S().editMacroSteps);
    case 74: return Run(id, S().setMacroRepeatDialog);
    case 75: return Run(id, S().setMacroHotkeyDialog);
    case 140: return Run(id, S().runScriptFileDialog, s);
    case 141: return Run(id, S().openScriptsFolder);
    case 142: return Run(id, S().convertMacroToScript, s);
    case 143: return Run(id, S().assignScriptHotkeyDialog, std::u16string());
    case 77:
      if (IsBackgroundOpRunning()) {
        CancelBackgroundOperation();
      } else if (S().findBarVisible && S().findBarVisible() && S().findBarClose) {
        S().findBarClose();
      }
      return 1;
    case 78: return Run(id, S().showDiffFilesDialog, s);
    case 79: return Run(id, S().showSplitDiffDialog, s);
    case 80:
    case 81:
      if (!G_DiffViewHooks.navigateHunk) return ReportCommandNotAvailable(id);
      Hook_NavigateDiffHunk(id == 80 ? -1 : 1);
      return 1;
    case 82: return Run(id, S().openPreferencesWindow);
    case 560:
    case 561:
      if (s) ListEncodingErrors(s, id);
      return 1;
    case 562: return Run(id, S().showBatchConvertDialog, s);
    case 563: return Run(id, S().splitMergeDatasetsDialog, s);
    case 564: return Run(id, S().showLogAnalysisDialog, s);
    case 565: return Run(id, S().dataProfilerDialog, s);
    case 566: return OnSession(id, s, S().showSmartValueInspector);
    case 571: return Run(id, S().showHighlightRulesDialog, s);
    case 572: return Run(id, S().openCorrelateLogsDialog, s);
    case 573:
      if (!S().reloadPlugins) return ReportCommandNotAvailable(id);
      S().reloadPlugins();
      if (G_SessionHooks.editorCanvasExists && G_SessionHooks.editorCanvasExists() && G_SessionHooks.refreshActiveEditor)
        G_SessionHooks.refreshActiveEditor();
      return 1;
    case 574: OpenAddressOrSay(kPluginCatalogUrl); return 1;
    case 575: {
      if (!S().pluginsFolder) return ReportCommandNotAvailable(id);
      const std::string folder = S().pluginsFolder();
      if (folder.empty() || !Platform_Folders::MakeDirectories(folder)) return 1;
      Ui::OpenWithDesktop(Utf8ToUtf16(folder));
      return 1;
    }
    case 576: return Run(id, S().recipesManagerWindow, s);
    case 577: return Run(id, S().runRecipeDialog, s);
    case 578: return Run(id, S().newRecipeDialog, s);
    case 579: return Run(id, S().openRecipesFolder);
    case 590:
      if (!G_StartupApplications.RunDbBuilder || !S().openInDbBuilder) {
        Status(u"DB Builder is not available in this build.");
        return 0;
      }
      S().openInDbBuilder(std::string());
      return 1;
    case 591: {
      if (!G_StartupApplications.RunFileManager) {
        Status(u"The file manager is not available in this build.");
        return 0;
      }
      std::string program = Platform_Folders::ExecutablePath();
      if (program.size() > 1024) program.resize(1024);
      if (!Platform_Process::StartDetachedProcess(program, {"--mode=fm"}, Platform_Folders::ExecutableDir()))
        Status(u"File Manager: the program could not be started.");
      return 1;
    }
    case 84: OpenHelpTopic(u"", kMainWindow); return 1;
    case 85: ShowAboutBox(); return 1;
    case 115: return Run(id, S().checkForUpdates);
    default: return -1;
  }
}

}  // namespace

int ReportCommandNotAvailable(int id) {
  std::u16string label = CommandLabelWithoutEllipsis(id);
  if (label.empty()) label = u"Command " + Utf8ToUtf16(std::to_string(id));
  Status(label + u": not available in this build.");
  return 0;
}

int IsCommandReplayable(int id) {
  return (Between(id, 23, 29) || Between(id, 31, 58) || id == 59 || id == 60 || id == 63 || id == 76 ||
          Between(id, 78, 81) || Between(id, 86, 94) || Between(id, 101, 104) || id == 119 || id == 139)
             ? 1
             : 0;
}

int ExecuteCommand(int id, int* quitFlag) {
  if (!IsCommandRunnable(id)) return 0;
  if (S().recordMacroCommandStep) S().recordMacroCommandStep(id);
  return HandleMenuCommand(CurrentSession(), id, 0, quitFlag);
}

int HandleMenuCommand(EditorSession* s, int id, int replay, int* quitFlag) {
  RegisterCommands();
  if (id < 1 || id >= kCommandTableSize) return 0;
  if (s && s->table.CsvEditModeActive && id != 103 && id != 104 && S().commitCsvCellEdit) S().commitCsvCellEdit(s);
  int action = id;
  const CommandEntry& e = CommandTable[size_t(id)];
  if (e.registered && e.menuId != 0) action = e.menuId;
  if (replay && !IsCommandReplayable(action)) return 0;
  int r = FileCommand(s, action, replay, quitFlag);
  if (r < 0) r = EditCommand(s, action);
  if (r < 0) r = ViewCommand(s, action, replay, quitFlag);
  if (r < 0) r = DataCommand(s, action);
  if (r < 0) r = TabsMacrosToolsCommand(s, action);
  return r < 0 ? 0 : r;
}

