// Worker events travel through the runtime's queue; see worker_event_queue.h.
#include "shell/startup/worker_event_queue.h"

#include "core/document/background/worker_events.h"
#include "platform/ui/input/ui_events.h"

namespace {

// Adapts the runtime's event queue to the two worker-event slots: one function posts, the other
// takes.
void Post(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

bool TakePending(WorkerEvent& out) {
  // The event is read only after the zero wait reports one; otherwise out stays untouched.
  if (Ui::WaitWindowEvent(0) == Ui::Ev_None) return false;
  const Ui::UiEvent& e = Ui::CurrentEvent();
  out.id = e.kind;
  out.window = e.window;
  out.data = e.data;
  return true;
}

}  // namespace

void Shell_WireWorkerEventQueue() {
  G_WorkerEventQueue.post = Post;
  G_WorkerEventQueue.takePending = TakePending;
}
