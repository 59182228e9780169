// The canvas gadget: a widget backed by an image. Drawing goes into the image at any time
// (ui_drawing.cpp); a paint shows the image. Mouse, wheel, key, character and focus input become
// gadget events; with Canvas_AcceptDrop dropped local files are an Ev_WindowDrop of the canvas. With Canvas_ClaimTab, or a tab capture installed, Tab never moves the focus away.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui::Detail {

class Canvas : public QWidget {
 public:
  Canvas(int number, int flags) : number_(number), flags_(flags) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy((flags & (Canvas_Keyboard | Canvas_ClaimTab)) ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_InputMethodEnabled, (flags & Canvas_Keyboard) != 0);
    setAcceptDrops((flags & Canvas_AcceptDrop) != 0);
  }

  int number_;
  int flags_;
  QImage image_;
  int64_t drawCount_ = 0;  // drawings on the image and images made (CanvasDrawCount)
  int wheelRest_ = 0;
  // Tab capture: where Tab / Shift+Tab are posted.
  bool tabCapture_ = false;
  int tabWindow_ = -1, tabEvent_ = 0, shiftTabEvent_ = 0;

  // The image has the widget's size in device pixels (logical size times the device pixel
  // ratio), so drawing in logical coordinates stays sharp on high-density screens. It is made
  // when the canvas is first drawn on: a canvas never drawn (a hidden pane) shows white and
  // costs nothing, and the main window's layout passes at start-up do not refill its image.
  void EnsureImage(int w, int h, bool blank = false) {
    w = std::max(1, w);
    h = std::max(1, h);
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatioF());
    const QSize device(static_cast<int>(std::ceil(w * dpr)), static_cast<int>(std::ceil(h * dpr)));
    if (!image_.isNull() && image_.size() == device && image_.devicePixelRatio() == dpr) return;
    ++drawCount_;
    // Opaque (a canvas paints every pixel of its widget): the window's backing store takes it as a
    // plain copy of rows, where an image with alpha is blended pixel by pixel at every paint.
    QImage next(device, QImage::Format_RGB32);
    next.setDevicePixelRatio(dpr);
    if (blank) {
      image_ = std::move(next);
      return;
    }
    next.fill(Qt::white);
    if (!image_.isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
  }

 protected:
  bool event(QEvent* e) override {
    // Tab must be seen here, before the widget's own handling turns it into a focus move.
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        const bool shift = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
        if (tabCapture_) {
          if (tabWindow_ != -1 && tabEvent_ && shiftTabEvent_) {
            PostEvent(shift ? shiftTabEvent_ : tabEvent_, tabWindow_, number_, 0, TypeKeyDown);
            return true;
          }
        } else if (flags_ & Canvas_ClaimTab) {
          keyPressEvent(k);
          return true;
        }
      }
    }
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (image_.isNull())
      p.fillRect(rect(), Qt::white);
    else
      p.drawImage(0, 0, image_);
  }

  void resizeEvent(QResizeEvent* e) override {
    if (!image_.isNull()) EnsureImage(e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
  }

  UiEvent Mouse(int type, const QMouseEvent* m) {
    UiEvent ev;
    ev.kind = Ev_Gadget;
    ev.type = type;
    ev.mouseX = static_cast<int>(m->position().x());
    ev.mouseY = static_cast<int>(m->position().y());
    ev.modifiers = EventModifiersFromToolkit(static_cast<int>(m->modifiers()));
    const Qt::MouseButtons b = m->buttons();
    ev.buttons = ((b & Qt::LeftButton) ? ButtonLeft : 0) | ((b & Qt::RightButton) ? ButtonRight : 0) |
                 ((b & Qt::MiddleButton) ? ButtonMiddle : 0);
    return ev;
  }

  void mousePressEvent(QMouseEvent* m) override {
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    if (m->button() == Qt::LeftButton) EmitGadgetEvent(number_, Mouse(TypeLeftButtonDown, m));
    if (m->button() == Qt::RightButton) EmitGadgetEvent(number_, Mouse(TypeRightButtonDown, m));
    if (m->button() == Qt::MiddleButton) EmitGadgetEvent(number_, Mouse(TypeMiddleButtonDown, m));
  }
  void mouseDoubleClickEvent(QMouseEvent* m) override {
    if (m->button() == Qt::LeftButton)
      EmitGadgetEvent(number_, Mouse(TypeLeftDoubleClick, m));
    else
      mousePressEvent(m);
  }
  void mouseReleaseEvent(QMouseEvent* m) override {
    const bool inside = rect().contains(m->position().toPoint());
    if (m->button() == Qt::LeftButton) {
      EmitGadgetEvent(number_, Mouse(TypeLeftButtonUp, m));
      if (inside) EmitGadgetEvent(number_, Mouse(TypeLeftClick, m));
    }
    if (m->button() == Qt::RightButton) {
      EmitGadgetEvent(number_, Mouse(TypeRightButtonUp, m));
      if (inside) EmitGadgetEvent(number_, Mouse(TypeRightClick, m));
    }
    if (m->button() == Qt::MiddleButton) EmitGadgetEvent(number_, Mouse(TypeMiddleButtonUp, m));
  }
  void mouseMoveEvent(QMouseEvent* m) override { EmitGadgetEvent(number_, Mouse(TypeMouseMove, m)); }
  void enterEvent(QEnterEvent*) override { EmitGadgetEvent(number_, TypeMouseEnter); }
  void leaveEvent(QEvent*) override { EmitGadgetEvent(number_, TypeMouseLeave); }

  void wheelEvent(QWheelEvent* w) override {
    const int raw = w->angleDelta().y();
    if (raw == 0) return;
    // Whole notches are reported; the rest waits for the next movement.
    wheelRest_ += raw;
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches == 0) return;
    UiEvent ev;
    ev.kind = Ev_Gadget;
    ev.type = TypeMouseWheel;
    ev.mouseX = static_cast<int>(w->position().x());
    ev.mouseY = static_cast<int>(w->position().y());
    ev.modifiers = EventModifiersFromToolkit(static_cast<int>(w->modifiers()));
    ev.wheelNotches = notches;
    ev.wheelRaw = raw;
    ev.data = notches;
    EmitGadgetEvent(number_, std::move(ev));
  }

  void keyPressEvent(QKeyEvent* k) override {
    if (EmitGadgetKeyDown(number_, k)) return;  // a filter took the key: no character
    const int mods = static_cast<int>(k->modifiers());
    // Alt alone makes menu keys, not characters (AltGr arrives as Ctrl+Alt and types).
    const bool altOnly = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    if (altOnly) return;
    const QString text = k->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
      char32_t c = text[i].unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
        ++i;
      }
      if (c < 32 || c == 127) continue;
      UiEvent ev;
      ev.kind = Ev_Gadget;
      ev.type = TypeInput;
      ev.character = static_cast<int>(c);
      ev.data = static_cast<intptr_t>(c);
      ev.modifiers = EventModifiersFromToolkit(mods);
      EmitGadgetEvent(number_, std::move(ev));
    }
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    const GadgetRec* g = FindGadget(number_);
    QueueFileDrop(e, g ? g->window : -1, number_);
  }

  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    EmitGadgetEvent(number_, TypeFocus);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    EmitGadgetEvent(number_, TypeLostFocus);
  }
};

Canvas* CanvasOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (!g || g->kind != Gadget_Canvas) return nullptr;
  return static_cast<Canvas*>(g->widget.data());
}

QImage* CanvasImage(int gadget, bool blank) {
  Canvas* c = CanvasOf(gadget);
  if (!c) return nullptr;
  c->EnsureImage(c->width(), c->height(), blank);
  return &c->image_;
}

void CanvasImageChanged(int gadget) {
  if (Canvas* c = CanvasOf(gadget)) c->update();
}

void NoteCanvasDrawing(int gadget) {
  if (Canvas* c = CanvasOf(gadget)) ++c->drawCount_;
}

}  // namespace Ui::Detail

namespace Ui {

using namespace Detail;

int CanvasGadget(int gadget, const Place& at, int flags) {
  if (!EnsureGuiContext()) return -1;
  const int number = ClaimGadgetNumber(gadget);
  if (number < 0 || !ParentWidget(at)) return -1;
  auto* c = new Canvas(number, flags);
  return RegisterGadget(number, at, Gadget_Canvas, c);
}

void SetCanvasTabCapture(int canvas, int window, int tabEvent, int shiftTabEvent) {
  Canvas* c = CanvasOf(canvas);
  if (!c) return;
  c->tabCapture_ = true;
  c->tabWindow_ = window;
  c->tabEvent_ = tabEvent;
  c->shiftTabEvent_ = shiftTabEvent;
  c->setFocusPolicy(Qt::StrongFocus);
}

int64_t CanvasDrawCount(int gadget) {
  const Canvas* c = CanvasOf(gadget);
  return c ? c->drawCount_ : 0;
}

bool ScrollCanvasImage(int gadget, int dy) {
  Canvas* c = CanvasOf(gadget);
  if (!c || c->image_.isNull()) return false;
  QImage& image = c->image_;
  const qreal device = dy * image.devicePixelRatio();
  const int shift = static_cast<int>(std::lround(device));
  if (std::abs(device - shift) > 1e-6) return false;
  const int rows = image.height() - std::abs(shift);
  if (shift != 0 && rows > 0) {
    // Whole rows of pixels move: one block copy, the overlapping kind.
    const qsizetype line = image.bytesPerLine();
    uchar* bits = image.bits();
    if (shift < 0)
      std::memmove(bits, bits + line * -shift, size_t(line) * size_t(rows));
    else
      std::memmove(bits + line * shift, bits, size_t(line) * size_t(rows));
  }
  c->update();
  return true;
}

bool HasCanvasTabCapture(int canvas) {
  Canvas* c = CanvasOf(canvas);
  return c && c->tabCapture_;
}

}  // namespace Ui
