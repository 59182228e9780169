// The data profiler's worker thread and the job it shares with the Interactive Data Profiler
// dialog.
//
// The dialog fills the options, clears the cancel flag and names its window, then starts
// DataProfilerThread on a thread of the job. The worker runs the profile, reporting progress
// through DataProfilerProgress (percent and text stored under progressLock, then event 0x10021),
// and ends with 0x10023 when the cancel flag is set after the run, else 0x10022. Every event
// carries the job as its data.
//
// Closing during a run: the dialog sets the cancel flag (the run then returns within a few
// milliseconds and leaves the interrupted statement to a closer of its own) and calls
// DataProfileAbandonJob; from then on the worker posts nothing and frees the job itself when
// the run returns. A job whose worker has already ended is freed at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "sql/profile/data_profile.h"

inline constexpr int Event_ProfilerProgress = 0x10021;
inline constexpr int Event_ProfilerFinished = 0x10022;
inline constexpr int Event_ProfilerCanceled = 0x10023;

struct DataProfileJob {
  DataProfileOptions options;
  DataProfileResult result;        // written by the worker; read after its last event
  std::atomic<int64_t> cancel{0};
  std::thread thread;
  int window = -1;                 // the dialog, target of the events

  std::mutex progressLock;         // guards the two fields below
  int progressPercent = 0;
  std::string progressText;

  std::mutex endLock;              // guards the two flags below
  bool ended = false;              // the worker has posted its last event
  bool abandoned = false;          // the dialog left: the worker frees the job
};

// The thread body; nothing without a job.
void DataProfilerThread(DataProfileJob* job);
// The progress callback handed to the run (data is the job).
void DataProfilerProgress(int percent, const std::string& text, void* data);
// Starts a run of the job's options on its thread (the previous run must have ended).
void DataProfileStartJob(DataProfileJob* job);
// The last reported percent and text, read under the lock.
void DataProfileJobProgress(DataProfileJob* job, int& percent, std::string& text);
// Asks the run to stop now (it interrupts its own statements).
void DataProfileCancelJob(DataProfileJob* job);
// The dialog lets go of the job (see above); the pointer must not be used afterwards.
void DataProfileAbandonJob(DataProfileJob* job);
