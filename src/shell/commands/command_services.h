// What the command dispatcher and the command states call in subsystems that this build may not
// hold yet: the view's editing and caret operations, the find bar and text tools, the data tools,
// the log and JSON tools, macros and scripts, and the shell's own windows that other parts build.
//
// Each slot is filled by start-up once its owner is in the build. An empty slot is the neutral
// answer: a command whose action needs it is refused with "<label>: not available in this
// build." (command_dispatcher.h), a state query answers "no" (0, false or empty). Nothing here
// pretends that a missing service worked. Tests fill the slots they need with recorders.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

struct CommandServiceSlots {
  // --- the view: editing, caret, wrap, split, bookmarks, preview, printing
  std::function<void(EditorSession*)> undo;
  std::function<void(EditorSession*)> redo;
  std::function<void(EditorSession*)> cut;
  std::function<void(EditorSession*)> copy;
  std::function<void(EditorSession*)> paste;
  std::function<void(EditorSession*)> deleteForward;
  std::function<void(EditorSession*)> selectAll;
  std::function<void(EditorSession*)> moveCaretDocumentStart;
  std::function<void(EditorSession*)> moveCaretDocumentEnd;
  std::function<void(EditorSession*, int mode)> setWordWrapMode;
  std::function<void(EditorSession*, int mode)> toggleSplitView;  // 0 off, 1 vertical, 2 horizontal
  std::function<void(EditorSession*)> toggleBookmarkAtCaret;
  std::function<void(EditorSession*)> gotoNextBookmark;
  std::function<void(EditorSession*)> gotoPreviousBookmark;
  std::function<void(EditorSession*)> clearAllBookmarks;
  std::function<void(EditorSession*, int immediate)> previewRequest;
  std::function<void(EditorSession*)> previewTerminate;
  std::function<void(EditorSession*)> previewWrite;
  std::function<void(EditorSession*)> printDocument;
  std::function<void()> updateVerticalScrollBars;
  std::function<void(EditorSession*)> invalidateViewportCache;
  std::function<void(EditorSession*)> resetDisplayRowCaches;  // both panes and the cached count
  std::function<int(EditorSession*)> hasAnySelection;
  std::function<int(EditorSession*)> hasMarkdownPreview;      // the session's Markdown preview is on

  // --- the shell's windows built elsewhere
  std::function<void(EditorSession*)> layoutMainWindow;
  std::function<void(int size)> reapplyEditorFont;
  std::function<void()> toggleIndentGuides;
  std::function<int()> indentGuidesShown;
  std::function<void()> openPreferencesWindow;
  std::function<void()> showCommandPalette;
  std::function<int()> commandPaletteVisible;
  std::function<void()> checkForUpdates;
  std::function<void(const std::string& path)> addFavoriteFile;
  std::function<int()> markdownPreviewWrap;                   // the MarkdownPreviewWrap setting
  std::function<void(int)> setMarkdownPreviewWrap;
  std::function<void(int)> setDefaultMarkdownMode;
  std::function<int()> editorFontSize;                        // G_EditorFontSize; empty: 10
  std::function<void(int)> setConfigFontSize;                 // the "font_size" setting
  std::function<int()> saveConfigState;

  // --- search and text tools
  std::function<void(int withReplace)> findBarOpen;
  std::function<void()> findBarClose;
  std::function<int()> findBarVisible;
  std::function<void()> clearFindHighlightSuppression;
  std::function<void()> drawFindClearButton;
  std::function<int()> findScope;                             // 0..4
  std::function<void(int)> setFindScope;
  std::function<void(int64_t first, int64_t last)> setFindLineRange;
  std::function<int()> regexAvailable;
  std::function<int(EditorSession*)> executeFindNext;
  std::function<int(EditorSession*)> executeFindPrevious;
  std::function<int(EditorSession*)> replaceAllInDocument;
  std::function<void(EditorSession*)> applyReplaceToSelectedResult;
  std::function<void()> promptFindLineRange;
  std::function<void(EditorSession*)> gotoLineDialog;
  std::function<void(EditorSession*, int kind)> changeCase;   // 1 upper, 2 lower, 3 title
  std::function<void(EditorSession*, int selectionOnly)> trimTrailingWhitespace;
  std::function<void(EditorSession*)> removeDuplicateLines;
  std::function<void(EditorSession*, int on)> setFilterAsYouType;
  std::function<void(EditorSession*)> compareCsvFilesWizard;
  std::function<void(EditorSession*)> showDiffFilesDialog;
  std::function<void(EditorSession*)> showSplitDiffDialog;
  std::function<int()> diffHunkCount;
  std::function<int()> searchResultSelected;                  // a row of the results list is selected
  // Enables the find bar's controls: the find row unless blocked, Regex unless regexOff, the
  // replace row unless replaceOff.
  std::function<void(int blocked, int regexOff, int replaceOff)> setFindBarControlsEnabled;

  // --- tabular data
  std::function<void(EditorSession*)> toggleCsvTableMode;
  std::function<void(EditorSession*)> toggleNdjsonGridMode;
  std::function<int(EditorSession*, int column)> extractCsvColumnToTab;  // 1 done
  std::function<void(EditorSession*, int column, int hidden)> hideCsvColumn;
  std::function<void(EditorSession*)> rebuildCsvVisibleColumns;
  std::function<void(EditorSession*)> clearHiddenCsvColumns;
  std::function<void(EditorSession*)> showCsvFilterDialog;
  std::function<void(EditorSession*, int keepNone)> resetCsvColumnFilter;
  std::function<void(EditorSession*, int sanitize)> startCsvExportFiltered;
  std::function<void(EditorSession*)> deleteVisibleCsvRows;
  std::function<void(EditorSession*)> deleteHiddenCsvRows;
  std::function<void(EditorSession*)> copyVisibleCsvRows;
  std::function<void(EditorSession*)> numberVisibleCsvRows;
  std::function<void(EditorSession*)> replaceInVisibleCsvRows;
  std::function<void(EditorSession*)> fillCsvColumnWithValue;
  std::function<void(EditorSession*, int64_t row, int column)> startCsvCellEdit;
  std::function<void(EditorSession*)> commitCsvCellEdit;
  std::function<void(EditorSession*)> cancelCsvCellEdit;
  std::function<void(EditorSession*)> csvJoinWizard;
  std::function<void(EditorSession*)> dataProfilerDialog;
  std::function<void(EditorSession*)> splitMergeDatasetsDialog;
  std::function<void(EditorSession*)> clearCsvRowMap;
  std::function<void(EditorSession*)> toggleFreezeHeader;
  std::function<int(EditorSession*)> csvColumnFilterApplied;  // applied or being computed
  std::function<int(EditorSession*)> csvHasExportableView;    // a projection, a line filter or a row map
  std::function<std::u16string(EditorSession*)> sessionDelimiter;

  // --- the command line's copy helpers
  std::function<void(int modified)> copyLastExportAsCli;
  std::function<int()> exportMadeThisRun;
  std::function<std::u16string(const std::u16string& file, const std::u16string& text, int64_t column,
                               int inverted, const std::u16string& delimiter)>
      buildFilterCliCommand;
  std::function<void(const std::u16string& command, const std::u16string& label, int modified)> copyCliCommand;

  // --- log, JSON and SQL tools
  std::function<void(EditorSession*)> toggleJsonGridMode;
  std::function<void(EditorSession*)> toggleLiveTail;
  std::function<void(EditorSession*)> formatJsonSelection;
  std::function<void(EditorSession*, int id)> applyLogLevelFilter;
  std::function<void(EditorSession*, int id)> navigateLogLevel;
  std::function<void(EditorSession*)> showLogAnalysisDialog;
  std::function<void(EditorSession*)> showSmartValueInspector;
  std::function<void(EditorSession*)> showHighlightRulesDialog;
  std::function<void(EditorSession*)> openCorrelateLogsDialog;
  std::function<void(EditorSession*)> showBatchConvertDialog;
  std::function<int(EditorSession*)> levelFilterShowsLines;   // the level filter is on and shows a line
  std::function<void()> applySqlBarTheme;
  std::function<void(int gadget)> recolorSqlBar;
  std::function<void(const std::u16string& text)> pasteIntoSqlBar;
  // The SQL bar's query becomes the text (when not empty) and its field gets the focus.
  std::function<void(const std::u16string& sql)> focusSqlBarQuery;
  // Esc (Cancel Operation) with nothing running: 1 when the SQL bar took it (its popup closed, or
  // the bar closed from its focused query field).
  std::function<int()> sqlBarEscape;

  // --- macros, scripts, plugins and recipes
  std::function<void(int id)> recordMacroCommandStep;
  std::function<int()> isMacroRecording;
  std::function<int64_t()> lastMacroStepCount;
  std::function<void()> startMacroRecording;
  std::function<void()> stopMacroRecording;
  std::function<void()> playMacro;                            // with the configured repeat count
  // 1 when saved; else *error holds the sentence to show.
  std::function<int(const std::u16string& path, std::u16string* error)> saveMacroToFile;
  std::function<int(const std::u16string& path)> loadMacroFromFile;
  std::function<void()> editMacroSteps;
  std::function<void()> setMacroRepeatDialog;
  std::function<void()> setMacroHotkeyDialog;
  std::function<void(EditorSession*)> runScriptFileDialog;
  std::function<void(EditorSession*)> convertMacroToScript;
  std::function<void()> openScriptsFolder;
  std::function<void(const std::u16string&)> assignScriptHotkeyDialog;
  std::function<void(int id)> runScriptMenuItem;
  std::function<void()> reloadPlugins;
  std::function<std::string()> pluginsFolder;
  std::function<void(EditorSession*)> recipesManagerWindow;
  std::function<void(EditorSession*)> runRecipeDialog;
  std::function<void(EditorSession*)> newRecipeDialog;
  std::function<void()> openRecipesFolder;

  // --- DB Builder inside the editor's process (a database path, or "" for the start window)
  std::function<void(const std::string& path)> openInDbBuilder;
};
inline CommandServiceSlots G_CommandServices;
