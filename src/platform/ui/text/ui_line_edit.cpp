// A line edit whose programmatic text is laid out when it is needed; see ui_line_edit.h.
#include "platform/ui/text/ui_line_edit.h"

#include <QAccessible>
#include <QEvent>

#include "platform/ui/text/ui_flat_frame_style.h"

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
  if (waiting_ && NeedsWidgetText(e->type())) {
    if (e->type() == QEvent::Paint && !testAttribute(Qt::WA_UpdatesDisabled)) {
      // Taken while painting: the paint under way shows it, so setText's repaint request is
      // not one more frame.
      setAttribute(Qt::WA_UpdatesDisabled, true);
      Flush();
      setAttribute(Qt::WA_UpdatesDisabled, false);
    } else {
      Flush();
    }
  }
  return QLineEdit::event(e);
}

LineEdit* FlushedLineEdit(QWidget* widget) {
  auto* e = dynamic_cast<LineEdit*>(widget);
  if (e) e->Flush();
  return e;
}

}  // namespace Ui::Detail
