// Panel rows on workers; see fm_panel_rows.h.
#include "filemanager/ui/panels/fm_panel_rows.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "filemanager/panels/fs_listing.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/os/process/process_memory.h"
#include "platform/ui/input/ui_events.h"

namespace {

enum class Kind { Listing, Refresh };

struct Request {
  Kind kind = Kind::Refresh;
  std::string path, selectName;
  bool keepMessage = false;
};

// One job a panel at a time, on a worker the panel keeps (the allocator then reuses the memory
// of the rows it made before, instead of each new thread's taking more). The task and the answer
// pass under the lock; the rest is the GUI thread's.
struct Job {
  std::mutex lock;
  std::condition_variable wake;
  std::thread worker;
  bool stop = false;       // under lock
  bool hasTask = false;    // under lock
  Kind taskKind = Kind::Refresh;
  std::string taskPath;
  bool answered = false;   // under lock
  int ok = 0;              // under lock
  std::string error;       // under lock
  FmPreparedRows rows;     // under lock: the task's rows and settings; the answer's rows
  bool running = false;
  Request request;
  uint64_t generation = 0;  // the panel's when the job started
  std::optional<Request> waiting;
};
Job g_jobs[2];
uint64_t g_generation[2] = {0, 0};

// The one thread that frees dropped rows, started on first use.
struct Disposal {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<std::vector<FmEntry>>> queue;
  std::thread worker;
  bool stop = false;
};
Disposal g_disposal;

void DisposeLoop() {
  std::unique_lock<std::mutex> hold(g_disposal.lock);
  for (;;) {
    g_disposal.wake.wait(hold, [] { return g_disposal.stop || !g_disposal.queue.empty(); });
    if (g_disposal.queue.empty()) return;
    std::shared_ptr<std::vector<FmEntry>> rows = std::move(g_disposal.queue.front());
    g_disposal.queue.pop_front();
    hold.unlock();
    rows.reset();
    hold.lock();
  }
}

void WorkLoop(Job* job) {
  std::unique_lock<std::mutex> hold(job->lock);
  for (;;) {
    job->wake.wait(hold, [job] { return job->stop || job->hasTask; });
    if (job->stop) return;
    job->hasTask = false;
    const Kind kind = job->taskKind;
    const std::string path = std::move(job->taskPath);
    FmPreparedRows rows = std::move(job->rows);
    hold.unlock();
    // The rows this worker made before and the panel dropped since go back to the system first.
    Platform_Process::ReturnFreedMemory();
    int ok = 1;
    std::string error;
    if (kind == Kind::Listing) {
      std::vector<FmEntry> listed;
      ok = ListDirectory(path, listed, &error);
      rows.Entries = std::move(listed);
    }
    if (ok) PrepareFmRows(rows);
    hold.lock();
    job->ok = ok;
    job->error = std::move(error);
    job->rows = std::move(rows);
    job->answered = true;
    hold.unlock();
    Ui::PostEvent(Event_PanelRowsReady, FmIds::Window, 0, 0);
    hold.lock();
  }
}

void Launch(int64_t p, const Request& request) {
  Job& job = g_jobs[p];
  FmPanel& panel = G_FmPanels[p];
  FmPreparedRows rows = PanelRowSettings(p, request.selectName);
  // A refresh reads a share of the panel's entries (shared rows are never changed).
  if (request.kind == Kind::Refresh) rows.Entries = panel.Entries;
  job.running = true;
  job.request = request;
  job.generation = g_generation[p];
  {
    std::lock_guard<std::mutex> hold(job.lock);
    job.answered = false;
    job.taskKind = request.kind;
    job.taskPath = request.path;
    job.rows = std::move(rows);
    job.hasTask = true;
    if (!job.worker.joinable()) job.worker = std::thread(WorkLoop, &job);
  }
  job.wake.notify_one();
}

void Start(int64_t p, Request request) {
  if (!IsPanelIndex(p)) return;
  Job& job = g_jobs[p];
  if (!job.running) {
    Launch(p, request);
    return;
  }
  // A listing waiting stays (its rows are made with the settings of its start); a refresh
  // waiting gives way to a later request.
  if (job.waiting && job.waiting->kind == Kind::Listing && request.kind == Kind::Refresh) return;
  job.waiting = std::move(request);
}

// A refresh's answer on the panel: its rows shown with the cursor kept, or behind "busy".
void ShowRefreshed(int64_t p, const Request& request, FmPreparedRows& rows) {
  FmPanel& panel = G_FmPanels[p];
  const std::string name = request.selectName.empty() ? PanelCursorName(p) : request.selectName;
  DisposeFmRows(std::exchange(panel.Visible, rows.Visible));
  if (!panel.View) {
    DisposeFmRows(std::move(rows.Visible));
  } else if (panel.Busy) {
    DisposeFmRows(std::exchange(panel.HiddenRows, std::move(rows.Visible)));
  } else if (request.keepMessage && !panel.View->Message.empty()) {
    DisposeFmRows(std::move(rows.Visible));
  } else {
    DisposeFmRows(std::exchange(panel.View->Entries, {}));
    // Drawn once, with the cursor in place (a refresh that keeps a message keeps the cursor's
    // place when its row went).
    FilePanelTakeEntries(
        *panel.View, std::move(rows.Visible),
        [&](const FmPanelView& view) {
          const int64_t row = PreparedRowOf(view, rows, name);
          return row >= 0 ? row : request.keepMessage ? view.CursorIndex : 0;
        },
        rows.TypeAheadKeys);
  }
  DrawPanelInfoLine(p);
}

void FinishJob(int64_t p) {
  Job& job = g_jobs[p];
  int ok = 0;
  std::string error;
  FmPreparedRows rows;
  {
    std::lock_guard<std::mutex> hold(job.lock);
    if (!job.running || !job.answered) return;
    ok = job.ok;
    error = std::move(job.error);
    rows = std::move(job.rows);
    job.answered = false;
  }
  job.running = false;
  const Request request = std::move(job.request);
  std::optional<Request> next = std::exchange(job.waiting, std::nullopt);
  FmPanel& panel = G_FmPanels[p];
  const bool current = job.generation == g_generation[p];
  if (!current) {
    // The panel holds other rows now.
    DisposeFmRows(std::move(rows.Entries));
    DisposeFmRows(std::move(rows.Visible));
  } else if (request.kind == Kind::Refresh) {
    // The same entries, or (nothing hidden) the sorted rows serving as both.
    DisposeFmRows(std::exchange(panel.Entries, std::move(rows.Entries)));
    // A refresh waiting has newer settings: this answer would only flash.
    if (next && next->kind == Kind::Refresh) {
      DisposeFmRows(std::move(rows.Visible));
    } else {
      ShowRefreshed(p, request, rows);
    }
  } else if (next && next->kind == Kind::Listing) {
    DisposeFmRows(std::move(rows.Entries));
    DisposeFmRows(std::move(rows.Visible));
  } else {
    FinishPanelLoad(p, request.path, request.selectName, ok, std::move(rows), 0, error);
  }
  // A refresh the answer's own road already started makes the waiting one needless.
  if (next && !(next->kind == Kind::Refresh && job.running)) Start(p, std::move(*next));
}

}  // namespace

void StartLocalListing(int64_t p, const std::string& path, const std::string& selectName) {
  Start(p, Request{Kind::Listing, path, selectName, false});
}

void StartRowsRefresh(int64_t p, const std::string& selectName, bool keepMessage) {
  Start(p, Request{Kind::Refresh, "", selectName, keepMessage});
}

void FinishPanelRows() {
  for (int64_t p = 0; p < 2; ++p) FinishJob(p);
}

bool PanelRowsPending(int64_t p) { return IsPanelIndex(p) && (g_jobs[p].running || g_jobs[p].waiting); }

bool PanelListingPending(int64_t p) {
  if (!IsPanelIndex(p)) return false;
  const Job& job = g_jobs[p];
  return (job.running && job.request.kind == Kind::Listing) || (job.waiting && job.waiting->kind == Kind::Listing);
}

bool AnyPanelRowsPending() { return PanelRowsPending(0) || PanelRowsPending(1); }

void ForgetPanelRows(int64_t p) {
  if (!IsPanelIndex(p)) return;
  ++g_generation[p];
  g_jobs[p].waiting.reset();
}

void StopPanelRows() {
  for (int64_t p = 0; p < 2; ++p) {
    Job& job = g_jobs[p];
    {
      std::lock_guard<std::mutex> hold(job.lock);
      job.stop = true;
    }
    job.wake.notify_one();
    if (job.worker.joinable()) job.worker.join();
    ++g_generation[p];
    job.running = false;
    job.waiting.reset();
    std::lock_guard<std::mutex> hold(job.lock);
    job.stop = false;
    job.hasTask = false;
    job.answered = false;
    job.rows = FmPreparedRows();
  }
  {
    std::lock_guard<std::mutex> hold(g_disposal.lock);
    g_disposal.stop = true;
  }
  g_disposal.wake.notify_all();
  if (g_disposal.worker.joinable()) g_disposal.worker.join();
  g_disposal.stop = false;
}

void DisposeFmRows(std::vector<FmEntry>&& rows) {
  FmRowList list(std::move(rows));
  DisposeFmRows(std::move(list));
}

void DisposeFmRows(FmRowList&& rows) {
  constexpr size_t kFreeHere = 4096;
  std::shared_ptr<std::vector<FmEntry>> share = rows.TakeShare();
  // A share another holder keeps costs nothing to drop here.
  if (!share || share->size() < kFreeHere || share.use_count() > 1) return;
  {
    std::lock_guard<std::mutex> hold(g_disposal.lock);
    g_disposal.queue.push_back(std::move(share));
    if (!g_disposal.worker.joinable()) g_disposal.worker = std::thread(DisposeLoop);
  }
  g_disposal.wake.notify_one();
}
