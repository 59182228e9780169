// The toolbar of a window (see ui_menus.h): a toolkit tool bar above the client area whose
// buttons send EventMenu. Adding or removing it keeps the client area's size.
#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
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
  QIcon icon;
  if (QImage* img = ImageOf(image)) icon.addPixmap(QPixmap::fromImage(*img), QIcon::Normal, QIcon::Off);
  if (QImage* img = ImageOf(disabledImage)) icon.addPixmap(QPixmap::fromImage(*img), QIcon::Disabled, QIcon::Off);
  if (QImage* img = ImageOf(checkedImage)) icon.addPixmap(QPixmap::fromImage(*img), QIcon::Normal, QIcon::On);
  QAction* a = t->addAction(icon, ToQ(tooltip));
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

void AddToolbarSeparator(int window) {
  if (QToolBar* t = ToolbarOf(window)) t->addSeparator();
}

void SetToolbarButtonChecked(int window, int id, bool checked) {
  if (QAction* a = ButtonOf(window, id)) {
    if (!a->isCheckable()) a->setCheckable(true);
    a->setChecked(checked);
  }
}

bool IsToolbarButtonChecked(int window, int id) {
  QAction* a = ButtonOf(window, id);
  return a && a->isChecked();
}

void EnableToolbarButton(int window, int id, bool enabled) {
  if (QAction* a = ButtonOf(window, id)) a->setEnabled(enabled);
}

bool IsToolbarButtonEnabled(int window, int id) {
  QAction* a = ButtonOf(window, id);
  return a && a->isEnabled();
}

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
