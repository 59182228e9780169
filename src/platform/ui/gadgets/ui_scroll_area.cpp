// The scroll area gadget: see ui_scroll_area.h.
#include <QScrollArea>
#include <QScrollBar>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/gadgets/ui_scroll_area.h"

namespace Ui {

using namespace Detail;

// Builds a scrolling container from a QScrollArea and the inner widget it shows. The pair is
// registered as a Gadget_Container with the inner widget as child area, so the kind alone does not
// tell it from a plain container; the other functions also cast the widget and answer 0 or do
// nothing when that fails. Scroll positions live only in the two scroll bars, and a change of
// either one sends TypeChange.
int ScrollAreaGadget(int gadget, const Place& at, int innerWidth, int innerHeight, int step) {
  if (!EnsureGuiContext() || !ParentWidget(at)) return -1;
  const int n = ClaimGadgetNumber(gadget);
  if (n < 0) return -1;
  auto* area = new QScrollArea;
  auto* inner = new QWidget;
  // At least 1 pixel each way, so a live area never reports the 0 that means no scroll area.
  inner->resize(std::max(1, innerWidth), std::max(1, innerHeight));
  area->setWidget(inner);
  // The inner widget keeps the size set here instead of being stretched to the view; that
  // difference in size is what scrolls.
  area->setWidgetResizable(false);
  area->horizontalScrollBar()->setSingleStep(std::max(1, step));
  area->verticalScrollBar()->setSingleStep(std::max(1, step));
  for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
    QObject::connect(bar, &QScrollBar::valueChanged, area, [n] { EmitGadgetEvent(n, TypeChange); });
  return RegisterGadget(n, at, Gadget_Container, area, inner);
}

void SetScrollAreaInnerSize(int gadget, int innerWidth, int innerHeight) {
  GadgetRec* g = FindGadget(gadget);
  if (!g || !g->childArea || !qobject_cast<QScrollArea*>(g->widget.data())) return;
  // Shrinking can pull a scroll bar back into its new range, which sends TypeChange as a user's
  // scroll does.
  g->childArea->resize(std::max(1, innerWidth), std::max(1, innerHeight));
}

int ScrollAreaInnerWidth(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g && g->childArea && qobject_cast<QScrollArea*>(g->widget.data()) ? g->childArea->width() : 0;
}

int ScrollAreaInnerHeight(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  return g && g->childArea && qobject_cast<QScrollArea*>(g->widget.data()) ? g->childArea->height() : 0;
}

namespace {

QScrollArea* AreaOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  // qobject_cast answers null for any other widget, which rejects ordinary containers.
  return g && g->childArea ? qobject_cast<QScrollArea*>(g->widget.data()) : nullptr;
}

}  // namespace

int ScrollAreaScrollX(int gadget) {
  QScrollArea* a = AreaOf(gadget);
  return a ? a->horizontalScrollBar()->value() : 0;
}

int ScrollAreaScrollY(int gadget) {
  QScrollArea* a = AreaOf(gadget);
  return a ? a->verticalScrollBar()->value() : 0;
}

int ScrollAreaViewWidth(int gadget) {
  QScrollArea* a = AreaOf(gadget);
  return a ? a->viewport()->width() : 0;
}

int ScrollAreaViewHeight(int gadget) {
  QScrollArea* a = AreaOf(gadget);
  return a ? a->viewport()->height() : 0;
}

void SetScrollAreaScroll(int gadget, int x, int y) {
  if (QScrollArea* a = AreaOf(gadget)) {
    // The bars clamp to their range: 1000 inner pixels in a 300 pixel view stop at 700. Moving
    // both ways sends two events, x first.
    a->horizontalScrollBar()->setValue(x);
    a->verticalScrollBar()->setValue(y);
  }
}

}  // namespace Ui
