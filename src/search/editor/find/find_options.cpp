// The find state; see find_options.h.
#include "search/editor/find/find_options.h"

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/text/regex/regex.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_rows.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "search/state/find_texts_state.h"

namespace {

// The line filter shows the lines that hold the find text: rebuild it and show the result.
void ReapplyLineFilter(EditorSession* s, int changed) {
  if (!IsLineFilterActive(s) || !G_ViewSearchSlots.applyLineFilter) return;
  G_ViewSearchSlots.applyLineFilter(s, changed);
  // The filter has just been rebuilt, so the cached rows and viewport are dropped before the
  // caret, scrolling and scroll bars are worked out from the new rows.
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  UpdateScrollBars(s, 1);
  RefreshActiveEditor();
  ShellUpdateStatusBar();
}

}  // namespace

// Stores only the values whose `has` flag is set, then compares the whole state with copies taken
// beforehand. Storing the same values again therefore returns 0 and leaves the revision and
// highlights alone.
int StoreFindState(EditorSession* s, const FindStateValues& v) {
  if (!s) return 0;
  SessionFindTexts& f = FindTextsOf(s);
  const std::u16string searchBefore = f.SearchText, replaceBefore = f.ReplaceText;
  const int64_t flagsBefore[3] = {f.matchCase, f.wholeWord, f.regex};
  if (v.hasSearchText) f.SearchText = v.searchText;
  if (v.hasReplaceText) f.ReplaceText = v.replaceText;
  // Reduced to 0 or 1 so that the comparison below sees no change between two non-zero values: a 2
  // over a stored 1 stays 1.
  if (v.hasMatchCase) f.matchCase = v.matchCase ? 1 : 0;
  if (v.hasWholeWord) f.wholeWord = v.wholeWord ? 1 : 0;
  // Without a working engine a request for regular expressions is stored as off.
  if (v.hasRegex) f.regex = v.regex && G_RegexAvailable ? 1 : 0;
  const int changed = f.SearchText != searchBefore || f.ReplaceText != replaceBefore ||
                              f.matchCase != flagsBefore[0] || f.wholeWord != flagsBefore[1] ||
                              f.regex != flagsBefore[2]
                          ? 1
                          : 0;
  if (changed) {
    ++f.findRevision;
    ResetMatchHighlightCache(s);
    G_FindHighlightsDismissed = 0;
  }
  // Runs even when nothing changed; `changed` is handed on to the filter slot.
  ReapplyLineFilter(s, changed);
  return changed;
}

int64_t GetFindFlags(EditorSession* s) {
  if (!s) return 0;
  int64_t flags = 0;
  if (FindTextsOf(s).matchCase) flags |= Document_Core::kFindMatchCase;
  if (FindTextsOf(s).wholeWord) flags |= Document_Core::kFindWholeWord;
  // Availability is tested here too, so a stored regex setting has no effect while the engine is
  // missing.
  if (FindTextsOf(s).regex && G_RegexAvailable) flags |= Document_Core::kFindRegex;
  return flags;
}

void ProbeRegexEngine() {
  // Cleared first, so a failed test compile leaves regular expressions switched off.
  G_RegexAvailable = 0;
  const int64_t handle = RegexCompile(u"a", 0, 1);
  if (handle) {
    G_RegexAvailable = 1;
    RegexFree(handle);
  }
}
