// The Correlate Logs dialog's merge on a worker thread. The task is shared by the dialog and the
// worker; the worker runs CorrelateLogsByTime with the task's cancel flag, then posts
// Event_CorrelateLogsDone (data = the task) and marks the task finished. The sources hold files
// and copies of tabs only, never a session.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "logtools/log_correlation.h"

inline constexpr int Event_CorrelateLogsDone = 0x10092;

struct CorrelateTask {
  std::vector<LogCorrelationSource> sources;
  std::string outputPath;
  int64_t windowMs = 2000;
  std::atomic<int> cancel{0};
  int ok = 0;                      // CorrelateLogsByTime's answer, read after the done event
  LogCorrelationResult result;
  std::thread worker;
  std::atomic<bool> finished{false};
  int window = -1;
};

// Starts the merge; false when no thread could be started (nothing runs then).
bool StartCorrelateTask(const std::shared_ptr<CorrelateTask>& task);
// Waits for the worker (running queued main-thread calls meanwhile) and joins it.
void JoinCorrelateTask(CorrelateTask& task);
