// The Find in Files cancellation group; see find_cancel_checks.h.
#include "selfcheck/stability/files/find_cancel_checks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "selfcheck/stability/runner/suite_report.h"
#include "shell/startup/background_cancel.h"
#include "shell/startup/session_registry.h"
#include "core/text/text_utf.h"
#include "search/state/find_texts_state.h"

namespace {

// Bounds the pump loop in ScanCancel. It stays below kHoldLimitMs, so a worker held near the start
// of the loop is still held when the loop gives up. Were it longer, the worker could go on by
// itself while the check still waited to cancel it.
constexpr int64_t kArmedLoopMs = 2000;
constexpr int64_t kHoldLimitMs = 3000;  // a held worker goes on by itself after this

std::string N(int64_t v) { return std::to_string(v); }
void Sleep1() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The width is a minimum: Padded(7, 4) gives "0007", and a value with more digits keeps them all.
// The result has to fit in 15 characters, beyond which snprintf cuts it.
std::string Padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}


// Returns 0 when the search did not start, and callers then leave without pumping.
int Start(const std::u16string& text) { return StartBackgroundFindFiles(SuiteActiveSession(), text); }

void CancelTelemetry(StabilitySuiteRun& run) {
  ClearResultsForNewOperation();
  for (int i = 0; i < 256; ++i) {
    if (WriteFixtureFile(run.fixtures.findFiles + "/cancel_" + Padded(i, 4) + ".txt", "needle cancel " + N(i)) !=
        FixtureWrite::kOk) {
      run.Fail("Create cancel telemetry file failed.");
      break;
    }
  }
  SetFindFilesInputs(run.fixtures.findFiles, u"*.txt;*.md", 1);
  // Taken before the start, because the sample count carries over from earlier cancels. With 3
  // samples before and a cancel issued, a count still at 3 afterwards is a failure and 4 passes.
  const int64_t before = CancelSampleCount();
  bool cancelIssued = false;
  if (!Start(FindTextsOf(run.session).SearchText)) {
    run.Fail("StartBackgroundFindFiles failed for cancel telemetry test.");
  } else {
    // One pump lets the search get under way, but it may also finish it. The running state is
    // therefore asked again before the cancel, and cancelIssued records whether a new sample can
    // be demanded at all.
    PumpOnce();
    if (IsBackgroundOpRunning()) {
      CancelBackgroundOperation();
      cancelIssued = true;
    }
  }
  run.Log("Point 13v: cancel telemetry test");
  PumpWhileBackgroundOpRuns();
  run.Log("Point 13w: cancel telemetry test done");
  if (IsBackgroundOpRunning()) run.Fail("Async cancel telemetry: cancel did not finish in guard.");
  const int64_t n = CancelSampleCount(), p95 = CancelSampleP95();
  // Samples of earlier groups do not stand in for the cancel of this search.
  if (n < 1 || (cancelIssued && n <= before)) run.Fail("Async cancel telemetry: no cancel samples collected.");
  else if (p95 > 500) run.Fail("Async cancel telemetry: p95 too high (" + N(p95) + "ms).");
}

// The folder is created and nothing is written into it, so the search has to end by itself with no
// match. The result count is judged only when the search ended within the guard.
void EmptyFolder(StabilitySuiteRun& run) {
  const std::string folder = run.Path("findfiles_empty");
  if (!MakeFixtureFolder(folder)) {
    run.Fail("Find in files empty-folder setup failed.");
    return;
  }
  ClearResultsForNewOperation();
  SetFindFilesInputs(folder, u"*.txt", 1);
  if (!Start(u"needle")) {
    run.Fail("Find in files empty-folder start failed.");
    return;
  }
  run.Log("Point 13x: empty folder find");
  PumpWhileBackgroundOpRuns();
  run.Log("Point 13y: empty folder find done");
  if (CancelStillRunning()) run.Fail("Find in files empty-folder loop guard exceeded.");
  else if (!G_SearchResults.empty()) run.Fail("Find in files empty-folder expected 0 matches.");
}

void StaleResult(StabilitySuiteRun& run) {
  ClearResultsForNewOperation();
  const size_t count = G_SearchResults.size();
  // A real operation is opened and stays open while the stale result is dispatched, so the result
  // meets a live token that is not its own.
  const int64_t token = BeginBackgroundOp(kOpFindInFiles);
  if (token <= 0) {
    run.Fail("Find in files stale-worker test token allocation failed.");
    return;
  }
  auto result = std::make_unique<FindInFilesResult>();
  result->stamp.session = SessionManager::GetCurrentSession();
  result->stamp.generation = 0;
  // With a live token of 8 the result carries 7. The token was checked to be positive, so this
  // value is never negative.
  result->token = token - 1;
  FoundMatch m;
  m.path = Utf8ToUtf16(run.fixtures.findA);
  m.encoding = 1;
  m.length = 6;
  m.lineText = u"stale-result";
  result->matches.push_back(std::move(m));
  // Ownership goes with the move, so result must not be touched after this line. The dispatch that
  // follows delivers the event before the count is compared.
  PostWorkerResult(Event_WorkerDone, std::move(result));
  DispatchPendingEvents();
  if (G_SearchResults.size() != count) run.Fail("Find in files stale-worker result was applied.");
  // Reached whether or not the stale result was applied, so the operation opened above does not
  // stay open for the next check.
  EndBackgroundOp(token);
}

void SnapshotCancel(StabilitySuiteRun& run) {
  const std::string root = run.Path("findfiles_cancel_snapshot");
  if (!MakeFixtureFolder(root)) {
    run.Fail("Find in files snapshot-cancel root creation failed.");
    return;
  }
  // The break in the inner loop leaves only that loop. The run.ok condition is what ends the outer
  // one after a failed file. It also keeps the loop from starting when an earlier check has
  // already failed.
  for (int d = 0; d < 90 && run.ok; ++d) {
    const std::string sub = root + "/d_" + Padded(d, 3);
    if (!MakeFixtureFolder(sub)) {
      run.Fail("Find in files snapshot-cancel subdir creation failed.");
      break;
    }
    for (int f = 0; f < 40; ++f) {
      if (WriteFixtureFile(sub + "/f_" + Padded(f, 3) + ".txt", "snapshot-cancel payload " + N(f)) !=
          FixtureWrite::kOk) {
        run.Fail("Find in files snapshot-cancel file creation failed.");
        break;
      }
    }
  }
  if (!run.ok) return;
  ClearResultsForNewOperation();
  SetSuiteFind(run, u"snapshot_cancel_marker");
  SetFindFilesInputs(root, u"*.txt", 1);
  const int64_t before = CancelSampleCount();
  if (!Start(FindTextsOf(run.session).SearchText)) {
    run.Fail("Find in files snapshot-cancel start failed.");
    return;
  }
  // No event is pumped between the start and this cancel, unlike in CancelTelemetry, so no result
  // can have been dispatched before the cancel is asked for.
  if (IsBackgroundOpRunning()) CancelBackgroundOperation();
  run.Log("Point 13z: snapshot cancel");
  PumpWhileBackgroundOpRuns();
  run.Log("Point 13za: snapshot cancel done");
  if (IsBackgroundOpRunning()) run.Fail("Find in files snapshot-cancel did not finish in guard.");
  if (CancelSampleCount() <= before) run.Fail("Find in files snapshot-cancel missing cancel telemetry sample.");
  if (!G_SearchResults.empty()) run.Fail("Find in files snapshot-cancel should not apply matches.");
}

// The worker stops after its scan of a file until the check has armed its cancel (or the limit
// passed); a hold already installed runs after it. Shared with the worker, which may outlive the
// check.
struct ScanHold {
  // Set by the worker when it reaches the hold and polled by the check's loop.
  std::atomic<int> held{0};
  // Set by the check and polled by the worker. Once it is 1, later calls of the hold no longer
  // wait.
  std::atomic<int> released{0};
  // The hold that was installed before this one. It is filled in before the search starts and not
  // changed afterwards, so the worker can read it without a lock.
  std::function<void(const std::string&)> next;
};

// Has to run before the search starts. The lambda captures the shared pointer by value, so the
// ScanHold lives as long as the installed function, even after ScanCancel has returned.
void InstallScanHold(const std::shared_ptr<ScanHold>& hold) {
  hold->next = G_FindFilesWorkerHold;
  G_FindFilesWorkerHold = [hold](const std::string& path) {
    hold->held.store(1);
    // The deadline is worked out anew on each call, so the limit applies to each held file and not
    // to the whole search.
    const int64_t until = SuiteNowMs() + kHoldLimitMs;
    while (!hold->released.load() && SuiteNowMs() < until) Sleep1();
    if (hold->next) hold->next(path);
  };
}

void ScanCancel(StabilitySuiteRun& run) {
  const std::string folder = run.Path("findfiles_cancel_scan");
  if (!MakeFixtureFolder(folder)) {
    run.Fail("Find in files scan-cancel root creation failed.");
    return;
  }
  std::string text;
  for (int i = 0; i <= 20000; ++i) text += "scan_cancel_token_" + N(i) + "\n";
  if (WriteFixtureFile(folder + "/scan_big.txt", text) != FixtureWrite::kOk) {
    run.Fail("Find in files scan-cancel file creation failed.");
    return;
  }
  if (!run.ok) return;
  ClearResultsForNewOperation();
  SetSuiteFind(run, u"scan_cancel_token_");
  SetFindFilesInputs(folder, u"*.txt", 0);
  const int64_t before = CancelSampleCount();
  auto hold = std::make_shared<ScanHold>();
  InstallScanHold(hold);
  // A copy for putting the global back. Each exit after this point restores it, except the one
  // where the worker is still running.
  const std::function<void(const std::string&)> previous = hold->next;
  int armed = 0;
  if (!Start(FindTextsOf(run.session).SearchText)) {
    G_FindFilesWorkerHold = previous;
    run.Fail("Find in files scan-cancel start failed.");
    return;
  }
  run.Log("Point 13zb: scan-cancel starting");
  const int64_t t0 = SuiteNowMs();
  while (IsBackgroundOpRunning() && SuiteNowMs() - t0 < kArmedLoopMs) {
    PumpOnce();
    Sleep1();
    // The order matters: the cancel is issued while the worker is still held, and only then is it
    // released. Released first, it could finish and deliver its matches before the cancel arrived.
    // The armed flag keeps the cancel from being repeated on later turns.
    if (!armed && hold->held.load()) {
      CancelBackgroundOperation();
      armed = 1;
      hold->released.store(1);
    }
  }
  // The loop can also end by time or because the search finished, without arming. Releasing here
  // spares a worker that reaches the hold late the full wait.
  hold->released.store(1);
  run.Log("Point 13zc: scan-cancel armed=" + N(armed) + " IsAsync=" + N(IsBackgroundOpRunning() ? 1 : 0));
  // Covers a search that was never armed as well as one that is slow to stop after its cancel.
  // Both get a further cancel and one more guarded wait.
  if (IsBackgroundOpRunning()) {
    CancelBackgroundOperation();
    PumpWhileBackgroundOpRuns();
  }
  run.Log("Point 13zd: scan-cancel finished");
  if (IsBackgroundOpRunning()) {
    // The worker may still call the hold: it stays installed (released, it only passes on).
    run.EndRun("Find in files scan-cancel did not finish in guard.");
    return;
  }
  G_FindFilesWorkerHold = previous;
  if (!armed) run.Fail("Find in files scan-cancel did not observe in-flight progress.");
  if (CancelSampleCount() <= before) run.Fail("Find in files scan-cancel missing cancel telemetry sample.");
  // Without an armed cancel the search may have completed normally and stored matches, so an empty
  // list is demanded only when armed is set.
  if (armed && !G_SearchResults.empty()) run.Fail("Find in files scan-cancel should not apply matches.");
}

}  // namespace

// Does nothing without a session. ScanCancel comes last, and it is the one check here that can end
// the run.
void RunFindCancelChecks(StabilitySuiteRun& run) {
  if (!run.session) return;
  CancelTelemetry(run);
  EmptyFolder(run);
  StaleResult(run);
  SnapshotCancel(run);
  ScanCancel(run);
}
