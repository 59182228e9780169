// The Correlate Logs dialog's merge on a worker thread. The task is shared by the dialog and the
// worker; the worker runs CorrelateLogsByTime with the task's cancel flag, then posts
// Event_CorrelateLogsDone (data = the task). The sources hold files
// and copies of tabs only, never a session.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "logs/log_correlation.h"
#include "logs/ui/worker/serviced_worker.h"

inline constexpr int Event_CorrelateLogsDone = 0x10092;

struct CorrelateTask {
  std::vector<LogCorrelationSource> sources;
  std::string outputPath;
  int64_t windowMs = 2000;
  std::atomic<int> cancel{0};
  int ok = 0;                      // CorrelateLogsByTime's answer, read after the done event
  LogCorrelationResult result;
  ServicedWorker worker;
  int window = -1;
};

// Starts the merge on the task's worker; false when no thread could be started (nothing runs).
bool StartCorrelateTask(const std::shared_ptr<CorrelateTask>& task);
