// The modal loop; see ui_modal.h.
#include "platform/ui/modal/ui_modal.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <vector>

#include "platform/ui/windows/ui_windows.h"

namespace Ui {

namespace {

ModalIdleHook g_idleHook;
std::atomic<bool> g_programEnd{false};

// The toolkit's own modal dialogs (message boxes, file and input dialogs run their own loops):
// each one shown is closed, so that its loop returns. GUI thread.
void CloseToolkitModalDialogs() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !w->isModal()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else w->close();
  }
}
std::vector<int> g_running;  // windows of the running dialogs, innermost last

int Dispatch(const ModalDialog& d, const UiEvent& e) {
  if (e.window == d.window) {
    if (d.onEvent) return d.onEvent(e);
    return e.kind == Ev_CloseWindow ? Modal_End : Modal_Continue;
  }
  if (d.onOtherEvent) return d.onOtherEvent(e);
  return e.kind >= Ev_FirstCustom ? Modal_Keep : Modal_Continue;
}

}  // namespace

void RunModalDialog(const ModalDialog& d) {
  if (!IsWindow(d.window)) return;
  // An owner some outer dialog already disabled stays so: that dialog enables it again.
  const bool owned = d.owner > 0 && IsWindow(d.owner) && IsWindowEnabled(d.owner);
  if (owned) DisableWindow(d.owner, true);
  ShowWindow(d.window);
  g_running.push_back(d.window);
  if (d.onShown) d.onShown();
  std::vector<UiEvent> keep;
  while (IsWindow(d.window) && !ProgramEndRequested()) {
    if (d.onIdle && !d.onIdle()) break;
    if (g_idleHook && PendingEventCount() == 0) {
      const ModalIdleHook hook = g_idleHook;  // a step may replace the hook
      hook(d.window);
      if (!IsWindow(d.window)) break;
    }
    if (WaitWindowEvent(d.pollMs) == Ev_None) continue;
    const UiEvent e = CurrentEvent();
    const int step = Dispatch(d, e);
    if (step == Modal_Keep || step == Modal_KeepAndEnd) keep.push_back(e);
    if (step == Modal_End || step == Modal_KeepAndEnd) break;
  }
  g_running.pop_back();
  if (IsWindow(d.window)) CloseWindow(d.window);
  if (owned && IsWindow(d.owner)) {
    DisableWindow(d.owner, false);
    ActivateWindow(d.owner);
  }
  for (const UiEvent& e : keep) PostEvent(e.kind, e.window, e.gadget, e.data, e.type);
}

int CurrentModalWindow() { return g_running.empty() ? -1 : g_running.back(); }

void SetModalIdleHook(ModalIdleHook hook) { g_idleHook = std::move(hook); }

void RequestProgramEnd() {
  g_programEnd.store(true);
  // Our own loops see the flag at their next turn (the event that follows wakes them); the
  // toolkit's are ended on the GUI thread.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] {
          if (ProgramEndRequested()) CloseToolkitModalDialogs();  // a request taken back meanwhile closes nothing
        },
        Qt::QueuedConnection);
}

bool ProgramEndRequested() { return g_programEnd.load(); }

void ClearProgramEndRequest() { g_programEnd.store(false); }

}  // namespace Ui
