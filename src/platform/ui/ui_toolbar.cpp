// The toolbar of a window (see ui_menus.h): a toolkit tool bar above the client area whose
// buttons send EventMenu. Adding or removing it keeps the client area's size.
#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QLayout>
#include <QToolBar>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_menus.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

namespace {

QToolBar* ToolbarOf(int window) {
  QMainWindow* f = WindowMainFrame(window);
  return f ? f->findChild<QToolBar*>(QStringLiteral("quorvexToolbar"), Qt::FindDirectChildrenOnly) : nullptr;
}

QAction* ButtonOf(int window, int id) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return nullptr;
  for (QAction* a : t->actions())
    if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id) return a;
  return nullptr;
}

}  // namespace

namespace {

QIcon StateIcon(int normal, int hot, int pressed, int disabled) {
  QIcon icon;
  auto add = [&icon](int image, QIcon::Mode mode, QIcon::State state) {
    if (QImage* img = ImageOf(image)) icon.addPixmap(QPixmap::fromImage(*img), mode, state);
  };
  add(normal, QIcon::Normal, QIcon::Off);
  add(hot, QIcon::Active, QIcon::Off);
  add(pressed, QIcon::Normal, QIcon::On);
  add(pressed, QIcon::Active, QIcon::On);
  add(disabled, QIcon::Disabled, QIcon::Off);
  add(disabled, QIcon::Disabled, QIcon::On);
  return icon;
}

}  // namespace

bool CreateToolbar(int window, int iconSize) {
  if (!EnsureGuiContext()) return false;
  QMainWindow* f = WindowMainFrame(window);
  if (!f) return false;
  if (ToolbarOf(window)) return true;
  const int w = WindowWidth(window), h = WindowHeight(window);
  auto* t = new QToolBar(f);
  t->setObjectName(QStringLiteral("quorvexToolbar"));
  t->setMovable(false);
  t->setFloatable(false);
  t->setIconSize(QSize(iconSize, iconSize));
  t->setFocusPolicy(Qt::NoFocus);
  f->addToolBar(Qt::TopToolBarArea, t);
  KeepClientSize(window, w, h);
  return true;
}

void AddToolbarButton(int window, int id, int image, const std::u16string& tooltip, int flags, int disabledImage,
                      int checkedImage) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  QAction* a = t->addAction(StateIcon(image, -1, checkedImage, disabledImage), ToQ(tooltip));
  a->setToolTip(ToQ(tooltip));
  a->setData(id);
  a->setCheckable((flags & Toolbar_Toggle) != 0);
  QObject::connect(a, &QAction::triggered, a, [window, id] {
    UiEvent ev;
    ev.kind = Ev_Menu;
    ev.window = window;
    ev.menu = id;
    QueueEvent(std::move(ev));
  });
}


void SetToolbarButtonImages(int window, int id, int normal, int hot, int pressed, int disabled) {
  if (QAction* a = ButtonOf(window, id)) a->setIcon(StateIcon(normal, hot, pressed, disabled));
}

void SetToolbarColor(int window, int color) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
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
  return a->isSeparator() || !a->data().isValid() ? 0 : a->data().toInt();
}

bool ToolbarButtonRect(int window, int index, int* x, int* y, int* width, int* height) {
  QToolBar* t = ToolbarOf(window);
  if (!t || index < 0 || index >= t->actions().size()) return false;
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
    t->insertWidget(a, spacer);
    t->removeAction(a);
    delete a;
  } else {
    return;
  }
  if (t->layout()) t->layout()->activate();
}

void SetToolbarButtonChecked(int window, int id, bool checked) { Detail::SetActionChecked(ButtonOf(window, id), checked); }

bool IsToolbarButtonChecked(int window, int id) { return Detail::IsActionChecked(ButtonOf(window, id)); }

void EnableToolbarButton(int window, int id, bool enabled) { Detail::SetActionEnabled(ButtonOf(window, id), enabled); }

bool IsToolbarButtonEnabled(int window, int id) { return Detail::IsActionEnabled(ButtonOf(window, id)); }

bool HasToolbarButton(int window, int id) { return ButtonOf(window, id) != nullptr; }

int ToolbarHeight(int window) {
  QToolBar* t = ToolbarOf(window);
  return t && t->isVisible() ? t->height() : (t ? t->sizeHint().height() : 0);
}

void FreeToolbar(int window) {
  QToolBar* t = ToolbarOf(window);
  if (!t) return;
  const int w = WindowWidth(window), h = WindowHeight(window);
  WindowMainFrame(window)->removeToolBar(t);
  t->deleteLater();
  KeepClientSize(window, w, h);
}

}  // namespace Ui
