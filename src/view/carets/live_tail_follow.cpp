// Live Tail's follow switch; see live_tail_follow.h.
#include "view/carets/live_tail_follow.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/slot_call.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/indexed_jump.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {
// Every top row asked for is turned into one the pane can hold, and Live Tail's follow flag is set
// from the result. ScrollSessionToTop clamps the top, lets the index hold it back, stores it and
// then compares it with the highest top. ToggleLiveTailFollow works the other way round: it flips
// the flag first, and only when that turns following on does FollowLiveTailEnd move pane 0 and the
// caret.
constexpr int64_t kMessageMs = 2500;

void Say(const char16_t* text) {
  CallSlot(G_ViewShellSlots.showStatusMessage, text, kMessageMs);
  ShellUpdateStatusBar();
}

int64_t PaneRows(EditorSession* s, int64_t pane) {
  return std::max<int64_t>(1, IsSplitViewActive(s) ? GetPaneVisibleRows(pane, s) : G_VisibleRows);
}

int64_t PaneTop(EditorSession* s, int64_t pane) {
  return pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue;
}
}  // namespace

void FollowLiveTailEnd(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s) return;
  SetPaneTopLine(0, HighestPaneTop(s, 0), s);
  const int64_t last = std::max<int64_t>(0, GetSessionLineCountOrZero(s) - 1);
  CaretOf(s).caretLine = last;
  CaretOf(s).caretColumn = GetSessionLineLength(s, last);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
}

int ToggleLiveTailFollow(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s || !LiveTailOf(s).LiveTailEnabledState) return 0;
  SessionLiveTail& tail = LiveTailOf(s);
  tail.LiveTailFollowState = tail.LiveTailFollowState ? 0 : 1;
  if (tail.LiveTailFollowState) {
    FollowLiveTailEnd(s);
    UpdateScrollBars(s, 1);
    RefreshActiveEditor();
    Say(u"Live Tail: following (auto-scroll on).");
  } else {
    Say(u"Live Tail: frozen (auto-scroll paused).");
  }
  return 1;
}

int64_t HighestPaneTop(EditorSession* s, int64_t pane) {
  if (!s) return 0;
  // 100 display rows in a pane of 30 give 70; 20 rows give -10, raised to 0.
  return std::max<int64_t>(0, GetDisplayLineCount(s, pane) - PaneRows(s, pane));
}

void ScrollSessionToTop(EditorSession* session, int64_t pane, int64_t top) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s || (pane == 1 && !IsSplitViewActive(s))) return;
  const int64_t highest = HighestPaneTop(s, pane);
  // A top far past a mapped file's index waits for the indexing thread (view/carets/indexed_jump.h).
  const int64_t next = TopWithinIndexReach(s, pane, std::clamp<int64_t>(top, 0, highest));
  // An unchanged top skips the cell commit and the preview, but still runs the Live Tail test and
  // the redraw below.
  if (next != PaneTop(s, pane)) {
    if (TableModeOf(s).CsvEditModeActive) CallSlot(G_ViewTabularSlots.commitCsvCellEdit, s);
    if (pane == 1 || IsSplitViewActive(s)) SetPaneTopLine(pane, next, s);
    else PaneStateOf(s).TopLineValue = next;
    SchedulePreviewUpdate(s, next);
  }
  SessionLiveTail& tail = LiveTailOf(s);
  if (tail.LiveTailEnabledState) {
    // Testing the flag as well makes the message appear only on a change. With a highest top of
    // 70, stopping at 69 freezes and 70 follows again. A top the index held back is below the
    // highest, so it counts as not at the end.
    if (next >= highest && !tail.LiveTailFollowState) {
      tail.LiveTailFollowState = 1;
      Say(u"Live Tail: following (auto-scroll on).");
    } else if (next < highest && tail.LiveTailFollowState) {
      tail.LiveTailFollowState = 0;
      Say(u"Live Tail: frozen (auto-scroll paused).");
    }
  }
  UpdateScrollBars(s, 0);
  RefreshActiveEditor();
}
