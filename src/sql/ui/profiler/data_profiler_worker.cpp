// The data profiler's worker; see data_profiler_worker.h.
#include "sql/ui/profiler/data_profiler_worker.h"

#include "platform/ui/input/ui_events.h"

// Runs a profile on the job's own thread and settles who frees the job. Progress is stored under
// progressLock before its event is posted, so the receiver reads the latest values, not one per
// event. The flags under endLock decide the ending: whichever of worker and dialog comes second
// deletes the job.
void DataProfilerProgress(int percent, const std::string& text, void* data) {
  auto* job = static_cast<DataProfileJob*>(data);
  if (!job) return;
  {
    std::lock_guard<std::mutex> guard(job->progressLock);
    job->progressPercent = percent;
    job->progressText = text;
  }
  std::lock_guard<std::mutex> guard(job->endLock);
  if (!job->abandoned) Ui::PostEvent(Event_ProfilerProgress, job->window, 0, reinterpret_cast<intptr_t>(job));
}

void DataProfilerThread(DataProfileJob* job) {
  if (!job) return;
  DataProfile_Run(&job->options, &job->result, DataProfilerProgress, &job->cancel, job);
  bool release = false;
  {
    // Setting ended and testing abandoned under one lock leaves no gap in which both sides, or
    // neither, would free the job.
    std::lock_guard<std::mutex> guard(job->endLock);
    job->ended = true;
    if (job->abandoned) {
      release = true;
    } else {
      const int event = job->cancel.load() ? Event_ProfilerCanceled : Event_ProfilerFinished;
      Ui::PostEvent(event, job->window, 0, reinterpret_cast<intptr_t>(job));
    }
  }
  // Deleted only after the guard is gone, because the mutex lives inside the job.
  if (release) delete job;  // the thread was detached when the dialog let go
}

void DataProfileStartJob(DataProfileJob* job) {
  // Assigning to a std::thread that is still joinable would terminate the program.
  if (job->thread.joinable()) job->thread.join();
  job->cancel.store(0);
  {
    std::lock_guard<std::mutex> guard(job->endLock);
    job->ended = false;
  }
  job->thread = std::thread(DataProfilerThread, job);
}

void DataProfileJobProgress(DataProfileJob* job, int& percent, std::string& text) {
  std::lock_guard<std::mutex> guard(job->progressLock);
  percent = job->progressPercent;
  text = job->progressText;
}

void DataProfileCancelJob(DataProfileJob* job) {
  job->cancel.store(1);
}

void DataProfileAbandonJob(DataProfileJob* job) {
  if (!job) return;
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(job->endLock);
    // A thread that has ended stays joinable until joined, so the flag is needed too.
    running = job->thread.joinable() && !job->ended;
    if (running) {
      job->abandoned = true;
      job->thread.detach();
    }
  }
  if (running) return;
  if (job->thread.joinable()) job->thread.join();  // it has ended or is about to return
  delete job;
}
