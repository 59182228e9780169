// The background level scan; see level_text_scan.h.
#include "logs/levels/level_text_scan.h"

#include <memory>

#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/index/log_index_workers.h"
#include "logs/index/log_level_index.h"

namespace {

// State of the one scan from start to end. generation is the content generation at the start; each
// step compares it with the current one, so an edit ends the scan. lastPercent starts at -1, so
// the first unfinished poll refreshes the status line even at 0 percent.
struct RunningScan {
  EditorSession* session = nullptr;
  int64_t token = 0;
  int64_t generation = 0;
  LevelScanRequest request;
  std::unique_ptr<LogIndexWorkers> workers;
  int64_t lastPercent = -1;
};

// Null while no scan runs. EndScan empties it before a callback is called, so the callback sees no
// running scan and may start another.
std::unique_ptr<RunningScan> g_scan;

// Ends the operation and hands back what ran (the caller reports it).
std::unique_ptr<RunningScan> EndScan() {
  std::unique_ptr<RunningScan> scan = std::move(g_scan);
  if (!scan) return scan;
  G_LevelFilterProgress = LevelFilterProgress{};
  EndBackgroundOp(scan->token);
  return scan;
}

// Leaving the tab counts as a cancel too: the scan goes on only while its session is the active
// one.
bool CancelAsked(const RunningScan& scan) {
  const TabContext* tab = G_ActiveTab;
  return IsBackgroundOpStale(scan.token) || (tab && tab->cancelRequested.load()) || !tab ||
         tab->activeSession != scan.session;
}

void Stopped(std::unique_ptr<RunningScan> scan) {
  if (!scan) return;
  scan->workers.reset();  // cancels and joins
  // Looked up again because the session may have been closed since the scan began; then nobody is
  // told.
  EditorSession* s = FindOpenSession(scan->session);
  if (s && scan->request.stopped) scan->request.stopped(s);
}

}  // namespace

int StartLevelTextScan(EditorSession* s, LevelScanRequest request) {
  if (!s || !G_ActiveTab || G_ActiveTab->activeSession != s) return 0;
  if (GetSessionLineCountOrZero(s) < kLevelScanInlineLimit) return 0;
  // Must come before the check below, since the earlier scan holds a background operation of its
  // own that would turn this one away.
  DropLevelTextScan(nullptr);
  if (IsBackgroundOpRunning()) return 0;  // the tab's other operation goes on; the caller reads
  const int64_t generation = SessionContentGeneration(s);
  // Started before the operation begins, so a refusal returns 0 with nothing to undo.
  auto workers = StartLogIndexWorkers(s, LogIndexWorkers::kFilter, generation, CivilDate{}, request.mask);
  if (!workers) return 0;
  auto scan = std::make_unique<RunningScan>();
  scan->session = s;
  scan->generation = generation;
  scan->token = BeginBackgroundOp(kOpLevelFilter);
  G_LevelFilterProgress.active = 1;
  G_LevelFilterProgress.navigation = request.navigation ? 1 : 0;
  G_LevelFilterProgress.bytesDone = 0;
  G_LevelFilterProgress.totalBytes = workers->end - workers->begin;
  scan->request = std::move(request);
  scan->workers = std::move(workers);
  g_scan = std::move(scan);
  return 1;
}

void StepLevelTextScan() {
  if (!g_scan) return;
  RunningScan& scan = *g_scan;
  if (CancelAsked(scan) || !FindOpenSession(scan.session) ||
      SessionContentGeneration(scan.session) != scan.generation) {
    Stopped(EndScan());
    return;
  }
  LogIndexWorkers& w = *scan.workers;
  G_LevelFilterProgress.bytesDone = w.bytesDone.load(std::memory_order_relaxed);
  if (!w.finished.load()) {
    const int64_t percent = G_LevelFilterProgress.totalBytes > 0
                                ? G_LevelFilterProgress.bytesDone * 100 / G_LevelFilterProgress.totalBytes
                                : 0;
    // Polls within the same whole percent cause no refresh: 300 of 1200 bytes is 25, and the next
    // refresh comes at 312 bytes, which gives 26.
    if (percent != scan.lastPercent) {
      scan.lastPercent = percent;
      CallSlot(G_SessionHooks.refreshStatusLine);
    }
    return;
  }
  std::unique_ptr<RunningScan> ended = EndScan();
  if (ended->workers->thread.joinable()) ended->workers->thread.join();
  // Finished without filterDone means there is no complete list, so the request hears stopped
  // rather than done.
  if (!ended->workers->filterDone) {
    Stopped(std::move(ended));
    return;
  }
  std::vector<int64_t> lines = std::move(ended->workers->filterLines);
  ended->workers.reset();
  if (ended->request.done) ended->request.done(ended->session, std::move(lines));
  CallSlot(G_SessionHooks.refreshStatusLine);
}

int DropLevelTextScan(EditorSession* s) {
  if (!g_scan || (s && g_scan->session != s)) return 0;
  Stopped(EndScan());
  return 1;
}

int IsLevelTextScanRunning(const EditorSession* s) { return g_scan && (!s || g_scan->session == s) ? 1 : 0; }
