// Live Tail's follow switch; see live_tail_follow.h.
#include "view/carets/live_tail_follow.h"

#include <algorithm>

#include "core/document/editor_session.h"
#include "core/work/slot_call.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"

namespace {
constexpr int64_t kMessageMs = 2500;
}  // namespace

int ToggleLiveTailFollow(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s || !s->liveTail.LiveTailEnabledState) return 0;
  SessionLiveTail& tail = s->liveTail;
  tail.LiveTailFollowState = tail.LiveTailFollowState ? 0 : 1;
  if (tail.LiveTailFollowState) {
    SetPaneTopLine(0, std::max<int64_t>(0, GetDisplayLineCount(s, 0) - G_VisibleRows), s);
    const int64_t last = std::max<int64_t>(0, GetSessionLineCountOrZero(s) - 1);
    s->caret.caretLine = last;
    s->caret.caretColumn = GetSessionLineLength(s, last);
    ClampSessionCaret(s);
    EnsureCaretVisible(s);
    UpdateScrollBars(s, 1);
    RefreshActiveEditor();
    CallSlot(G_ViewShellSlots.showStatusMessage, u"Live Tail: following (auto-scroll on).", kMessageMs);
  } else {
    CallSlot(G_ViewShellSlots.showStatusMessage, u"Live Tail: frozen (auto-scroll paused).", kMessageMs);
  }
  ShellUpdateStatusBar();
  return 1;
}
