// The main-thread hook (see ui_main_thread_hook.h): a toolkit object on the GUI thread that runs
// the hook when a posted event reaches it, in any event loop.
#include "platform/ui/input/ui_main_thread_hook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>

namespace Ui {

namespace {

std::atomic<void (*)()> g_hook{nullptr};

class HookRunner : public QObject {
 public:
  static QEvent::Type RunType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  std::atomic<bool> inFlight{false};
  bool event(QEvent* e) override {
    if (e->type() != RunType()) return QObject::event(e);
    inFlight.store(false);  // a request that comes while the hook runs posts again
    if (void (*hook)() = g_hook.load()) hook();
    return true;
  }
};

std::atomic<HookRunner*> g_runner{nullptr};

HookRunner* Runner() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  if (HookRunner* runner = g_runner.load()) return runner->thread() == app->thread() ? runner : nullptr;
  auto* fresh = new HookRunner;
  if (fresh->thread() != app->thread()) fresh->moveToThread(app->thread());
  HookRunner* expected = nullptr;
  if (!g_runner.compare_exchange_strong(expected, fresh)) {
    fresh->deleteLater();
    return expected;
  }
  return fresh;
}

}  // namespace

void SetMainThreadHook(void (*hook)()) { g_hook.store(hook); }

void WakeMainThreadHook() {
  HookRunner* runner = Runner();
  if (!runner || runner->inFlight.exchange(true)) return;
  QCoreApplication::postEvent(runner, new QEvent(HookRunner::RunType()));
}

}  // namespace Ui
