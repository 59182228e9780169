// The split divider's drag; see split_divider_drag.h.
#include "shell/window/split_divider_drag.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "view/ui/editor_canvas.h"
#include "view/rows/split_panes.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

namespace {

// Mode 2 has one pane above the other, so its divider moves along y. Any other mode is measured
// along x; mode 0, no split, is turned away before a drag can begin.
bool Stacked(const EditorSession* s) { return PaneStateOf(s).splitMode == 2; }

int ResizeCursor(const EditorSession* s) { return Stacked(s) ? Ui::Cursor_SizeNS : Ui::Cursor_SizeWE; }

}  // namespace

int BeginSplitDividerDrag(EditorSession* s, int x, int y) {
  if (!s || PaneStateOf(s).splitMode == 0 || !IsOverSplitGap(x, y, s)) return 0;
  SessionViewLayout& v = ViewLayoutOf(s);
  v.splitterDragActive = 1;
  // The press point and the ratio at that moment stay fixed for the whole drag. Each move is
  // measured from them and not from the move before, so rounding does not add up and a divider
  // held at its limit follows again once the pointer comes back.
  v.splitterDragStartX = x;
  v.splitterDragStartY = y;
  v.splitterDragStartRatio = GetSplitRatio(s);
  // With the mouse captured, moves keep arriving when the pointer leaves the canvas during the
  // drag.
  Ui::CaptureGadgetMouse(Gadget_EditorCanvas);
  Ui::SetCurrentCursor(ResizeCursor(s));
  return 1;
}

void DragSplitDivider(EditorSession* s, int x, int y) {
  if (!s || !ViewLayoutOf(s).splitterDragActive || !Ui::IsGadget(Gadget_EditorCanvas)) return;
  SessionViewLayout& v = ViewLayoutOf(s);
  const bool stacked = Stacked(s);
  // The gap's own pixels belong to neither pane and are taken off. Stacked, a canvas 606 high
  // leaves 600, so 60 pixels down from ratio 0.5 gives 0.6.
  const int64_t extent = stacked ? Ui::GadgetHeight(Gadget_EditorCanvas) - 6
                                 : Ui::GadgetWidth(Gadget_EditorCanvas) - GetSplitGapWidth(s);
  const int64_t travel = stacked ? y - v.splitterDragStartY : x - v.splitterDragStartX;
  Ui::SetCurrentCursor(ResizeCursor(s));
  // A canvas no larger than the gap has no room to share out; leaving here also keeps the division
  // below from a zero divisor.
  if (extent < 1) return;
  v.splitRatio = std::clamp(v.splitterDragStartRatio + float(travel) / float(extent), 0.05f, 0.95f);
  ClampSplitPaneTopLines(s);
  LayoutMainWindow(s);
  PaintActiveEditor();
}
