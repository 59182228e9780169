// Saving and restoring the editor state around a stability run; see saved_editor_state.h.
#include "selfcheck/stability/runner/saved_editor_state.h"

#include <algorithm>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "search/diff/diff_hunks.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_panel.h"
#include "search/ui/find_bar.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "shell/commands/command_states.h"
#include "shell/window/panel_visibility.h"
#include "view/find/find_scope.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

// Copies the find, view, caret and result state by value before a run, and writes it back in
// separate steps that the caller can place where they fit. The original session may be null at the
// save, in which case its fields keep their defaults, or closed by the time of the restore, so the
// steps that write to it first look it up in the session list. Steps that need some session take
// the test session if it is still listed, else the active one. Several setters are followed by a
// direct write of the saved global, so the saved value holds whatever the setter did.
SavedEditorState SaveEditorState(EditorSession* original, void (*log)(const std::string&)) {
  SavedEditorState s;
  if (original) {
    log("Point 5: copying SearchText");
    s.searchText = FindTextsOf(original).SearchText;
    log("Point 6: copying ReplaceText");
    s.replaceText = FindTextsOf(original).ReplaceText;
  }
  log("Point 7: copying other fields");
  if (original) {
    s.matchCase = FindTextsOf(original).matchCase;
    s.wholeWord = FindTextsOf(original).wholeWord;
    s.regex = FindTextsOf(original).regex;
  }
  s.findScope = G_FindScope;
  s.lineRangeFirst = G_FindLineRangeFirst;
  s.lineRangeLast = G_FindLineRangeLast;
  s.findFilesFolder = G_FindFilesFolder;
  s.findFilesMask = G_FindFilesMask;
  s.findFilesRecursive = G_FindFilesRecursive;
  s.preview = G_ReplacePreview;
  s.openEncoding = Document_Core::G_OpenEncoding;
  s.wordWrapMode = G_WordWrapMode;
  s.markdownPreviewWrap = G_MarkdownPreviewWrap;
  s.resultsPanelVisible = G_ResultsPanelVisible;
  s.findBarVisible = G_FindBarVisible;
  s.replaceRowVisible = G_ReplaceRowVisible;
  s.recentFiles = Document_Core::GetRecentFilesText();
  log("Point 8: after other fields");
  if (original) {
    s.topLine = PaneStateOf(original).TopLineValue;
    s.caretLine = CaretOf(original).caretLine;
    s.caretColumn = CaretOf(original).caretColumn;
    s.selectionAnchor = CaretOf(original).selectionAnchor;
    s.selectionActive = CaretOf(original).selectionActive;
    s.hasStreamSelection = CaretOf(original).hasStreamSelection;
    s.rectShown = RectSelectionOf(original).shown;
  }
  s.searchResults = G_SearchResults;
  return s;
}

// Compares pointer values and does not read through the argument, so it can be asked about a
// session that may already be closed. Null and unlisted sessions both give -1, which is why
// callers test for >= 0.
int64_t SessionListIndex(const EditorSession* session) {
  if (!session) return -1;
  const auto it = std::find(G_SessionList.begin(), G_SessionList.end(), session);
  return it == G_SessionList.end() ? -1 : int64_t(it - G_SessionList.begin());
}

void RestoreFindAndEncoding(const SavedEditorState& s, EditorSession* original, EditorSession* testSession) {
  // A closed or null original is skipped, but the global find options below are restored in either
  // case.
  if (SessionListIndex(original) >= 0) {
    FindTextsOf(original).SearchText = s.searchText;
    FindTextsOf(original).ReplaceText = s.replaceText;
    FindTextsOf(original).matchCase = s.matchCase;
    FindTextsOf(original).wholeWord = s.wholeWord;
    FindTextsOf(original).regex = s.regex;
    // Raised because the find text and options have just changed, so whatever compares revisions
    // sees a new one.
    ++FindTextsOf(original).findRevision;
  }
  G_FindScope = s.findScope;
  G_FindLineRangeFirst = s.lineRangeFirst;
  G_FindLineRangeLast = s.lineRangeLast;
  G_FindFilesFolder = s.findFilesFolder;
  G_FindFilesMask = s.findFilesMask;
  G_FindFilesRecursive = s.findFilesRecursive;
  G_ReplacePreview = s.preview;
  Document_Core::G_OpenEncoding = TextEncodingId(s.openEncoding);
  SetWordWrapMode(SessionListIndex(testSession) >= 0 ? testSession : SuiteActiveSession(), s.wordWrapMode);
  // Written again after SetWordWrapMode, so the global equals the saved mode even if the call
  // settled on another.
  G_WordWrapMode = s.wordWrapMode;
}

// Sets the live value and the settings record together; restoring only one would leave the two
// disagreeing.
void RestoreMarkdownPreviewWrap(const SavedEditorState& s) {
  G_MarkdownPreviewWrap = s.markdownPreviewWrap;
  AppConfig.Editor.MarkdownPreviewWrap = s.markdownPreviewWrap;
}

void RestoreSearchResults(const SavedEditorState& s, EditorSession* testSession) {
  // The run's results and hunks are discarded before the saved results are assigned; the other way
  // round, the discard would wipe what was just restored. The list is refreshed last, when both
  // the results and the panel's visibility are back.
  DiscardSearchResults();
  ClearDiffHunks();
  G_SearchResults = s.searchResults;
  SetResultsPanelVisible(SessionListIndex(testSession) >= 0 ? testSession : SuiteActiveSession(),
                         s.resultsPanelVisible);
  G_ResultsPanelVisible = s.resultsPanelVisible;
  RefreshSearchResultsList();
}

void RestoreViewFields(const SavedEditorState& s, EditorSession* original) {
  // Leaves at once when the original is closed or null, since each field below belongs to that
  // session.
  if (SessionListIndex(original) < 0) return;
  PaneStateOf(original).TopLineValue = s.topLine;
  CaretOf(original).caretLine = s.caretLine;
  CaretOf(original).caretColumn = s.caretColumn;
  CaretOf(original).selectionAnchor = s.selectionAnchor;
  CaretOf(original).selectionActive = s.selectionActive;
  CaretOf(original).hasStreamSelection = s.hasStreamSelection;
  RectSelectionOf(original).shown = s.rectShown;
}

void RestoreBarsAndRecent(const SavedEditorState& s) {
  // The bar is shown or hidden only if one of the two flags differs, so a run that left it alone
  // causes no extra call.
  if (G_FindBarVisible != s.findBarVisible || G_ReplaceRowVisible != s.replaceRowVisible)
    FindBar_Show(s.findBarVisible, s.replaceRowVisible);
  G_FindBarVisible = s.findBarVisible;
  G_ReplaceRowVisible = s.replaceRowVisible;
  Document_Core::SetRecentFilesText(s.recentFiles);
  // The menu checks and command states come last, after the bar flags and recent files are back.
  // RestoreFindAndEncoding should have run by then too, since it restores the encoding and wrap
  // mode.
  UpdateEncodingMenuChecks(SuiteActiveSession());
  UpdateCommandStates(SuiteActiveSession());
}
