// Running a data-tool wizard; see wizard_run.h.
#include "tabular/ui/wizard_run.h"

#include "core/document/background/worker_events.h"
#include "core/work/main_thread_calls.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/ui/editor_canvas.h"

// Blocks until the wizard ends. Idle turns run the probe and then the calls queued for the main
// thread. The lambda may hold the run by reference, since the modal loop returns before it goes
// away.
void RunWizardWindow(const WizardRun& run) {
  Ui::ModalDialog dialog;
  dialog.window = run.window;
  dialog.owner = Ui::IsWindow(kEditorMainWindow) ? kEditorMainWindow : -1;
  dialog.pollMs = 20;
  dialog.onIdle = [&run] {
    if (run.probe) run.probe(run.window);
    MainThreadCalls::Service();
    return !run.keepOpen || run.keepOpen();
  };
  dialog.onEvent = run.onEvent;
  // Other windows' events: their workers' results are the editor's to apply now.
  dialog.onOtherEvent = [](const Ui::UiEvent& e) {
    // Only custom events are offered to the editor; one it declines is answered with Modal_Keep,
    // everything else with Modal_Continue.
    if (e.kind >= Ui::Ev_FirstCustom && !HandleWorkerEvent(WorkerEvent{e.kind, e.window, e.data}))
      return int(Ui::Modal_Keep);
    return int(Ui::Modal_Continue);
  };
  Ui::RunModalDialog(dialog);
  if (run.probe) run.probe(-1);
  // The canvas may not exist, so it is looked up first.
  if (Ui::IsGadget(kEditorCanvasGadget)) Ui::SetActiveGadget(kEditorCanvasGadget);
}
