// Level navigation; see level_navigation.h.
#include "logs/levels/level_navigation.h"

#include <algorithm>
#include <string>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/index/log_index_publish.h"
#include "logs/levels/level_lines.h"
#include "logs/levels/level_text_scan.h"
#include "logs/log_levels.h"
#include "logs/levels/session_log_levels.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// Moves the caret to the next or previous line of a level, or of the filter's visible lines, and
// wraps around at the ends of the document. NavigateLogLevel turns the command into a Navigation
// and finds a line through the filter list, the level index or the text; Report then jumps to it
// and writes the status text. Without an index the search may run in the background, and its
// callback finishes the move later from where the caret is by then.
struct Navigation {
  int64_t mask = 0;  // 0: the level filter's visible lines
  bool forward = true;
  bool errors = false;
};

Navigation NavigationOf(int64_t id) {
  switch (id) {
    case Cmd_NextError:
      return {kLevelMaskErrors, true, true};
    case Cmd_PreviousError:
      return {kLevelMaskErrors, false, true};
    case Cmd_NextWarning:
      return {kLevelWarn, true, false};
    case Cmd_PreviousWarning:
      return {kLevelWarn, false, false};
    case Cmd_NextVisibleLine:
      return {0, true, false};
    default:
      // Stands for the previous visible line; NavigateLogLevel has already refused ids outside the
      // range.
      return {0, false, false};
  }
}

int64_t ByIndex(EditorSession* s, const Navigation& n, int64_t line) {
  return n.forward ? FindNextLineWithLevels(s, n.mask, line) : FindPrevLineWithLevels(s, n.mask, line);
}

int64_t ByScan(EditorSession* s, const Navigation& n, int64_t line) {
  return n.forward ? FindNextMatchingLineByScan(s, n.mask, line) : FindPrevMatchingLineByScan(s, n.mask, line);
}

// Forward from the caret, then around from the start (backward: from the end).
int64_t Search(EditorSession* s, const Navigation& n, int64_t caret, bool indexed) {
  // The second pass covers the whole document, including the caret's own line. With 100 lines, a
  // match only at 10 and the caret at 40, the forward pass finds nothing and the pass from -1
  // finds 10; backward, the second pass starts from 100.
  const int64_t wrapFrom = n.forward ? -1 : GetSessionLineCountOrZero(s);
  for (const int64_t from : {caret, wrapFrom}) {
    // The published index is the document's: reading the text would find what it lists.
    const int64_t found = indexed ? ByIndex(s, n, from) : ByScan(s, n, from);
    if (found >= 0) return found;
  }
  return -1;
}

void Report(EditorSession* s, const Navigation& n, int64_t found, bool indexed) {
  if (found < 0) {
    Document_Core::ShowStatusText(u"No more matches");
    return;
  }
  // The jump refreshes the status line itself, so the message is written after it.
  JumpToLine(s, found);
  if (!n.errors) return;
  if (indexed)
    Document_Core::ShowStatusText(u"Error " + FormatIntU16(IndexedErrorLinesUpTo(s, found)) + u" of " +
                                  FormatIntU16(IndexedErrorLineCount(s)));
  else
    Document_Core::ShowStatusText(u"Error line " + FormatIntU16(found + 1));
}

}  // namespace

int64_t PickWrappedLine(const std::vector<int64_t>& lines, int64_t line, bool forward) {
  if (lines.empty()) return -1;
  if (forward) {
    const auto it = std::upper_bound(lines.begin(), lines.end(), line);
    return it == lines.end() ? lines.front() : *it;
  }
  const auto it = std::lower_bound(lines.begin(), lines.end(), line);
  return it == lines.begin() ? lines.back() : *(it - 1);
}

int NavigateLogLevel(EditorSession* s, int64_t id) {
  if (!s || id < Cmd_NextError || id > Cmd_PreviousVisibleLine) return 0;
  const Navigation n = NavigationOf(id);
  const int64_t caret = CaretOf(s).caretLine;
  if (n.mask == 0) {
    // While a filter still waits for its scan it is not active, so there are no visible lines to
    // step through and nothing happens.
    if (!SessionLogLevelsOf(s).levelFilterActive) return 0;
    Report(s, n, PickWrappedLine(SessionLogLevelsOf(s).levelFilterLines, caret, n.forward), false);
    return 0;
  }
  const bool indexed = HasLevelIndex(s);
  if (!indexed) {
    LevelScanRequest request;
    request.mask = n.mask;
    request.navigation = true;
    // The navigation is captured by value because the callback can run after this call has
    // returned. An index published in the meantime is used instead of the scanned lines, which
    // also gives the "Error N of M" text.
    request.done = [n](EditorSession* session, std::vector<int64_t>&& lines) {
      if (!HasLevelIndex(session))
        Report(session, n, PickWrappedLine(lines, CaretOf(session).caretLine, n.forward), false);
      else
        Report(session, n, Search(session, n, CaretOf(session).caretLine, true), true);
    };
    if (StartLevelTextScan(s, std::move(request))) return 0;
  }
  Report(s, n, Search(s, n, caret, indexed), indexed);
  return 0;
}

// Returns the line moved to, 0 for a null session or a negative line, and the line count without
// moving when the line is past the end.
int64_t JumpToLine(EditorSession* s, int64_t line) {
  if (!s || line < 0) return 0;
  const int64_t count = GetSessionLineCountOrZero(s);
  if (line >= count) return count;
  SessionCaretState& c = CaretOf(s);
  const int64_t pos = LineColToSessionPos(s, line, 0);
  c.caretLine = line;
  c.caretColumn = 0;
  // Anchor and active end at the same position leave an empty selection; the stream and rectangle
  // selections are cleared with it.
  c.selectionAnchor = c.selectionActive = pos;
  c.hasStreamSelection = 0;
  RectSelectionOf(s).shown = 0;
  CallSlot(G_SessionHooks.clampCaret, s);
  const SessionLogLevels& l = SessionLogLevelsOf(s);
  // A line hidden by the active filter still gets the caret, but the call returns before the
  // redraw and the status line refresh. The search relies on the filter list being ascending.
  if (l.levelFilterActive && !std::binary_search(l.levelFilterLines.begin(), l.levelFilterLines.end(), line))
    return line;
  MarkSessionChanged(s, kDirtyContent | kDirtyRepaint);
  if (G_ActiveTab && G_ActiveTab->activeSession == s) CallSlot(G_LogIndexViewSlots.refreshActiveView, s);
  CallSlot(G_SessionHooks.refreshStatusLine);
  return line;
}
