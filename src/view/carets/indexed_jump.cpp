// Far jumps in a mapped file being indexed; see indexed_jump.h.
#include "view/carets/indexed_jump.h"

#include <algorithm>

#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/split_panes.h"
#include "view/state/pane_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/state/caret_state.h"

namespace {

int64_t PaneRows(EditorSession* s, int64_t pane) {
  return std::max<int64_t>(1, IsSplitViewActive(s) ? GetPaneVisibleRows(pane, s) : G_VisibleRows);
}

int64_t PaneTop(EditorSession* s, int64_t pane) {
  return pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue;
}

// Rows are the file's lines (no filter or sort over them), so a row's line is known without the index.
bool JumpsWaitForTheIndex(EditorSession* s) { return IsMappedLargeFile(s) && RowsAreDocumentLines(s); }

bool Reaches(EditorSession* s, int64_t line) { return LargeFile_Buffer::IsLineWithinReach(s->largeIndex, line) != 0; }
bool ReachesOffset(EditorSession* s, int64_t pos) {
  return LargeFile_Buffer::IsOffsetWithinReach(s->largeIndex, pos) != 0;
}

// The painters read a few rows below the page (the grid counts the columns of the next rows): a
// page this far above the index's end reads only known lines.
constexpr int64_t kRowsReadBelowPage = 64;

// The last line the caret may stand on meanwhile, the bottom of the known rows.
int64_t LastKnownLine(EditorSession* s) {
  return std::max<int64_t>(0, LargeFile_Buffer::KnownLineCount(s->largeIndex) - kRowsReadBelowPage - 1);
}

// The highest top whose rows are known, or the pane's own when it is further on.
int64_t KnownTop(EditorSession* s, int64_t pane) {
  return std::max(PaneTop(s, pane), LastKnownLine(s) + 1 - PaneRows(s, pane));
}

void Keep(EditorSession* s, int64_t line, int64_t pane, int64_t movesCaret, int64_t shownTop) {
  SessionPaneState& p = PaneStateOf(s);
  p.jumpShownCaret = CaretOf(s).caretLine;
  p.jumpLine = line;
  p.jumpPane = pane;
  p.jumpMovesCaret = movesCaret;
  p.jumpShownTop = shownTop;
}

// Drops the kept jump, and a Document End waiting for the whole index (view/state/document_end.h):
// the newest jump is the one the user wants.
void Drop(EditorSession* s) {
  PaneStateOf(s).jumpLine = -1;
  PaneStateOf(s).jumpFrom = -1;
  CaretOf(s).goToEndWhenIndexed = 0;
}

void MoveCaretToLineStart(EditorSession* s, int64_t line) {
  CaretOf(s).selectionAnchor = 0;
  CaretOf(s).selectionActive = 0;
  CaretOf(s).hasStreamSelection = 0;
  RectSelectionOf(s).shown = 0;
  CaretOf(s).caretLine = line;
  CaretOf(s).caretColumn = 0;
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  RefreshActiveEditor();
}

int64_t ActivePane(EditorSession* s) {
  return PaneStateOf(s).splitMode != 0 && PaneStateOf(s).activePane == 1 ? 1 : 0;
}

}  // namespace

int64_t TopWithinIndexReach(EditorSession* s, int64_t pane, int64_t top) {
  if (!s || !JumpsWaitForTheIndex(s) || Reaches(s, top + PaneRows(s, pane))) {
    if (s) Drop(s);
    return top;
  }
  const int64_t shown = std::min(top, KnownTop(s, pane));
  Keep(s, top, pane, 0, shown);
  return shown;
}

void PutCaretAtLineStart(EditorSession* s, int64_t line) {
  if (!s) return;
  line = std::clamp<int64_t>(line, 0, std::max<int64_t>(1, GetSessionLineCount(s)) - 1);
  if (!JumpsWaitForTheIndex(s) || Reaches(s, line + 1)) {
    Drop(s);
    MoveCaretToLineStart(s, line);
    return;
  }
  // Meanwhile the caret stands on the last line known, at the bottom of the known rows.
  const int64_t pane = ActivePane(s);
  MoveCaretToLineStart(s, LastKnownLine(s));
  Keep(s, line, pane, 1, PaneTop(s, pane));
}

bool KeepSelectionPastIndexReach(EditorSession* s, int64_t from, int64_t to, int caretAtEnd, OffsetSelect select) {
  if (!s || !select) return false;
  if (!IsMappedLargeFile(s) || ReachesOffset(s, std::max(from, to))) {
    Drop(s);
    return false;
  }
  // Meanwhile the caret stands on the last line known, as for a far line, where rows are lines.
  const int64_t pane = ActivePane(s);
  if (JumpsWaitForTheIndex(s)) MoveCaretToLineStart(s, LastKnownLine(s));
  Keep(s, -1, pane, 1, PaneTop(s, pane));
  SessionPaneState& p = PaneStateOf(s);
  p.jumpFrom = from;
  p.jumpTo = to;
  p.jumpCaretAtEnd = caretAtEnd;
  p.jumpSelect = select;
  ShellUpdateStatusBar();
  return true;
}

bool HasKeptJump(EditorSession* s) {
  return s && (PaneStateOf(s).jumpLine >= 0 || PaneStateOf(s).jumpFrom >= 0 || CaretOf(s).goToEndWhenIndexed);
}

bool DropKeptJump(EditorSession* s) {
  if (!HasKeptJump(s)) return false;
  Drop(s);
  ShellUpdateStatusBar();
  return true;
}

void MakeJumpWithinIndexReach(EditorSession* s) {
  if (!s || (PaneStateOf(s).jumpLine < 0 && PaneStateOf(s).jumpFrom < 0)) return;
  const SessionPaneState p = PaneStateOf(s);
  const bool byOffset = p.jumpFrom >= 0;
  const bool stillWanted = s == GetSessionOrActive(nullptr) &&
                           (byOffset ? IsMappedLargeFile(s) != 0 : JumpsWaitForTheIndex(s)) &&
                           PaneTop(s, p.jumpPane) == p.jumpShownTop &&
                           (!p.jumpMovesCaret || CaretOf(s).caretLine == p.jumpShownCaret);
  if (!stillWanted) {
    Drop(s);
    return;
  }
  if (byOffset) {
    if (!ReachesOffset(s, std::max(p.jumpFrom, p.jumpTo))) return;
    Drop(s);
    p.jumpSelect(s, p.jumpFrom, p.jumpTo, p.jumpCaretAtEnd);
    RefreshActiveEditor();
    ShellUpdateStatusBar();
    return;
  }
  if (!Reaches(s, p.jumpLine + (p.jumpMovesCaret ? 1 : PaneRows(s, p.jumpPane)))) return;
  Drop(s);
  if (p.jumpMovesCaret) PutCaretAtLineStart(s, p.jumpLine);
  else ScrollSessionToTop(s, p.jumpPane, p.jumpLine);
}
