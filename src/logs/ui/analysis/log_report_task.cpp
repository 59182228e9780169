// The log report's worker; see log_report_task.h.
#include "logs/ui/analysis/log_report_task.h"

#include "platform/ui/input/ui_events.h"

// Runs the report engine on a worker and reports back through window events. StartLogReportTask
// resets the figures and starts the thread, the callback publishes progress while the engine runs,
// and LogReportThread posts the one closing event.
LogReportRequest LogAnalysisRequest(const std::string& path) {
  LogReportRequest r;
  r.inPath = path;
  r.timeCol = 0;
  r.topGaps = 20;
  r.topSpikes = 20;
  r.topTemplates = 20;
  r.minGapMs = 1000;
  return r;
}

int LogReportProgressCallback(int64_t percent, int64_t lines, int64_t bytes, void* user) {
  auto* task = static_cast<LogReportTask*>(user);
  if (!task) return 0;
  // The figures are stored before the event is posted, so its handler finds these values or newer
  // ones.
  task->progressPercent.store(percent);
  task->progressLines.store(lines);
  task->progressBytes.store(bytes);
  Ui::PostEvent(Event_LogReportProgress, task->window, 0, reinterpret_cast<intptr_t>(task));
  return 0;
}

void LogReportThread(std::shared_ptr<LogReportTask> task) {
  if (!task) return;
  RunLogReport(&task->request, LogReportProgressCallback, &task->cancel, &task->result, task.get());
  const int event = task->cancel.load() ? Event_LogReportCanceled : Event_LogReportDone;
  Ui::PostEvent(event, task->window, 0, reinterpret_cast<intptr_t>(task.get()));
}

bool StartLogReportTask(const std::shared_ptr<LogReportTask>& task) {
  // Joining first keeps an earlier run from overwriting the figures reset below. The cancel flag
  // is not touched here.
  task->worker.Join();
  task->progressPercent.store(0);
  task->progressLines.store(0);
  task->progressBytes.store(0);
  return task->worker.Start([task] { LogReportThread(task); });
}
