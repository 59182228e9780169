// The editor state a stability run saves before its checks and puts back after them: the find
// fields of the session that was active, the find scope and line range, the Find in Files values
// and the pending Replace in Files preview, the open encoding, word wrap, the Markdown preview
// wrap, the results panel, the find bar, the recent files, the view fields of that session and
// the search results.
#pragma once

#include <cstdint>
#include <string>

#include "search/editor/files/find_in_files.h"
#include "search/editor/results/search_results.h"

struct EditorSession;

struct SavedEditorState {
  std::u16string searchText, replaceText;
  int64_t matchCase = 0, wholeWord = 0, regex = 0;
  int64_t findScope = 0, lineRangeFirst = 0, lineRangeLast = 0;
  std::u16string findFilesFolder, findFilesMask;
  int findFilesRecursive = 0;
  ReplacePreviewState preview;
  int64_t openEncoding = 0;
  int64_t wordWrapMode = 0;
  int64_t markdownPreviewWrap = 0;
  int resultsPanelVisible = 0;
  int findBarVisible = 0, replaceRowVisible = 0;
  std::string recentFiles;
  // The view fields of the original session (0 without one).
  int64_t topLine = 0, caretLine = 0, caretColumn = 0;
  int64_t selectionAnchor = 0, selectionActive = 0, hasStreamSelection = 0, rectShown = 0;
  SearchResultList searchResults;
};

// `log` receives the checkpoints of the save in their order.
SavedEditorState SaveEditorState(EditorSession* original, void (*log)(const std::string&));
// The position of the session in the session list, -1 when it is null or not there.
int64_t SessionListIndex(const EditorSession* session);
// The find items and the global values up to the open encoding, then word wrap (for the test
// session).
void RestoreFindAndEncoding(const SavedEditorState& saved, EditorSession* original, EditorSession* testSession);
void RestoreMarkdownPreviewWrap(const SavedEditorState& saved);
// The search results (the diff hunks emptied) and the results panel.
void RestoreSearchResults(const SavedEditorState& saved, EditorSession* testSession);
void RestoreViewFields(const SavedEditorState& saved, EditorSession* original);
// The find bar, the recent files and the menu and command states of the active session.
void RestoreBarsAndRecent(const SavedEditorState& saved);
