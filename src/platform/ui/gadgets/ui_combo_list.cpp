// The list of a drop-down: its width and opening it from the keyboard; see ui_gadgets.h.
#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_private.h"

namespace Ui {

namespace {

// Measures a drop-down's texts, sets the least width of its list, opens the list and reports its
// width while open. Each function finds the combo box by gadget number through ComboOf, and a
// number that is unknown or belongs to another kind of widget gives 0 or does nothing.
QComboBox* ComboOf(int gadget) {
  Detail::GadgetRec* g = Detail::FindGadget(gadget);
  return g ? qobject_cast<QComboBox*>(g->widget.data()) : nullptr;
}

}  // namespace

int ComboItemsTextWidth(int gadget) {
  QComboBox* c = ComboOf(gadget);
  if (!c) return 0;
  const QFontMetrics metrics(c->font());
  int widest = 0;
  // Only the text counts, without icons or the frame; an empty list gives 0.
  for (int i = 0; i < c->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(c->itemText(i)));
  return widest;
}

int ComboWidthForText(int gadget, const std::u16string& text) {
  QComboBox* c = ComboOf(gadget);
  if (!c) return 0;
  // The style's own frame and arrow around the text, as the control sizes itself.
  QStyleOptionComboBox option;
  option.initFrom(c);
  // An editable combo box may be given other space by the style than a plain one.
  option.editable = c->isEditable();
  option.currentText = QString::fromStdU16String(text);
  const QFontMetrics metrics(c->font());
  const QSize content(metrics.horizontalAdvance(option.currentText), metrics.height());
  return c->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, c).width();
}

void SetComboListMinimumWidth(int gadget, int width) {
  // A negative width counts as 0, which lifts the minimum.
  if (QComboBox* c = ComboOf(gadget); c && c->view()) c->view()->setMinimumWidth(std::max(0, width));
}

void OpenComboList(int gadget) {
  if (QComboBox* c = ComboOf(gadget); c && c->isEnabled() && c->isVisible()) c->showPopup();
}

int OpenComboListWidth(int gadget) {
  QComboBox* c = ComboOf(gadget);
  // The view can exist while the list is closed, so its visibility decides.
  return c && c->view() && c->view()->isVisible() ? c->view()->width() : 0;
}

}  // namespace Ui
