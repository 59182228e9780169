// The log report's worker thread and the task it shares with the Log Analysis dialog.
//
// The dialog fills the request, names its window and starts LogReportThread on the task. The
// worker runs RunLogReport; its progress callback stores the percent, lines and bytes in the
// task and posts Event_LogReportProgress; when the run returns the worker posts exactly one of
// Event_LogReportDone (cancel flag clear) and Event_LogReportCanceled (set). Every event carries
// the task's address as its data.
//
// Ownership: the task is shared (the dialog and the running worker each hold it), so a canceled
// worker never writes into freed memory; the dialog still joins the worker (serviced_worker.h)
// before it closes. The result is written by the worker and read by the GUI thread only after the
// worker's last event; the event queue carries the hand-over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "logs/report/log_report.h"
#include "logs/ui/worker/serviced_worker.h"

inline constexpr int Event_LogReportProgress = 0x1001E;
inline constexpr int Event_LogReportDone = 0x1001F;
inline constexpr int Event_LogReportCanceled = 0x10020;

struct LogReportTask {
  LogReportRequest request;
  LogReportResult result;            // written by the worker until it has posted its last event
  std::atomic<int> cancel{0};        // set by the GUI thread to stop the engine
  ServicedWorker worker;
  int window = -1;                   // the dialog, target of the events
  std::atomic<int64_t> progressPercent{0};
  std::atomic<int64_t> progressLines{0};
  std::atomic<int64_t> progressBytes{0};
};

// The request the dialog fills for a path: no time column, 20 gaps, spikes and templates, gaps
// from 1000 ms.
LogReportRequest LogAnalysisRequest(const std::string& path);

// The engine's progress callback (user = the task): stores the figures, posts the progress event.
int LogReportProgressCallback(int64_t percent, int64_t lines, int64_t bytes, void* user);

// The thread body: nothing without a task.
void LogReportThread(std::shared_ptr<LogReportTask> task);

// Starts a run on the task's own worker (an earlier one is joined first). False when no thread
// could be started; nothing runs then.
bool StartLogReportTask(const std::shared_ptr<LogReportTask>& task);
