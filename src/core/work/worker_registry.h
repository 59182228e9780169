// Every worker thread the program starts, so that shutdown can stop and join all of them before
// the sessions they report to are freed.
//
// A worker is started with StartRegisteredWorker; its body gets a handle whose cancel flag it
// polls at its own check points (besides whatever token or task flag it also polls). The GUI
// thread reaps finished workers now and then (ReapFinishedWorkers joins them); at shutdown
// ShutdownWorkers raises every cancel flag, joins every thread and only then returns, after
// which no worker can post again. Threads: StartRegisteredWorker, ReapFinishedWorkers and
// ShutdownWorkers belong to the GUI thread; RunningWorkerCount may be called from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

struct WorkerHandle {
  std::atomic<int> cancel{0};
  std::atomic<int> finished{0};
};

// Starts body(handle) on a new thread. False when no thread could be started (nothing runs).
bool StartRegisteredWorker(std::function<void(WorkerHandle&)> body);
// Joins the workers whose bodies have returned; answers how many are still running.
size_t ReapFinishedWorkers();
// Raises every cancel flag and joins every worker.
void ShutdownWorkers();
size_t RunningWorkerCount();

// The program's shutdown, before any session is freed: asks a running script to stop, stops and
// joins every worker, then frees whatever they left behind (queued events with their results,
// completed snapshots, deferred jobs). Afterwards nothing runs that could touch a session.
void ShutdownBackgroundWork();
