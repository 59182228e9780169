// The toolbar of a window (see ui_menus.h): a toolkit tool bar above the client area whose
// buttons send EventMenu. Adding or removing it keeps the client area's size. A button given its
// four state faces is drawn here: the face colour, then the state's image copied centred onto
// whole device pixels, with no scaling and no blending.
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/input/ui_simulate.h"

namespace Ui {

using namespace Detail;

namespace {

// Finds a window's toolbar by its object name under the main frame, and its buttons by the id
// stored in their actions, so no table has to be kept in step with the widgets. Buttons normally
// draw themselves from a QIcon built per state. Once one has a face colour, a ButtonFaces object
// attached to it filters its events and paints it instead. CreateToolbar has to run before the
// other calls, which otherwise do nothing or answer an empty value. Code that adds or removes the
// bar reads the client size first and restores it afterwards.
QToolBar* ToolbarOf(int window) {
  QMainWindow* f = WindowMainFrame(window);
  return f ? f->findChild<QToolBar*>(QStringLiteral("quorvexToolbar"), Qt::FindDirectChildrenOnly) : nullptr;
}

QAction* ButtonOf(int window, int id) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return nullptr;
  // Separators and spacers carry no id and are passed over; of two buttons with the same id the
  // first is taken.
  for (QAction* a : t->actions())
    if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id) return a;
  return nullptr;
}

}  // namespace

namespace {

QIcon StateIcon(int normal, int hot, int pressed, int disabled) {
  QIcon icon;
  auto add = [&icon](int image, QIcon::Mode mode, QIcon::State state) {
    // A number without an image adds nothing for that state, and the icon then derives a look from
    // the pixmaps it does have.
    if (QImage* img = ImageOf(image)) icon.addPixmap(QPixmap::fromImage(*img), mode, state);
  };
  add(normal, QIcon::Normal, QIcon::Off);
  add(hot, QIcon::Active, QIcon::Off);
  // On is the checked state of a toggle button, so the pressed image goes there, with and without
  // the mouse over it.
  add(pressed, QIcon::Normal, QIcon::On);
  add(pressed, QIcon::Active, QIcon::On);
  add(disabled, QIcon::Disabled, QIcon::Off);
  add(disabled, QIcon::Disabled, QIcon::On);
  return icon;
}

// The state faces of one button, kept on the button as its paint filter. Hot is tracked from the
// enter and leave events, so synthesised hovering draws exactly as the real pointer does.
class ButtonFaces : public QObject {
 public:
  // As a child of the button this object dies with it, which keeps button_ valid for its whole
  // life. The object name is how FacesOf finds it again.
  explicit ButtonFaces(QToolButton* button) : QObject(button), button_(button) {
    setObjectName(QStringLiteral("quorvexButtonFaces"));
    button->installEventFilter(this);
  }
  // Both arrays are indexed by ToolbarButtonState, so their order has to follow that enum.
  QImage images[4];
  QColor faces[4];
  bool hot = false;

  // The tests run from strongest to weakest: a disabled button under the mouse is disabled, and a
  // checked one under the mouse is pressed.
  int State() const {
    if (!button_->isEnabled()) return Toolbar_Disabled;
    if (button_->isDown() || button_->isChecked()) return Toolbar_Pressed;
    // The flag covers hovering that was only sent as an event, where underMouse() may not know of
    // it.
    if (hot || button_->underMouse()) return Toolbar_Hot;
    return Toolbar_Normal;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != button_) return false;
    switch (event->type()) {
      case QEvent::Enter:
        hot = true;
        button_->update();
        return false;
      case QEvent::Leave:
        hot = false;
        button_->update();
        return false;
      case QEvent::Paint:
        Paint();
        // Answering true stops the button's own painting, which would otherwise draw over the
        // face. Enter and leave answer false, so the button still handles them itself.
        return true;
      default:
        return false;
    }
  }

 private:
  void Paint() {
    const int state = State();
    QPainter p(button_);
    if (faces[state].isValid()) p.fillRect(button_->rect(), faces[state]);
    // A state without an image borrows the normal one, and with neither only the face is drawn.
    const QImage& img = images[state].isNull() ? images[Toolbar_Normal] : images[state];
    if (img.isNull()) return;
    // The image's own pixel ratio makes it icon-size logical pixels; its corner goes on a whole
    // device pixel so that the copy is pixel for pixel at fractional ratios too.
    const qreal dpr = button_->devicePixelRatioF();
    const QPointF origin = button_->mapTo(button_->window(), QPointF(0, 0));
    const QSizeF size = img.deviceIndependentSize();
    // Rounds in window coordinates, because the button itself may start between device pixels. At
    // ratio 1.5, with the button at 10 and a 16 wide image in a 22 wide button, the offset is 3:
    // 13 * 1.5 = 19.5 rounds to 20, and 20 / 1.5 - 10 puts the image at 3.33.
    auto snap = [dpr](qreal at, qreal offset) { return std::round((at + offset) * dpr) / dpr - at; };
    const QPointF corner(snap(origin.x(), (button_->width() - size.width()) / 2),
                         snap(origin.y(), (button_->height() - size.height()) / 2));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces the pixels below instead of blending with them, and so the image's own
    // colours arrive unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(corner, img);
  }

  QToolButton* button_;
};

ButtonFaces* FacesOf(int window, int id, bool create) {
  QToolBar* t = ToolbarOf(window);
  QAction* a = ButtonOf(window, id);
  // The cast gives null for an action shown by another widget, such as a spacer, which therefore
  // never gets faces.
  auto* button = t && a ? qobject_cast<QToolButton*>(t->widgetForAction(a)) : nullptr;
  if (!button) return nullptr;
  for (QObject* child : button->children())
    if (child->objectName() == QStringLiteral("quorvexButtonFaces")) return static_cast<ButtonFaces*>(child);
  return create ? new ButtonFaces(button) : nullptr;
}

}  // namespace

bool CreateToolbar(int window, int iconSize) {
  if (!EnsureGuiContext()) return false;
  QMainWindow* f = WindowMainFrame(window);
  if (!f) return false;
  // Asking again keeps the existing bar and its icon size; the new iconSize is ignored.
  if (ToolbarOf(window)) return true;
  const int w = WindowWidth(window), h = WindowHeight(window);
  auto* t = new QToolBar(f);
  t->setObjectName(QStringLiteral("quorvexToolbar"));
  t->setMovable(false);
  t->setFloatable(false);
  t->setIconSize(QSize(iconSize, iconSize));
  // Clicking the bar must not take the keyboard focus from the control the user is working in.
  t->setFocusPolicy(Qt::NoFocus);
  f->addToolBar(Qt::TopToolBarArea, t);
  KeepClientSize(window, w, h);
  return true;
}

void AddToolbarButton(int window, int id, int image, const std::u16string& tooltip, int flags, int disabledImage,
                      int checkedImage) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  // No hot image is given here; SetToolbarButtonImages can add one later.
  QAction* a = t->addAction(StateIcon(image, -1, checkedImage, disabledImage), ToQ(tooltip));
  a->setToolTip(ToQ(tooltip));
  a->setData(id);
  a->setCheckable((flags & Toolbar_Toggle) != 0);
  QObject::connect(a, &QAction::triggered, a, [window, id] { QueueMenuEvent(window, id); });
}


void SetToolbarButtonImages(int window, int id, int normal, int hot, int pressed, int disabled, int normalFace,
                            int hotFace, int pressedFace, int disabledFace) {
  QAction* a = ButtonOf(window, id);
  if (!a) return;
  a->setIcon(StateIcon(normal, hot, pressed, disabled));
  const int faces[4] = {normalFace, hotFace, pressedFace, disabledFace};
  // One face colour is enough to switch to own drawing; with none of the four, only the icon is
  // replaced.
  if (faces[0] < 0 && faces[1] < 0 && faces[2] < 0 && faces[3] < 0) return;
  ButtonFaces* f = FacesOf(window, id, true);
  if (!f) return;
  QToolBar* t = ToolbarOf(window);
  const int images[4] = {normal, hot, pressed, disabled};
  for (int state = 0; state < 4; ++state) {
    // An invalid colour marks a state without a face, and Paint then skips the fill for it.
    f->faces[state] = faces[state] >= 0 ? ColorFromInt(faces[state]) : QColor();
    f->images[state] = QImage();
    if (QImage* img = ImageOf(images[state])) {
      // Opaque copies: a toolkit that composites shows the face, whatever alpha the image kept.
      QImage copy = img->convertToFormat(QImage::Format_RGB32);
      const int logical = t ? t->iconSize().width() : 16;
      // With icon size 16 a 32 pixel wide image gets ratio 2 and covers 16 logical pixels; one of
      // 16 or fewer keeps ratio 1 and its own size.
      copy.setDevicePixelRatio(logical > 0 && copy.width() > logical ? qreal(copy.width()) / logical : 1.0);
      f->images[state] = std::move(copy);
    }
  }
  if (QWidget* w = t ? t->widgetForAction(a) : nullptr) w->update();
}

int ToolbarButtonDrawState(int window, int id) {
  ButtonFaces* f = FacesOf(window, id, false);
  return f ? f->State() : -1;
}

// The chosen button gets an enter event and the others a leave event, so at most one looks hot, as
// with a real pointer. An id that no button has clears them all. sendEvent() delivers at once, so
// ToolbarButtonDrawState shows the result right after the call.
void SimulateToolbarHover(int window, int id) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  for (QAction* a : t->actions()) {
    if (a->isSeparator() || !a->data().isValid()) continue;
    QWidget* w = t->widgetForAction(a);
    if (!w) continue;
    if (a->data().toInt() == id) {
      const QPointF at(w->width() / 2.0, w->height() / 2.0);
      QEnterEvent event(at, at, w->mapToGlobal(at));
      QApplication::sendEvent(w, &event);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(w, &leave);
    }
  }
}

bool ToolbarOrigin(int window, int* x, int* y) {
  QToolBar* t = ToolbarOf(window);
  QWidget* frame = t ? t->window() : nullptr;
  if (!frame) return false;
  const QPoint at = t->mapTo(frame, QPoint(0, 0));
  if (x) *x = at.x();
  if (y) *y = at.y();
  return true;
}

void SetToolbarColor(int window, int color) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  // An empty style sheet hands the look back to the toolkit's style.
  if (color < 0) {
    t->setStyleSheet(QString());
    return;
  }
  const QColor c = ColorFromInt(color);
  t->setStyleSheet(QStringLiteral("QToolBar { background: %1; border: 0px; spacing: 0px; }"
                                  "QToolButton { border: 0px; padding: 0px; margin: 0px; background: transparent; }")
                       .arg(c.name()));
}

int ToolbarButtonCount(int window) {
  QToolBar* t = ToolbarOf(window);
  return t ? static_cast<int>(t->actions().size()) : 0;
}

int ToolbarButtonId(int window, int index) {
  QToolBar* t = ToolbarOf(window);
  if (!t || index < 0 || index >= t->actions().size()) return -1;
  QAction* a = t->actions()[index];
  // A spacer made by SetToolbarSeparatorWidth is no longer a separator but has no data, so it
  // still answers 0.
  return a->isSeparator() || !a->data().isValid() ? 0 : a->data().toInt();
}

bool ToolbarButtonRect(int window, int index, int* x, int* y, int* width, int* height) {
  QToolBar* t = ToolbarOf(window);
  if (!t || index < 0 || index >= t->actions().size()) return false;
  // The rectangle comes from the layout. When the index is out of range the output values are left
  // untouched.
  const QRect r = t->actionGeometry(t->actions()[index]);
  if (x) *x = r.x();
  if (y) *y = r.y();
  if (width) *width = r.width();
  if (height) *height = r.height();
  return true;
}

void AddToolbarSeparator(int window) {
  if (QToolBar* t = ToolbarOf(window)) t->addSeparator();
}

// A separator becomes an empty widget of the width asked for; later calls only resize it.
void SetToolbarSeparatorWidth(int window, int index, int width) {
  QToolBar* t = ToolbarOf(window);
  if (!t || index < 0 || index >= t->actions().size()) return;
  if (width < 0) width = 0;
  QAction* a = t->actions()[index];
  if (QWidget* w = t->widgetForAction(a); w && w->objectName() == QStringLiteral("quorvexSpacer")) {
    w->setFixedWidth(width);
  } else if (a->isSeparator()) {
    auto* spacer = new QWidget(t);
    spacer->setObjectName(QStringLiteral("quorvexSpacer"));
    spacer->setFixedSize(width, 1);
    // The spacer goes in before the separator is taken out, so it lands on the same index and the
    // buttons after it keep theirs. removeAction() only detaches the action, hence the delete.
    t->insertWidget(a, spacer);
    t->removeAction(a);
    delete a;
  } else {
    return;
  }
  // Lays the bar out now instead of at the next event loop pass, so that ToolbarButtonRect answers
  // with the new positions straight away.
  if (t->layout()) t->layout()->activate();
}

void SetToolbarButtonChecked(int window, int id, bool checked) { Detail::SetActionChecked(ButtonOf(window, id), checked); }

bool IsToolbarButtonChecked(int window, int id) { return Detail::IsActionChecked(ButtonOf(window, id)); }

void EnableToolbarButton(int window, int id, bool enabled) { Detail::SetActionEnabled(ButtonOf(window, id), enabled); }

bool IsToolbarButtonEnabled(int window, int id) { return Detail::IsActionEnabled(ButtonOf(window, id)); }

bool HasToolbarButton(int window, int id) { return ButtonOf(window, id) != nullptr; }

int ToolbarHeight(int window) {
  QToolBar* t = ToolbarOf(window);
  // Before the bar is shown its height is not settled by a layout, so the size hint stands in for
  // it.
  return t && t->isVisible() ? t->height() : (t ? t->sizeHint().height() : 0);
}

void FreeToolbar(int window) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  const int w = WindowWidth(window), h = WindowHeight(window);
  // The frame needs no null test, as the toolbar was just found through it. Taking the bar out
  // gives its height to the client, which KeepClientSize then undoes.
  WindowMainFrame(window)->removeToolBar(t);
  t->deleteLater();
  KeepClientSize(window, w, h);
}

}  // namespace Ui
