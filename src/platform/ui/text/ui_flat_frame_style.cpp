// The line edits' flat panel; see ui_flat_frame_style.h.
#include "platform/ui/text/ui_flat_frame_style.h"

#include <QComboBox>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace Ui::Detail {

namespace {

class FlatFrame : public QProxyStyle {
 public:
  explicit FlatFrame(QStyle* base) : QProxyStyle(base) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A combo box draws the panel of its own line edit.
    const bool inCombo = widget && qobject_cast<const QComboBox*>(widget->parentWidget());
    if (element != PE_PanelLineEdit || !panel || inCombo) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect r = option->rect;
    painter->fillRect(panel->lineWidth > 0 ? r.adjusted(1, 1, -1, -1) : r, option->palette.base());
    if (panel->lineWidth > 0) {
      // The default style's outline colours: the highlight when focused, else the darkened window.
      const QColor outline = option->state & State_HasFocus ? option->palette.highlight().color().darker(125)
                                                            : option->palette.window().color().darker(140);
      // Four filled edges: a pen's rectangle goes through the stroker.
      painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), outline);
      painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), outline);
      painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), outline);
      painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), outline);
    }
    painter->restore();
  }
};

}  // namespace

QStyle* FlatFrameStyle() {
  static QPointer<QStyle> style;
  if (!style && qApp) {
    style = new FlatFrame(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(qApp);
  }
  return style.data();
}

}  // namespace Ui::Detail
