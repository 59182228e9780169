// A line edit whose programmatic text is laid out when it is needed; see ui_line_edit.h.
#include "platform/ui/text/ui_line_edit.h"

#include <QAccessible>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include "platform/ui/text/ui_flat_frame_style.h"
#include "platform/ui/text/ui_text_cache.h"

namespace Ui::Detail {

namespace {

// The events after which the widget shows, edits or reports its own text.
bool NeedsWidgetText(QEvent::Type type) {
  switch (type) {
    case QEvent::Paint:
    case QEvent::FocusIn:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Timer:
      return true;
    default:
      return false;
  }
}

}  // namespace

LineEdit::LineEdit(const QString& text) : QLineEdit(text) {
  if (QStyle* flat = FlatFrameStyle()) setStyle(flat);
  QObject::connect(this, &QLineEdit::textChanged, this, [this] {
    if (!flushing_) TextChanged();
  });
}

QString LineEdit::Text() const { return waiting_ ? *waiting_ : text(); }

void LineEdit::SetTextLater(const QString& text) {
  const QString cut = text.size() > maxLength() ? text.left(maxLength()) : text;
  const bool changed = cut != Text();
  if (hasFocus() || QAccessible::isActive()) {
    waiting_.reset();
    setText(cut);  // announces the change itself
    ShowStartIfReadOnly();
    return;
  }
  // Kept even when unchanged: setText also puts the cursor at the end and forgets the undo steps.
  waiting_ = cut;
  update();  // the next paint takes it (none comes while the field is hidden or out of view)
  if (changed) TextChanged();
}

void LineEdit::Flush() {
  if (!waiting_) return;
  const QString text = std::move(*waiting_);
  waiting_.reset();
  flushing_ = true;
  setText(text);
  flushing_ = false;
  ShowStartIfReadOnly();
}

void LineEdit::ShowStartIfReadOnly() {
  if (isReadOnly()) setCursorPosition(0);
}

void LineEdit::OnTextChange(std::function<void()> callback) { onChange_.push_back(std::move(callback)); }

void LineEdit::TextChanged() {
  // A callback may add another: run the ones there were.
  const size_t n = onChange_.size();
  for (size_t i = 0; i < n; ++i) onChange_[i]();
}

bool LineEdit::event(QEvent* e) {
  // A paint decides in paintEvent whether the widget needs its text.
  if (e->type() == QEvent::Paint || !NeedsWidgetText(e->type())) return QLineEdit::event(e);
  Flush();
  CatchUpOwnPaint();
  return QLineEdit::event(e);
}

void LineEdit::paintEvent(QPaintEvent* e) {
  if (!ownPaint_ && PaintFromPreparedText()) {
    paintedFromPrepared_ = true;
    return;
  }
  paintedFromPrepared_ = false;
  if (waiting_ && !testAttribute(Qt::WA_UpdatesDisabled)) {
    // Taken while painting: the paint under way shows it, so setText's repaint request is not
    // one more frame.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    Flush();
    setAttribute(Qt::WA_UpdatesDisabled, false);
  } else {
    Flush();
  }
  QLineEdit::paintEvent(e);
}

void LineEdit::CatchUpOwnPaint() {
  if (!paintedFromPrepared_ || width() < 1 || height() < 1) return;
  paintedFromPrepared_ = false;
  ownPaint_ = true;
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  render(&scratch, QPoint(), QRegion(0, 0, 1, 1), RenderFlags());
  ownPaint_ = false;
}

bool LineEdit::PaintFromPreparedText() {
  // Where QLineEdit::paintEvent would draw more than the panel and one line of text, or place it
  // by state this widget does not see (its scroll offset, a selection, a side widget's margin).
  if (hasFocus() || echoMode() != Normal || !inputMask().isEmpty() || !actions().isEmpty() || isClearButtonEnabled() ||
      (!waiting_ && hasSelectedText()) || style() != FlatFrameStyle())
    return false;
  const QString text = Text();
  if (text.isEmpty() && !placeholderText().isEmpty()) return false;
  PreparedLine line;
  if (!PrepareLineText(this, font(), text.toStdU16String(), &line)) return false;

  // From here on as QLineEdit::paintEvent: the panel, the contents rectangle, the line's box.
  constexpr int kVerticalMargin = 1, kHorizontalMargin = 2;  // QLineEditPrivate's margins
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
  const QFontMetrics fm = fontMetrics();
  const int fmHeight = qMax(line.boundingHeight, fm.height());
  const Qt::Alignment va = QStyle::visualAlignment(layoutDirection(), alignment());
  const Qt::Alignment vertical = va & Qt::AlignVertical_Mask;
  int vscroll = r.y() + (r.height() - fmHeight + 1) / 2;
  if (vertical == Qt::AlignBottom) vscroll = r.y() + r.height() - fmHeight - kVerticalMargin;
  else if (vertical == Qt::AlignTop) vscroll = r.y() + kVerticalMargin;
  const QRect lineRect(r.x() + kHorizontalMargin, vscroll, r.width() - 2 * kHorizontalMargin, fmHeight);
  const int widthUsed = line.advance + 1;
  // A text wider than the line scrolls by the caret: the widget's own paint knows where. Two
  // pixels kept free, so a text that only just fits is never one the widget measures as wider.
  if (widthUsed + 2 > lineRect.width()) return false;
  const Qt::Alignment horizontal = va & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask);
  int hscroll = 0;
  if (horizontal == Qt::AlignRight) hscroll = widthUsed - lineRect.width() + 1;
  else if (horizontal == Qt::AlignHCenter) hscroll = (widthUsed - lineRect.width()) / 2;

  QPainter p(this);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
  p.setClipRect(r);
  if (!line.layout) return true;
  const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll, qRound(line.ascent) - fm.ascent());
  p.setPen(palette().text().color());
  line.layout->draw(&p, topLeft, {}, r);
  return true;
}

LineEdit* FlushedLineEdit(QWidget* widget) {
  auto* e = dynamic_cast<LineEdit*>(widget);
  if (e) e->Flush();
  return e;
}

}  // namespace Ui::Detail
