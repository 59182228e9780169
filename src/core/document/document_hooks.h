// What the open and save roads call above the document core: the openers of other subsystems
// (grids, the mapped large-file view, the time-sliced open), the
// requesters and the status bar of the window runtime, and the view and shell refreshes.
//
// The core sits below all of them and cannot include them; start-up fills these slots as their
// owners land. An empty slot answers the neutral value: an opener reports failure (0), a refresh
// does nothing, a question answers its headless choice (see MessageAnswer), a save dialog answers
// "" (cancelled). Tests fill the slots they need with recording functions. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;
struct TabContext;

namespace Document_Core {

// Message box buttons and icons, the values of the window runtime's requesters.
enum MessageFlags : int {
  kMsgOk = 0, kMsgOkCancel = 1, kMsgYesNo = 2, kMsgYesNoCancel = 3,
  kMsgIconInfo = 0x10, kMsgIconWarning = 0x20, kMsgIconError = 0x40, kMsgIconQuestion = 0x80,
};
enum MessageAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

struct DocumentHooks {
  // --- openers of other subsystems (1 opened; 0 failed or not built)
  std::function<int(EditorSession*, const std::string& path)> openParquetAsGrid;
  std::function<int(EditorSession*, const std::string& path)> openNdjsonGrid;
  std::function<int(EditorSession*, const std::string& path)> openFileTimeSliced;
  // The views the decompressing opener picks by the inner file's name (the tabular and log
  // tools): table mode by a file name, the NDJSON grid model over the session's lines (keys from
  // up to maxLines leading lines; null when it cannot be built) and its column count, and the
  // reset of the column filter (keeping none), the sort, the grid state and the column layout.
  std::function<void(EditorSession*, const std::string& fileName)> autoToggleCsvTableModeByName;
  std::function<void*(EditorSession*, int64_t maxLines, int64_t mode)> buildNdjsonContext;
  std::function<int64_t(void* model)> ndjsonColumnCount;
  std::function<void(EditorSession*)> resetCsvViewState;

  // --- the window runtime
  // A message box; answers a MessageAnswer. Empty: the headless answer (OK, Cancel for questions).
  std::function<int(const std::u16string& title, const std::u16string& text, int flags)> messageBox;
  // The save dialog; "" when cancelled. selectedPattern receives the chosen filter's index.
  std::function<std::u16string(const std::u16string& title, const std::u16string& initialPath,
                               const std::u16string& patterns, int* selectedPattern)>
      saveFileRequester;
  // The status bar's message field (nothing when it does not exist).
  std::function<void(const std::u16string& text)> setStatusText;
  // Whether the main window exists (warning boxes of the open road are shown only then).
  std::function<int()> mainWindowExists;

  // --- the view and the shell
  std::function<int()> isSideBySideDiffActive;
  std::function<void()> resetDiffViewState;
  std::function<void(EditorSession*)> updateEncodingMenuChecks;
  std::function<void(EditorSession*)> updateModeMenuChecks;
  std::function<void(EditorSession*)> updateCommandStates;
  std::function<void()> refreshStatusBar;
  std::function<void()> updateMainWindowTitle;
  // Clears the stream selection at the caret and leaves rectangular selection.
  std::function<void(EditorSession*)> clearSelectionAtCaret;
  std::function<void(EditorSession*, int64_t fromLine)> onSessionTextChanged;
  // The whole text was replaced (a restored recovery): every row cache goes, not only lines.
  std::function<void(EditorSession*)> onSessionTextReplaced;
  std::function<void(EditorSession*)> autoToggleCsvTableMode;
  std::function<void(EditorSession*)> scheduleLogIndexingJobs;
  std::function<void(EditorSession*)> refreshAfterTabSwitch;
  // Highlighting: the language of a path and first line (0 none), then applying it.
  std::function<int64_t(const std::u16string& firstLine, const std::string& extension)> languageFromShebang;
  std::function<void(EditorSession*, int64_t language)> setDocumentLanguage;
  std::function<void(EditorSession*, int64_t fromLine)> invalidateHighlightFrom;
  std::function<void(EditorSession*)> requestPreviewUpdate;
  // The DefaultMarkdownMode setting (-1 when there is none).
  std::function<int64_t()> defaultMarkdownMode;
  // The trim itself (whole document), run on save under TrimTrailingWhitespaceOnSave.
  std::function<void(EditorSession*)> trimTrailingWhitespace;
  // The CSV side: a line without the hidden columns, and clearing sort and hidden columns.
  std::function<std::u16string(const std::u16string& line, const std::u16string& delimiter, EditorSession*)>
      csvLineWithoutHiddenColumns;
  std::function<void(EditorSession*)> clearCsvSortAndHiddenColumns;
  std::function<int(EditorSession*)> isCsvGridView;
  // Tabs: a new session for the active tab record, and closing the active tab.
  std::function<EditorSession*()> newSession;
  std::function<int(TabContext*)> closeActiveTab;
  // The Recent menu and the welcome page.
  std::function<void()> rebuildRecentFilesMenu;
  std::function<int()> shouldShowWelcomePage;
  std::function<int64_t(int x, int y)> welcomeLinkAtPoint;  // -1 none
  std::function<std::string(int64_t index)> welcomeLinkPath;
  std::function<std::string(int64_t position)> recentMenuPath;  // "" for an empty entry
};
inline DocumentHooks G_DocumentHooks;

// A message box through the slot, or the headless answer.
int ShowMessage(const std::u16string& title, const std::u16string& text, int flags);
void ShowStatusText(const std::u16string& text);

}  // namespace Document_Core
