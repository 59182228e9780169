// The tab bar canvas; see tab_bar_canvas.h.
#include "view/ui/tab_bar_canvas.h"

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/editing/session_change_pass.h"
#include "view/paint/draw_list.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/ui/draw_list_painter.h"
#include "view/ui/editor_canvas.h"
#include "view/rows/session_view_layout.h"

namespace {

bool BarExists() { return Ui::HasGuiContext() && Ui::IsGadget(kTabBarGadget); }

// The bar's width in pixels: the gadget's size is in window units.
int64_t BarWidthPx() { return TabUnits(Ui::GadgetWidth(kTabBarGadget)); }

template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}

}  // namespace

void DrawTabBar() {
  if (!BarExists()) return;
  const int64_t W = Ui::GadgetWidth(kTabBarGadget), H = Ui::GadgetHeight(kTabBarGadget);
  if (W < 1 || H < 1 || !Ui::StartDrawingCanvas(kTabBarGadget)) return;
  if (G_TabBarFont >= 0) Ui::DrawingFont(G_TabBarFont);
  DrawList list;
  LayoutTabBar(W, H, Ui::TextHeight(u"Mg"), list);
  PaintDrawList(list);
  Ui::StopDrawing();
}

int TabBarHitTestGadget(int64_t x, TabHit* hit) {
  if (!BarExists()) return 0;
  return TabBarHitTest(x, BarWidthPx(), hit);
}

void ScrollActiveTabIntoViewGadget() {
  if (BarExists()) ScrollActiveTabIntoView(BarWidthPx());
}

void RefreshAfterTabSwitch(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  // What the tab's new text or state asks of the caches is done now; the paint below draws it,
  // which the end of the event would otherwise paint a second time.
  TryApplyPendingSessionResultsBeforePaint(s);
  ViewLayoutOf(s).gutterWidthPx = GetLineNumberGutterWidth(s);
  Document_Core::RedetectSessionLanguage(s, 0);
  if (IsLineFilterActive(s)) Call(G_ViewSearchSlots.applyLineFilter, s, 1);
  if (G_ViewShellSlots.findBarVisible && G_ViewShellSlots.findBarVisible()) Call(G_ViewShellSlots.findBarSyncFromSession, s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  const int64_t paints = ActiveEditorPaintCount();
  UpdateVerticalScrollBars();
  ScrollActiveTabIntoViewGadget();
  DrawTabBar();
  // A scroll bar that came or went laid the window out again, which painted the editor as it is
  // now: a second paint would draw the same.
  if (ActiveEditorPaintCount() == paints) PaintActiveEditor();
  ShellUpdateStatusBar();
  ShellUpdateMainWindowTitle(s);
  UpdateCommandStates();
  Call(G_ViewShellSlots.updateModeMenuChecks);
  Call(Document_Core::G_DocumentHooks.updateEncodingMenuChecks, s);
}
