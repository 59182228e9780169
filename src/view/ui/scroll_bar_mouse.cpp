// The mouse on the scroll bars; see scroll_bar_mouse.h.
#include "view/ui/scroll_bar_mouse.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/split_panes.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/state/pane_state.h"

namespace {

constexpr int64_t kWheelLines = 3;  // rows or columns per notch, as on the editor canvas

int PaneOf(const int (&gadgets)[2], int gadget) { return gadget == gadgets[1] ? 1 : 0; }

// A move over a bar while its thumb is dragged: followed while the left button is held; without
// the button the release went elsewhere, and the drag ends.
void FollowDrag(EditorSession* s, ScrollBarDrag& d, int pane, int64_t pointer, const Ui::UiEvent& e, void (*end)(),
                void (*step)(EditorSession*)) {
  if (!d.active || d.pane != pane) return;
  if (!(e.buttons & Ui::ButtonLeft)) {
    end();
    return;
  }
  d.pointer = pointer;
  step(s);
}

void OnVerticalBar(EditorSession* s, const Ui::UiEvent& e) {
  const int pane = PaneOf(kVScrollGadget, e.gadget);
  switch (e.type) {
    case Ui::TypeLeftButtonDown:
    case Ui::TypeLeftDoubleClick:  // the second press of a quick pair pages again
      HandleVScrollBarPress(s, pane, e.mouseY, (e.modifiers & Ui::ModCtrl) != 0);
      return;
    case Ui::TypeMiddleButtonDown: HandleVScrollBarPress(s, pane, e.mouseY, 1); return;
    case Ui::TypeMouseMove:
      FollowDrag(s, G_ScrollBarDrag, pane, e.mouseY, e, EndVScrollBarDrag, HandleScrollbarGadgetEvent);
      return;
    case Ui::TypeLeftButtonUp:
    case Ui::TypeLostFocus: EndVScrollBarDrag(); return;
    case Ui::TypeMouseWheel: {
      if (!s || e.wheelNotches == 0 || (pane == 1 && !IsSplitViewActive(s))) return;
      const int64_t top = pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue;
      ScrollSessionToTop(s, pane, top - int64_t(e.wheelNotches) * kWheelLines);
      return;
    }
    default: return;
  }
}

void OnHorizontalBar(EditorSession* s, const Ui::UiEvent& e) {
  const int pane = PaneOf(kHScrollGadget, e.gadget);
  switch (e.type) {
    case Ui::TypeLeftButtonDown:
    case Ui::TypeLeftDoubleClick: HandleHScrollBarPress(s, pane, e.mouseX); return;
    case Ui::TypeMouseMove:
      FollowDrag(s, G_HScrollBarDrag, pane, e.mouseX, e, EndHScrollBarDrag, HandleHScrollBarEvent);
      return;
    case Ui::TypeLeftButtonUp:
    case Ui::TypeLostFocus: EndHScrollBarDrag(); return;
    case Ui::TypeMouseWheel:
      if (e.wheelNotches != 0) ScrollHScrollBarBy(s, pane, -int64_t(e.wheelNotches) * kWheelLines);
      return;
    default: return;
  }
}

}  // namespace

int IsScrollBarGadget(int gadget) {
  return gadget == kVScrollGadget[0] || gadget == kVScrollGadget[1] || gadget == kHScrollGadget[0] ||
                 gadget == kHScrollGadget[1]
             ? 1
             : 0;
}

void HandleScrollBarMouseEvent(EditorSession* s, const Ui::UiEvent& e) {
  if (e.gadget == kVScrollGadget[0] || e.gadget == kVScrollGadget[1]) OnVerticalBar(s, e);
  else if (e.gadget == kHScrollGadget[0] || e.gadget == kHScrollGadget[1]) OnHorizontalBar(s, e);
}
