// Cancelling background operations; see background_cancel.h.
#include "shell/startup/background_cancel.h"

#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "tabular/state/filter_run_stop.h"
#include "core/work/background_op.h"
#include "tabular/editor/filter/csv_filter_events.h"

int64_t GetBackgroundOpJobId(int kind) {
  if (kind < 0 || kind >= int(G_WorkerCancelSlots.jobId.size())) return 0;
  const auto& slot = G_WorkerCancelSlots.jobId[size_t(kind)];
  if (slot) return slot();
  // A run without its own job number is the tab's current operation: its token is the one its
  // end is recorded under.
  const TabContext* tab = G_ActiveTab;
  return tab && kind > 0 && tab->runningKind.load() == kind ? tab->tokenCounter.load() : 0;
}

int CancelBackgroundOperation() {
  int kind = G_LastCancelledKind;
  if (TabContext* tab = G_ActiveTab) {
    tab->cancelRequested.store(1);
    if (tab->cancelTimeMs == 0) tab->cancelTimeMs = G_ElapsedMsClock();
    kind = tab->runningKind.load();
    G_LastCancelledKind = kind;
    StopCsvFilterRun(tab->activeSession);  // the column filter's worker runs outside the kinds
  }
  // The first request of one run is the one timed; a repeated Esc keeps its time.
  const int64_t job = GetBackgroundOpJobId(kind);
  if (kind > 0 && job >= 1) StartCancelLatencyMeasurement(kind, job);
  if (kind > 0 && kind < int(G_WorkerCancelSlots.cancel.size()) && G_WorkerCancelSlots.cancel[size_t(kind)])
    G_WorkerCancelSlots.cancel[size_t(kind)]();
  return 0;
}
