// Replace, Replace All and Apply Replace; see replace_commands.h.
#include "search/editor/find/replace_commands.h"

#include <algorithm>
#include <string>

#include "core/buffer/buffer_find.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/find_hooks.h"
#include "core/document/search_result_open.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/work/background_op.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/find_engine.h"
#include "search/editor/find/find_options.h"
#include "search/editor/find/replace_text.h"
#include "search/editor/results/search_panel.h"
#include "view/editing/caret_editing.h"
#include "view/editing/typing_edits.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/find/find_scope.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/session_edits.h"
#include "view/chrome/tab_strip.h"
#include "view/wiring/view_calls.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

using Document_Core::ShowStatusText;

// What the last Replace wrote, so that pressing Replace again goes on after it.
struct LastReplacement {
  int64_t serialA = 0, serialB = 0;
  // The revision after that edit. Once the session's revision differs, the record no longer fits
  // and Replace starts at the selection start again.
  int64_t textRevision = -1;
  int64_t position = 0, length = 0;
};
// One record for the whole program, overwritten by ReplaceMatch whichever tab it works on; the two
// serials tie it to a session.
LastReplacement g_lastReplacement;

// With "cat" replaced by "concat" at 10, the selection is 10 to 16. Recognising it lets
// ExecuteReplace search from 16; from 10 it would find the "cat" at 13 inside its own output.
bool SelectionIsLastReplacement(EditorSession* s) {
  const LastReplacement& r = g_lastReplacement;
  return CaretOf(s).hasStreamSelection && r.serialA == s->serials.serialA && r.serialB == s->serials.serialB &&
         r.textRevision == s->serials.textRevision && GetSelectionStart(s) == r.position &&
         GetSelectionEnd(s) == r.position + r.length;
}

EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

// The checks Replace and Replace All share (steps 1 to 4): the session to work on, or null.
EditorSession* ReadyToReplace(const std::u16string& name) {
  if (IsBackgroundOpRunning()) return nullptr;
  EditorSession* s = ActiveSession();
  if (!CheckCommandAvailable(name, s, 0) || !s) return nullptr;
  if (SessionLogLevelsOf(s).levelFilterActive) {
    ShowStatusText(u"Replace is not available when log level filter is active.");
    return nullptr;
  }
  // The find bar's controls are read into the session before the find text is tested, so that the
  // test and the callers' later reads of flags and texts see the bar's present content.
  if (G_FindBarSlots.readOptions) G_FindBarSlots.readOptions(s);
  // With nothing to search for, the find bar is opened instead and the null result makes the
  // caller return 0 without a message.
  if (FindTextsOf(s).SearchText.empty()) {
    if (G_FindBarSlots.open) G_FindBarSlots.open(1);
    return nullptr;
  }
  return s;
}

// Replaces p .. p + n of the session by `text` as an undo record of its own, selects what was
// written and refreshes the view.
void ReplaceMatch(EditorSession* s, int64_t p, int64_t n, const std::u16string& text) {
  // Taken before the edit and compared at the end: if making the caret visible scrolled the pane,
  // the whole editor is refreshed, otherwise a canvas redraw is enough.
  const int64_t topBefore = GetActivePaneTopLine(s);
  // Copied while it is still in the document, because the structural test further down needs the
  // old text after the edit has replaced it.
  const std::u16string matched = Document_Core::GetText(s->text, p, n);
  Document_Core::BreakTypingRun(s->text);
  ReplaceSessionText(s, p, n, text);
  const auto written = int64_t(text.size());
  CollapseRectSelectionToCaret(s);
  SetStreamSelection(p, p + written, s);
  SetSessionCaretFromPos(p + written, s);
  const int64_t line = GetSessionLineFromPos(s, p);
  // Structural when either text holds a line break or the length changes: "cat" to "dog" gives 0,
  // "cat" to "cats" gives 1.
  const int structural = matched.find(u'\n') != std::u16string::npos || text.find(u'\n') != std::u16string::npos ||
                                 n != written
                             ? 1
                             : 0;
  OnSessionTextChanged(line, s);
  CaretOf(s).blinkPhase = 1;
  ClampSessionCaret(s);
  SyncCsvCellToMatch(s, p);
  EnsureCaretVisible(s);
  InvalidateEditedRows(s, line, structural);
  SetSessionModified(s->text.modified, s);
  if (GetActivePaneTopLine(s) != topBefore) RefreshActiveEditor();
  else RedrawEditorCanvas();
  // Stored after the edit so that the revision is the one the next Replace will compare with; the
  // serials and revision must come from the same session that now holds the selection.
  g_lastReplacement = {s->serials.serialA, s->serials.serialB, s->serials.textRevision, p, written};
}

// Scope All Tabs: the first tab, from the active one on, whose document has an occurrence (from
// `start` in the active tab, from 0 in the others); the active tab's occurrences before `start`
// come last. Tabs whose document may not be edited now are passed over.
EditorSession* FindInTabs(EditorSession* active, int64_t start, int64_t flags, int64_t* p, int64_t* n) {
  const auto count = int64_t(G_SessionList.size());
  const auto at = std::find(G_SessionList.begin(), G_SessionList.end(), active);
  if (count == 0 || at == G_SessionList.end()) return nullptr;
  const auto activeIndex = int64_t(at - G_SessionList.begin());
  // The active tab's find text and flags are used for every tab searched, whatever find state
  // those tabs hold themselves.
  const std::u16string& text = FindTextsOf(active).SearchText;
  for (int64_t i = 0; i < count; ++i) {
    // With four tabs and the third active, the order is third, fourth, first, second.
    EditorSession* tab = G_SessionList[size_t(StepCyclicIndex(activeIndex, i, +1, count))];
    if (!CommandUnavailableReason(u"", tab, 0).empty()) continue;
    if (Document_Core::FindNextEx(&tab->text, text, flags, i == 0 ? start : 0, +1, 0, p, n)) return tab;
  }
  // The first pass covered the active tab from start onwards without wrapping, so just a hit
  // before start is new here. With start 40, a hit at 12 is taken and one at 40 or later is turned
  // down.
  if (start > 0 && Document_Core::FindNextEx(&active->text, text, flags, 0, +1, 0, p, n) && *p < start) return active;
  return nullptr;
}

// Scope All Tabs of Replace All: every tab's document in one undo group each.
int64_t ReplaceAllInTabs(EditorSession* active, int64_t flags, int64_t caret, std::u16string* stopped) {
  int64_t total = 0;
  for (EditorSession* tab : G_SessionList) {
    if (!CommandUnavailableReason(u"", tab, 0).empty()) continue;
    int64_t count = 0;
    const int rc =
        Document_Core::ReplaceAllEx(&tab->text, FindTextsOf(active).SearchText, FindTextsOf(active).ReplaceText, flags,
                                    0, Document_Core::GetLength(tab->text), &count);
    // A failed tab does not end the loop: the first reason is kept for the message, and the
    // remaining tabs are still processed.
    if (rc < 0 && stopped->empty()) *stopped = RegexLastError();
    if (rc != 1 || count <= 0) continue;
    total += count;
    SetSessionModified(tab->text.modified, tab);
    OnSessionBulkTextChange(tab, 0);
    InvalidateEditedRows(tab, 0, 1);
  }
  // The caret keeps its old offset, cut to the new length: caret 500 in a text that shrank to 420
  // goes to 420. It is not shifted by replacements made before it.
  SetSessionCaretFromPos(std::min(caret, GetSessionTextLength(active)), active);
  ClampSessionCaret(active);
  EnsureCaretVisible(active);
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
  RefreshActiveEditor();
  ShellUpdateMainWindowTitle(active);
  UpdateCommandStates();
  return total;
}

// Whether p .. p + n of the session is still an occurrence of its find text.
bool StillMatches(EditorSession* s, const SessionFindTexts& find, int64_t flags, int64_t p, int64_t n) {
  // The search starts at p without wrapping and must hit exactly there with the same length. If an
  // insertion moved a listed match from 10 to 12, the hit at 12 differs from p and the answer is
  // false. A zero length is refused before searching.
  int64_t at = 0, length = 0;
  return n > 0 && Document_Core::FindNextEx(&s->text, find.SearchText, flags, p, +1, 0, &at, &length) && at == p &&
         length == n;
}

}  // namespace

int ExecuteReplace() {
  EditorSession* s = ReadyToReplace(u"Replace");
  if (!s) return 0;
  // Done before the start position is worked out, since that depends on the stream selection and
  // the caret.
  CollapseRectSelectionToCaret(s);
  const int64_t scope = GetEffectiveFindScope(s);
  if (scope == kFindInFolder) return ApplyReplaceToSelectedResult(s);
  const int64_t flags = GetFindFlags(s);
  // GetFindFlags leaves out the regex bit when regular expressions are unavailable, so without
  // this stop the pattern would be searched for as plain text.
  if (FindTextsOf(s).regex && !G_RegexAvailable) {
    ShowStatusText(u"Replace: regex not available.");
    return 0;
  }
  const int64_t start = SelectionIsLastReplacement(s) ? GetSelectionEnd(s)
                        : CaretOf(s).hasStreamSelection ? GetSelectionStart(s)
                                                      : GetCaretPos(s);
  int64_t p = 0, n = 0;
  EditorSession* target = s;
  if (scope == kFindInAllTabs) {
    target = FindInTabs(s, start, flags, &p, &n);
    if (!target) {
      ShowStatusText(u"Replace: no matches.");
      return 0;
    }
    // The target has to be the active session before ReplaceMatch runs, because that scrolls and
    // redraws the active editor. If the switch fails, nothing has been edited yet.
    if (target != s && !ActivateSession(G_ActiveTab, target)) return 0;
  } else {
    std::u16string stopped;
    if (!FindMatchInSession(s, +1, start, 1, &p, &n, &stopped)) {
      ShowStatusText(stopped.empty() ? u"Replace: no matches." : u"Replace: search stopped: " + stopped);
      return 0;
    }
  }
  std::u16string replacement;
  const std::u16string matched = Document_Core::GetText(target->text, p, n);
  // The texts come from s even when the target is another tab, because the match was found with
  // the find state of s.
  if (!RegexReplaceText(FindTextsOf(s).SearchText, FindTextsOf(s).ReplaceText, flags, matched, &replacement)) {
    ShowStatusText(u"Replace: invalid regex.");
    return 0;
  }
  ReplaceMatch(target, p, n, replacement);
  return 1;
}

int ReplaceAllInDocument() {
  EditorSession* s = ReadyToReplace(u"Replace All");
  if (!s) return 0;
  const int64_t topBefore = GetActivePaneTopLine(s);
  if (FindTextsOf(s).regex && !G_RegexAvailable) {
    ShowStatusText(u"Replace All: regex not available.");
    return 0;
  }
  const int64_t scope = GetEffectiveFindScope(s);
  const int64_t caret = GetCaretPos(s);
  // Folder scope is handed over whole, before any range in this document is worked out.
  if (scope == kFindInFolder) return Hook_ExecuteReplaceInFilesFromPreview(s, 1);
  const int64_t flags = GetFindFlags(s);
  std::u16string stopped;
  int64_t total = 0;
  if (scope == kFindInAllTabs) {
    total = ReplaceAllInTabs(s, flags, caret, &stopped);
  } else {
    int64_t start = 0, end = GetSessionTextLength(s);
    if (scope == kFindInSelection) {
      start = GetSelectionStart(s);
      end = GetSelectionEnd(s);
    } else if (scope == kFindInLineRange && !GetFindScopeTextRange(s, &start, &end)) {
      // A line range that cannot be resolved becomes an empty range, so the command does not fall
      // back to the whole document.
      start = end = 0;
    }
    const int rc = Document_Core::ReplaceAllEx(&s->text, FindTextsOf(s).SearchText, FindTextsOf(s).ReplaceText, flags,
                                               start, end, &total);
    if (rc < 0) stopped = RegexLastError();
    // A result other than 1 discards the count, so a stopped run in one document returns 0 and
    // skips the view updates below, leaving caret and selection alone.
    if (rc != 1) total = 0;
    if (total > 0) {
      ClearSelectionAtCaret(s);
      CollapseRectSelectionToCaret(s);
      SetSessionCaretFromPos(std::min(caret, GetSessionTextLength(s)), s);
      OnSessionBulkTextChange(s, 0);
      CaretOf(s).blinkPhase = 1;
      ClampSessionCaret(s);
      EnsureCaretVisible(s);
      InvalidateEditedRows(s, 0, 1);
      SetSessionModified(s->text.modified, s);
      if (GetActivePaneTopLine(s) != topBefore) RefreshActiveEditor();
      else RedrawEditorCanvas();
    }
  }
  // A stop is reported ahead of the count. In All Tabs scope other tabs may have been changed all
  // the same: three replacements in one tab and a stop in another show the stop message and return
  // 1.
  if (!stopped.empty()) {
    ShowStatusText(u"Replace All: search stopped: " + stopped);
    return total > 0 ? 1 : 0;
  }
  if (total <= 0) {
    ShowStatusText(u"Replace All: no matches.");
    return 0;
  }
  ShowStatusText(u"Replaced: " + FormatIntU16(total));
  return 1;
}

int ApplyReplaceToSelectedResult(EditorSession* session) {
  if (IsBackgroundOpRunning()) return 0;
  EditorSession* from = GetSessionOrActive(session);
  if (!from || !G_ResultListSlots.selectedRow) return 0;
  const int64_t row = G_ResultListSlots.selectedRow();
  if (row < 0) {
    ShowStatusText(u"Apply: select a search result first.");
    return 0;
  }
  Document_Core::SearchResultMatch match;
  auto& hooks = Document_Core::G_SearchResultHooks;
  if (!hooks.getMatch || !hooks.getMatch(row, &match)) return 0;
  Document_Core::OpenSearchResultRow(row, from);
  // Opening the result can bring up another tab, so the edit goes to the session active now, while
  // "from" is kept for its find state.
  EditorSession* target = ActiveSession();
  if (!target || !CheckCommandAvailable(u"Apply Replace", target, 0)) return 0;
  // Read a second time now that the document is open; the offset and length used below are these,
  // not the ones from before opening.
  if (!hooks.getMatch(row, &match)) return 0;
  const int64_t length = GetSessionTextLength(target);
  // Clamping keeps an outdated result inside the text. In a text of 100, offset 98 with length 5
  // becomes 98 and 2, and offset 120 becomes 100 and 0, which StillMatches refuses.
  const int64_t p = std::clamp<int64_t>(match.offset, 0, length);
  const int64_t n = std::clamp<int64_t>(match.length, 0, length - p);
  // Each tab keeps its own find state; a tab the result just opened has none yet, and then the
  // state of the search that listed the result applies.
  const SessionFindTexts& find = FindTextsOf(target).SearchText.empty() ? FindTextsOf(from) : FindTextsOf(target);
  // The same test as for the texts, so that flags and find text come from one session.
  const int64_t flags = GetFindFlags(FindTextsOf(target).SearchText.empty() ? from : target);
  if (!StillMatches(target, find, flags, p, n)) {
    ShowStatusText(u"Apply: the result no longer matches the document.");
    return 0;
  }
  std::u16string replacement;
  const std::u16string matched = Document_Core::GetText(target->text, p, n);
  if (!RegexReplaceText(find.SearchText, find.ReplaceText, flags, matched, &replacement)) {
    ShowStatusText(u"Apply: invalid regex replacement.");
    return 0;
  }
  ReplaceMatch(target, p, n, replacement);
  // The second argument is the growth in length: "cat" to "concat" passes 3, a shorter replacement
  // a negative number. It follows the edit, so a refused replacement leaves the list as it was.
  RemoveAppliedResult(row, int64_t(replacement.size()) - n);
  ShowStatusText(u"Apply: replaced one occurrence.");
  return 1;
}
