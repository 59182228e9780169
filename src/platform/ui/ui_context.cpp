// Creation of the GUI application object on first need (see ui_context.h).
//
// Before the object exists: the offscreen platform is chosen when there is no display, the
// runtime folder the toolkit wants is provided when the session has none, and OpenGL contexts
// are shared (the web view needs that set before the application object).
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/os/folders.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/text/ui_text_cache.h"
#include "platform/ui/ui_private.h"

namespace Ui {

namespace Detail {
void InitEventWaker();
void DropEventWaker();
void CloseAllWindows();
}  // namespace Detail

namespace {

QApplication* g_app = nullptr;
bool g_ownApp = false;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool g_displayExpected = false;

// Without a choice of the user's, the display the session names is tried first and the
// offscreen platform is the fallback: a dead display then means "no windows on screen", which
// the caller can report, instead of the toolkit aborting the process.
void PrepareEnvironment() {
  // A user's choice of one display platform gets the same fallback: the toolkit would abort the
  // process when that display cannot be reached.
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen && *chosen) {
    const std::string platform = chosen;
    const std::string name = platform.substr(0, platform.find(':'));
    if (platform.find(';') == std::string::npos && (name == "xcb" || name.rfind("wayland", 0) == 0)) {
      setenv("QT_QPA_PLATFORM", (platform + ";offscreen").c_str(), 1);
      g_displayExpected = true;
    }
  }
  if (!EnvSet("QT_QPA_PLATFORM")) {
    if (EnvSet("WAYLAND_DISPLAY")) {
      setenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen", 1);
      g_displayExpected = true;
    } else if (EnvSet("DISPLAY")) {
      setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
      g_displayExpected = true;
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
  }
  if (!EnvSet("XDG_RUNTIME_DIR")) {
    const std::string base = Platform_Folders::EnsurePrivateTempDir();
    if (!base.empty()) {
      const std::string dir = base + "/runtime";
      if (Platform_Folders::MakeDirectories(dir, 0700)) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
  }
}

}  // namespace

bool EnsureGuiContext() {
  if (g_app) return true;
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // A host (a test program, say) made its own application object: use it when it can show
    // widgets.
    g_app = qobject_cast<QApplication*>(existing);
    if (!g_app) return false;
  } else {
    PrepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "quorvex";
    static char* argv[] = {name, nullptr};
    g_app = new QApplication(argc, argv);
    g_ownApp = true;
  }
  // The toolkit's start takes every category of the user's locale into the C library. Files,
  // SQL and the grids write numbers with a point, as the command-line program does, so the C
  // library's number reading and writing stays in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setApplicationName(QStringLiteral("quorvex"));
  Detail::InitEventWaker();
  Detail::InstallKeyFilter();
  return true;
}

bool HasGuiContext() { return g_app != nullptr; }

bool IsOffscreenContext() {
  return g_app && QGuiApplication::platformName() == QStringLiteral("offscreen");
}

bool DisplayUnavailable() { return g_app && g_displayExpected && IsOffscreenContext(); }

void ShutdownGuiContext() {
  if (!g_app) return;
  Detail::CloseAllWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Detail::DropEventWaker();
  // The prepared texts point into the toolkit's font engines, which go with the application
  // object: a context made again would draw them from freed memory.
  Detail::ClearTextCache();
  if (g_ownApp) delete g_app;
  g_app = nullptr;
  g_ownApp = false;
}

}  // namespace Ui
