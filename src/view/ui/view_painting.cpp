// The painting registration; see view_painting.h.
#include "view/ui/view_painting.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "view/carets/caret_position.h"
#include "view/wiring/view_slots.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/ui/status_bar_output.h"
#include "view/ui/tab_bar_canvas.h"
#include "view/rows/session_view_layout.h"

// Connects repaint requests from the core, the progress status and the view's callers to the
// painters by storing forwarding lambdas in global records. Nothing is painted here; each painter
// runs when its slot is called. The lambdas capture nothing, so registering again stores
// equivalent ones, and several status hooks end in the same RenderStatusBar.
void RegisterViewPainting() {
  SessionHooks& session = G_SessionHooks;
  session.refreshActiveEditor = [] { PaintActiveEditor(); };
  session.editorCanvasExists = [] { return EditorCanvasExists(); };
  session.statusLineExists = [] { return StatusLineExists(); };
  session.refreshStatusLine = [] { RenderStatusBar(); };
  session.drawTabBar = [] { DrawTabBar(); };
  Document_Core::DocumentHooks& document = Document_Core::G_DocumentHooks;
  document.refreshAfterTabSwitch = [](EditorSession* s) { RefreshAfterTabSwitch(s); };
  document.refreshStatusBar = [] { RenderStatusBar(); };
  G_ProgressStatusSlots.updateStatusBar = [] { RenderStatusBar(); };
  G_ProgressStatusSlots.refreshScrollBars = [](EditorSession* s) {
    // The scroll state is refreshed before the bar is drawn, and force 0 requests no rebuild of
    // the overview marks.
    RefreshScrollBarCanvases(s, 0);
    DrawScrollBarCanvas(s, 0);
  };
  G_WorkerEventHooks.recomputeGutterWidth = [](EditorSession* s) {
    // Only stores the new width in the session's layout; it requests no paint.
    if (s) ViewLayoutOf(s).gutterWidthPx = GetLineNumberGutterWidth(s);
  };
  ViewWindowSlots& window = G_ViewWindowSlots;
  window.redrawEditorCanvas = [] { PaintEditorCanvas(); };
  window.updateVerticalScrollBars = [] { RefreshVerticalScrollBarCanvases(); };
  window.updateScrollBars = [](EditorSession* s, int force) { RefreshScrollBarCanvases(s, force); };
}
