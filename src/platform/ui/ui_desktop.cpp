// Cursors, input state and the desktop's handler (see ui_desktop.h).
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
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

bool OpenWithDesktop(const std::u16string& urlOrPath, std::function<void()> onNoProgram,
                     std::function<void()> onNotStarted) {
  if (urlOrPath.empty() || !EnsureGuiContext()) return false;
  QString target = ToQ(urlOrPath);
  const QUrl url(target);
  if (url.scheme().size() < 2) {
    // A path: absolute, so that a name beginning with "-" cannot read as an option.
    target = QFileInfo(target).absoluteFilePath();
  }
  const QString handler = QStringLiteral("xdg-open");
  if (!onNoProgram && !onNotStarted) return QProcess::startDetached(handler, {target});
  // No handler on the search path: known at once, without starting anything.
  if (QStandardPaths::findExecutable(handler).isEmpty()) return false;
  // Started without waiting: the window goes on answering while the desktop forks and runs the
  // handler (seconds on a busy machine); its start failure or exit status comes back through the
  // event loop. Not parented: a handler still running when the program ends is left running (a
  // parented process would be killed with the application object).
  auto* process = new QProcess;
  auto noProgram = std::make_shared<std::function<void()>>(std::move(onNoProgram));
  auto notStarted = std::make_shared<std::function<void()>>(std::move(onNotStarted));
  // Queued, so that an answer never runs inside this call, even when the start fails at once.
  QObject::connect(
      process, &QProcess::errorOccurred, qApp,
      [process, notStarted](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // a crash is answered by its finished signal
        if (*notStarted) (*notStarted)();
        process->deleteLater();
      },
      Qt::QueuedConnection);
  QObject::connect(
      process, &QProcess::finished, qApp,
      [process, noProgram](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && *noProgram) (*noProgram)();
        process->deleteLater();
      },
      Qt::QueuedConnection);
  // Nothing reads the handler's output, and a browser it starts may outlive this program: no pipes.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(handler, {target});
  return true;
}

}  // namespace Ui
