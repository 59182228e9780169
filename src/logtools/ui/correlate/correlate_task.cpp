// The Correlate Logs dialog's worker; see correlate_task.h.
#include "logtools/ui/correlate/correlate_task.h"

#include <system_error>

#include "core/work/main_thread_calls.h"
#include "platform/ui/ui_events.h"

namespace {

// Runs the merge on a worker that holds its own shared reference to the task, so the task outlives
// the merge. The finished flag, set last, is what the join watches while it services main-thread
// calls.
void CorrelateThread(std::shared_ptr<CorrelateTask> task) {
  LogCorrelationContext context;
  context.windowMs = task->windowMs;
  context.cancel = &task->cancel;
  task->ok = CorrelateLogsByTime(task->sources, task->outputPath, &context, &task->result);
  Ui::PostEvent(Event_CorrelateLogsDone, task->window, 0, reinterpret_cast<intptr_t>(task.get()));
  task->finished.store(true);
}

}  // namespace

bool StartCorrelateTask(const std::shared_ptr<CorrelateTask>& task) {
  // Assigning over a joinable std::thread would end the process, so an earlier run is joined
  // first.
  JoinCorrelateTask(*task);
  task->finished.store(false);
  try {
    task->worker = std::thread(CorrelateThread, task);
  } catch (const std::system_error&) {
    task->finished.store(true);
    return false;
  }
  return true;
}

void JoinCorrelateTask(CorrelateTask& task) {
  if (task.worker.joinable()) MainThreadCalls::JoinWhileServicing(task.worker, task.finished);
}
