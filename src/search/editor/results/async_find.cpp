// The background find; see async_find.h.
#include "search/editor/results/async_find.h"

#include <algorithm>

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/work/background_op.h"
#include "search/editor/results/find_all.h"
#include "search/editor/filter/line_match.h"
#include "search/editor/results/search_session.h"
#include "search/editor/results/search_slots.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/wiring/view_calls.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

// Runs one find in time slices, so that a long document is searched across many short calls.
// BeginAsyncFind records the needle, options and start in this shared state and takes a background
// operation token; AsyncFindStep then scans lines until it finds a match, runs out of lines, is
// cancelled or uses up its slice. The state carries the place from one step to the next. A step
// that ends the search calls FinishAsyncFind, which releases the operation and selects the match
// or reports that there is none.
AsyncFindState& g_find = G_AsyncFindState;

void ShowProgress() {
  FindProgress& p = G_FindProgress;
  p.active = g_find.active;
  p.searchText = g_find.needle;
  p.totalLines = std::max<int64_t>(1, g_find.linesToScan);
  p.linesSearched = g_find.linesScanned;
  p.finished = g_find.done;
  FormatProgressStatus();
}

bool Cancelled() { return g_find.cancel || IsBackgroundOpStale(g_find.token); }

}  // namespace

int IsAsyncFindActive() { return g_find.active; }

void CancelAsyncFind() {
  // Raises a flag and no more; the next step sees it, stops scanning and does the clean-up.
  if (g_find.active) g_find.cancel = 1;
}

int BeginAsyncFind(EditorSession* s, int64_t fromPosition, int wrap) {
  // A needle with a line break is refused because the scan looks at one line at a time and could
  // not match across two.
  if (IsBackgroundOpRunning() || !s || IsSessionReadOnly(s) || FindTextsOf(s).SearchText.empty() ||
      FindTextsOf(s).SearchText.find_first_of(u"\r\n") != std::u16string::npos)
    return 0;
  fromPosition = std::clamp<int64_t>(fromPosition, 0, GetSessionTextLength(s));
  g_find = AsyncFindState{};
  g_find.token = BeginBackgroundOp(kOpFind);
  s->language.requestGeneration = g_find.token;
  g_find.active = 1;
  g_find.needle = FindTextsOf(s).SearchText;
  g_find.matchCase = FindTextsOf(s).matchCase ? 1 : 0;
  g_find.wholeWord = FindTextsOf(s).wholeWord ? 1 : 0;
  g_find.wrap = wrap ? 1 : 0;
  g_find.fromPosition = fromPosition;
  g_find.startLine = GetSessionLineFromPos(s, fromPosition);
  g_find.startColumn = fromPosition - LineColToSessionPos(s, g_find.startLine, 0);
  g_find.currentLine = g_find.startLine;
  g_find.lineCount = GetSessionLineCount(s);
  int64_t toScan = g_find.lineCount;
  if (g_find.wrap && fromPosition > 0) toScan += g_find.startLine + 1;
  g_find.linesToScan = std::max<int64_t>(1, toScan);
  ShowProgress();
  UpdateCommandStates();
  return 1;
}

void AsyncFindStep(EditorSession* s) {
  if (!g_find.active) return;
  if (!s) {
    // Without a session there is nothing to scan, but the operation still has to be ended or it
    // would go on counting as running.
    g_find.done = 1;
    FinishAsyncFind(s);
    return;
  }
  // Rebuilt for every slice from the stored needle and flags, so no matcher has to outlive a step.
  LineMatcher matcher;
  matcher.Prepare(g_find.needle, (g_find.matchCase ? Document_Core::kFindMatchCase : 0) |
                                     (g_find.wholeWord ? Document_Core::kFindWholeWord : 0));
  const int64_t sliceStart = SearchStepNow();
  int64_t sliceLines = 0;
  bool sliceEnded = false;
  while (g_find.active && !g_find.done) {
    if (Cancelled()) break;
    if (g_find.wrapped) {
      // After wrapping, the start line is searched once more, for the part before the start
      // column, and the scan ends behind it.
      if (g_find.currentLine > g_find.startLine) break;
    } else if (g_find.currentLine >= g_find.lineCount) {
      if (g_find.wrap && g_find.fromPosition > 0) {
        g_find.wrapped = 1;
        g_find.currentLine = 0;
        continue;
      }
      break;
    }
    std::u16string text = GetSessionLine(s, g_find.currentLine);
    int64_t from = 0;
    const bool onStartLine = g_find.currentLine == g_find.startLine;
    if (onStartLine && !g_find.wrapped) from = g_find.startColumn;
    // With start column 5 in "foo bar foo", the first pass searches from 5 and finds the match at
    // 8; the wrapped pass sees just "foo b", so nothing from the start on is matched again.
    if (onStartLine && g_find.wrapped) text.resize(size_t(std::min<int64_t>(int64_t(text.size()), g_find.startColumn)));
    // The line may have become shorter than the start column since the find began; it then counts
    // as having no match.
    if (from <= int64_t(text.size())) {
      int64_t len = 0;
      const int64_t at = matcher.Find(text, from, &len);
      if (at >= 0) {
        g_find.found = 1;
        g_find.matchPosition = LineColToSessionPos(s, g_find.currentLine, 0) + at;
        break;
      }
    }
    ++g_find.currentLine;
    ++g_find.linesScanned;
    if (SearchSliceSpent(++sliceLines, kAsyncFindSliceLines, sliceStart)) {
      sliceEnded = true;
      break;
    }
  }
  // The other ways out of the loop (a match, a cancel, no lines left) all end the search; a spent
  // slice leaves currentLine for the next step to resume from.
  if (!sliceEnded) g_find.done = 1;
  ShowProgress();
  if (g_find.done) FinishAsyncFind(s);
}

int FinishAsyncFind(EditorSession* s) {
  if (!g_find.active) return 0;
  const bool current = IsBackgroundOpKind(kOpFind, g_find.token) != 0;
  // Read before the reset below, which wipes the cancel flag and the token this test uses.
  const bool cancelled = Cancelled();
  const int found = g_find.found;
  const int64_t position = g_find.matchPosition;
  const int64_t length = int64_t(g_find.needle.size());
  const int64_t token = g_find.token;
  g_find = AsyncFindState{};
  G_FindProgress = FindProgress{};
  // A find whose token is no longer the current one leaves the session's generation, the status
  // text and the command states alone, as they may belong to a newer operation.
  if (current && s) s->language.requestGeneration = 0;
  EndBackgroundOp(token);
  if (current) {
    ClearTempStatusText();
    UpdateCommandStates();
  }
  // A cancelled find moves no selection and shows no message, even if a match had been found.
  if (cancelled || !current) return 1;
  if (!s) return 0;
  if (found) {
    CollapseRectSelectionToCaret(s);
    SetStreamSelection(position, position + length, s);
    SetSessionCaretFromPos(position + length, s);
    CaretOf(s).blinkPhase = 1;
    ClampSessionCaret(s);
    if (Document_Core::G_SearchResultHooks.syncCsvCellToMatch)
      Document_Core::G_SearchResultHooks.syncCsvCellToMatch(s, position);
    EnsureCaretVisible(s);
    RefreshActiveEditor();
  } else if (G_SearchShellSlots.informationBox) {
    G_SearchShellSlots.informationBox(u"Find", u"Text not found.");
  } else {
    SearchStatus(u"Find: Text not found.");
  }
  return 0;
}
