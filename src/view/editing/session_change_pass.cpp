// The change-notification pass; see session_change_pass.h.
#include "view/editing/session_change_pass.h"

#include "core/document/session/editor_session.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_lines.h"
#include "view/paint/session_viewport.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_marks_state.h"
#include "search/state/find_texts_state.h"

namespace {

// One slot of the session's own serials serves as the flag, so a pass running on one session does
// not hold back another's.
int64_t& ReentryFlag(EditorSession* s) { return s->serials.editQueue[3]; }

bool IsActiveWithCanvas(EditorSession* s) {
  const auto& exists = G_SessionHooks.editorCanvasExists;
  return s == GetSessionOrActive(nullptr) && exists && exists();
}

// The return value is 0 on every path, so it does not tell a caller whether anything was applied.
// Re-entry is not checked here; TryApplyPending does that before it calls.
int ApplyPending(EditorSession* s, bool paint) {
  if (!s) return 0;
  BeforeSessionChange();
  const bool published = G_ViewTabularSlots.publishStagedResults && G_ViewTabularSlots.publishStagedResults(s);
  int64_t flags = s->document.dirtyFlags;
  // Published results count as a change of everything, so the pass goes on even when no flag was
  // set.
  if (published) flags |= kDirtyAll;
  if (flags == 0) return 0;
  // Cleared before the work starts: a flag that one of the calls below raises stays set for a
  // later pass instead of being wiped at the end.
  s->document.dirtyFlags = 0;
  if (flags & kDirtyLevelFilter) {
    if (G_ViewDataToolsSlots.rebuildLevelFilterLines) G_ViewDataToolsSlots.rebuildLevelFilterLines(s);
    if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
    // Must come before the next test, so that a level-filter change on its own still trims the
    // line cache and restamps the revisions.
    flags |= kDirtyContent;
  }
  if (flags & (kDirtyContent | kDirtyLines)) {
    TrimViewportCache(s);
    SessionViewportOf(s).cacheRevision = s->serials.textRevision;
    FindTextsOf(s).matchCacheRevision = s->serials.textRevision;
    if (!LineFilterOf(s).filterState[1]) LineFilterOf(s).filterRevision = s->serials.textRevision;
  }
  if (paint && (flags & (kDirtyContent | kDirtyLines | kDirtyRepaint)) && IsActiveWithCanvas(s)) {
    if (SessionViewportOf(s).firstDirtyRow < 0) InvalidateVisibleRows(s);
    else RedrawEditorCanvas();
  }
  if ((flags & kDirtyMatchMarkers) && s == GetSessionOrActive(nullptr) && FindMarksOf(s).matchesByLine.size() < 20001)
    UpdateScrollBars(s, 0);
  // The repaint above may have covered only the marked rows; published results invalidate every
  // visible row.
  if (paint && published && IsActiveWithCanvas(s)) InvalidateVisibleRows(s);
  return 0;
}

void TryApplyPending(EditorSession* s, bool paint) {
  if (!s) return;
  BeforeSessionChange();
  if (s->document.dirtyFlags == 0 || ReentryFlag(s)) return;
  // A nested call for the same session returns at the test above and leaves its flags pending.
  ReentryFlag(s) = 1;
  ApplyPending(s, paint);
  ReentryFlag(s) = 0;
}

}  // namespace

void TryApplyPendingSessionResults(EditorSession* s) { TryApplyPending(s, true); }

void TryApplyPendingSessionResultsBeforePaint(EditorSession* s) { TryApplyPending(s, false); }

int ApplyPendingSessionResults(EditorSession* s) { return ApplyPending(s, true); }
