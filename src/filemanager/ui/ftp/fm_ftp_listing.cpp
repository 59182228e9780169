// Remote listings on workers; see fm_ftp_listing.h.
#include "filemanager/ui/ftp/fm_ftp_listing.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/input/ui_events.h"

namespace {

// One job a panel. The worker fills the answer under the lock, then posts; everything else is
// the GUI thread's.
struct RemoteListingJob {
  std::mutex lock;
  std::thread worker;
  std::atomic<int32_t> abort{0};
  bool running = false;
  bool answered = false;
  int ok = 0;
  FtpError error;
  FmPreparedRows rows;  // the panel's mask, filter and sort at the start; the answer's rows
  std::string path, selectName;
  std::u16string status;  // "Listing <path>…"
};
RemoteListingJob g_jobs[2];
// What the status line showed before the first of the running listings began.
std::u16string g_statusBefore;

bool AnyRunning() {
  for (RemoteListingJob& job : g_jobs) {
    std::lock_guard<std::mutex> hold(job.lock);
    if (job.running) return true;
  }
  return false;
}

// The status line goes back to what it showed before, or to a listing still running, unless
// something else wrote it meanwhile.
void RestoreStatus(const std::u16string& mine) {
  if (FmStatusText() != mine) return;
  for (RemoteListingJob& job : g_jobs)
    if (RemoteListingRunning(&job - g_jobs)) {
      SetFmStatus(job.status);
      return;
    }
  SetFmStatus(g_statusBefore);
}

// The rows shown before are freed here, and the new ones filtered and sorted here too: for a
// folder of many thousand entries either would cost the GUI thread a frame or more.
void RunListing(RemoteListingJob* job, FtpSession* session, std::string folder, FmPreparedRows rows,
                std::vector<FmRowList> shownBefore) {
  shownBefore.clear();
  FtpError error;
  session->State->AbortFlag = &job->abort;
  std::vector<FmEntry> listed;
  const int ok = FtpSession_List(session, folder, listed);
  rows.Entries = std::move(listed);
  if (!ok && session->LastError) session->LastError(session, &error);
  session->State->AbortFlag = nullptr;
  if (ok) PrepareFmRows(rows);
  {
    std::lock_guard<std::mutex> hold(job->lock);
    job->ok = ok;
    job->error = std::move(error);
    job->rows = std::move(rows);
    job->answered = true;
  }
  Ui::PostEvent(Event_FtpListingDone, FmIds::Window, 0, 0);
}

}  // namespace

bool RemoteListingRunning(int64_t p) {
  if (!IsPanelIndex(p)) return false;
  std::lock_guard<std::mutex> hold(g_jobs[p].lock);
  return g_jobs[p].running;
}

bool StartRemoteListing(int64_t p, const std::string& path, const std::string& selectName) {
  if (!IsPanelIndex(p) || !G_FmPanels[p].Session || RemoteListingRunning(p)) return false;
  RemoteListingJob& job = g_jobs[p];
  if (job.worker.joinable()) job.worker.join();
  if (!AnyRunning()) g_statusBefore = FmStatusText();
  job.abort.store(0);
  job.answered = false;
  job.path = path;
  // Taken while the rows are still there: with no name asked, the cursor's row keeps the cursor
  // (the answer arrives when the panel shows no rows).
  FmPreparedRows settings = PanelRowSettings(p, selectName);
  job.selectName = settings.SelectName;
  job.status = Utf8ToUtf16("Listing " + path + "\u2026");
  {
    std::lock_guard<std::mutex> hold(job.lock);
    job.running = true;
  }
  // The panel's rows go with the worker (a listing starts from no entries); the view shows
  // "busy" and no rows until the answer.
  FmPanel& panel = G_FmPanels[p];
  ForgetPanelRows(p);  // what a local job of the panel answers is for rows the panel drops here
  std::vector<FmRowList> shownBefore;
  shownBefore.push_back(std::exchange(panel.Entries, {}));
  shownBefore.push_back(std::exchange(panel.Visible, {}));
  shownBefore.push_back(std::exchange(panel.HiddenRows, {}));
  if (panel.View) shownBefore.push_back(std::exchange(panel.View->Entries, {}));
  SetPanelBusy(p, true);
  SetFmStatus(job.status);
  job.worker = std::thread(RunListing, &job, panel.Session, SessionPathOfDisplayUrl(path), std::move(settings),
                           std::move(shownBefore));
  return true;
}

void FinishRemoteListings() {
  for (int64_t p = 0; p < 2; ++p) {
    RemoteListingJob& job = g_jobs[p];
    int ok = 0;
    FtpError error;
    FmPreparedRows rows;
    {
      std::lock_guard<std::mutex> hold(job.lock);
      if (!job.running || !job.answered) continue;
      ok = job.ok;
      error = std::move(job.error);
      rows = std::move(job.rows);
      job.answered = false;
      job.running = false;
    }
    job.worker.join();
    // Not SetPanelBusy: the view would get the old rows again, just before the new ones.
    G_FmPanels[p].Busy = false;
    RestoreStatus(job.status);
    FinishPanelLoad(p, job.path, job.selectName, ok, std::move(rows), error.Code, error.Message);
  }
}

void StopRemoteListings() {
  for (RemoteListingJob& job : g_jobs) job.abort.store(1);
  for (int64_t p = 0; p < 2; ++p) {
    RemoteListingJob& job = g_jobs[p];
    if (job.worker.joinable()) job.worker.join();
    bool was = false;
    {
      std::lock_guard<std::mutex> hold(job.lock);
      was = job.running;
      job.running = false;
      job.answered = false;
      job.rows = FmPreparedRows();
    }
    if (was) SetPanelBusy(p, false);
  }
}
