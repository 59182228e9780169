// The Correlate Logs dialog's worker; see correlate_task.h.
#include "logs/ui/correlate/correlate_task.h"

#include "platform/ui/input/ui_events.h"

// Joins an earlier run, then merges on the task's own worker; the done event is posted last, so ok
// and result are already written when the window handles it.
bool StartCorrelateTask(const std::shared_ptr<CorrelateTask>& task) {
  task->worker.Join();
  return task->worker.Start([task] {
    LogCorrelationContext context;
    context.windowMs = task->windowMs;
    context.cancel = &task->cancel;
    task->ok = CorrelateLogsByTime(task->sources, task->outputPath, &context, &task->result);
    Ui::PostEvent(Event_CorrelateLogsDone, task->window, 0, reinterpret_cast<intptr_t>(task.get()));
  });
}
