// Cursors, input state and the desktop's handler (see ui_desktop.h).
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QUrl>

#include <memory>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

namespace {

Qt::CursorShape Shape(int kind) {
  switch (kind) {
    case Cursor_SizeWE: return Qt::SizeHorCursor;
    case Cursor_SizeNS: return Qt::SizeVerCursor;
    case Cursor_Wait: return Qt::WaitCursor;
    case Cursor_IBeam: return Qt::IBeamCursor;
    case Cursor_Hand: return Qt::PointingHandCursor;
    case Cursor_SizeNWSE: return Qt::SizeFDiagCursor;
    case Cursor_SizeNESW: return Qt::SizeBDiagCursor;
    case Cursor_SizeAll: return Qt::SizeAllCursor;
    case Cursor_Cross: return Qt::CrossCursor;
    case Cursor_OpenHand: return Qt::OpenHandCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

void SetGadgetCursor(int gadget, int kind) {
  if (GadgetRec* g = FindGadget(gadget)) g->widget->setCursor(Shape(kind));
}

void SetCurrentCursor(int kind) {
  if (!EnsureGuiContext()) return;
  QWidget* w = QWidget::mouseGrabber();
  if (!w) w = QApplication::widgetAt(QCursor::pos());
  if (w && GadgetOfWidget(w)) w->setCursor(Shape(kind));
}

void BeginWaitCursor() {
  if (EnsureGuiContext()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor() {
  if (HasGuiContext() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

int KeyboardModifierState() {
  if (!EnsureGuiContext()) return 0;
  return EventModifiersFromToolkit(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

bool IsLeftButtonDown() {
  if (!EnsureGuiContext()) return false;
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0 || (SimulatedButtonsHeld() & ButtonLeft) != 0;
}

int DesktopMouseX() { return EnsureGuiContext() ? QCursor::pos().x() : 0; }
int DesktopMouseY() { return EnsureGuiContext() ? QCursor::pos().y() : 0; }

int DoubleClickTimeMs() {
  return EnsureGuiContext() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 500;
}

int DoubleClickDistance() {
  return EnsureGuiContext() ? QGuiApplication::styleHints()->mouseDoubleClickDistance() : 4;
}

void Beep() {
  if (EnsureGuiContext()) QApplication::beep();
}

void DesktopWorkArea(int* x, int* y, int* width, int* height) {
  QRect r(0, 0, 1024, 768);
  if (EnsureGuiContext()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) r = s->availableGeometry();
  }
  if (x) *x = r.x();
  if (y) *y = r.y();
  if (width) *width = r.width();
  if (height) *height = r.height();
}

bool IsGlobalHotkeyFree(int) { return true; }

bool OpenWithDesktop(const std::u16string& urlOrPath, std::function<void()> onFailure) {
  if (urlOrPath.empty() || !EnsureGuiContext()) return false;
  QString target = ToQ(urlOrPath);
  const QUrl url(target);
  if (url.scheme().size() < 2) {
    // A path: absolute, so that a name beginning with "-" cannot read as an option.
    target = QFileInfo(target).absoluteFilePath();
  }
  if (!onFailure) return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
  // Not parented: a handler still running when the program ends is left running (a parented
  // process would be killed with the application object).
  auto* process = new QProcess;
  auto failed = std::make_shared<std::function<void()>>(std::move(onFailure));
  QObject::connect(process, &QProcess::finished, qApp, [process, failed](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) (*failed)();
    process->deleteLater();
  });
  process->start(QStringLiteral("xdg-open"), {target});
  if (process->waitForStarted(5000)) return true;
  delete process;
  return false;
}

}  // namespace Ui
