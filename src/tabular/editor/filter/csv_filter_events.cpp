// The column filter's worker events; see csv_filter_events.h.
#include "tabular/editor/filter/csv_filter_events.h"

#include <memory>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/state/filter_run_stop.h"
#include "view/paint/viewport_cache.h"

namespace {

std::u16string N(int64_t v) { return FormatIntU16(v); }

EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

// The run is over: nothing more is computed for the filter. A run that ended without rows
// clears CsvFilterActive too (its patterns stay for the dialog), so the grid and the sort command
// agree that no filter is shown.
void EndFilterRun(EditorSession* s, bool installed) {
  TableState& t = TableModeOf(s);
  t.CsvFilterRunning = 0;
  t.CsvFilterStop.reset();
  if (!installed) t.CsvFilterActive = 0;
}

void ApplyResult(EditorSession* s, CsvFilterResult& r) {
  const bool active = s == ActiveSession();
  const bool staged = r.status == kCsvFilterCompleted && ApplyCsvFilterWorkerResult(s, r);
  EndFilterRun(s, staged);
  if (!active) return;
  if (staged) {
    ResetCsvGridState(s, 1);
    InvalidateViewportCache(s);
    ShowOperationStatus(u"CSV filter: matched " + N(r.matchedRows) +
                        u" rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']");
  } else if (r.status == kCsvFilterTooComplex) {
    ShowOperationStatus(u"CSV filter: pattern too complex.");
  } else if (r.status == kCsvFilterCompleted || r.status == kCsvFilterFailed) {
    ShowOperationStatus(u"CSV filter: failed to apply.");
  } else {
    ShowOperationStatus(u"CSV filter: canceled.");
  }
  MarkSessionChanged(s, kDirtyAll);
}

// A result of an older request: the run it belongs to ends (when it is still the session's
// running one) as a canceled run does, so nothing stays waiting for it.
void DropStaleResult(const CsvFilterResult& r) {
  EditorSession* s = ResolveStampedSessionAnyRequest(r.stamp);
  if (!s || !TableModeOf(s).CsvFilterRunning || TableModeOf(s).CsvFilterRunGeneration != r.stamp.generation) return;
  EndFilterRun(s, false);
  if (s == ActiveSession()) ShowOperationStatus(u"CSV filter: canceled.");
  MarkSessionChanged(s, kDirtyAll);
}

int HandleProgress(const WorkerEvent& event) {
  StopStaleCsvFilterRuns();
  ShowOperationStatus(u"CSV filter: " + N(WorkerEventPercent(event.data)) + u"%");
  return 1;
}

// The result is freed on every path.
int HandleDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result || result->kind != kResultCsvFilter) return 1;
  auto& r = static_cast<CsvFilterResult&>(*result);
  if (EditorSession* s = ResolveStampedSession(r.stamp))
    ApplyResult(s, r);
  else
    DropStaleResult(r);
  return 1;
}

}  // namespace

void RegisterCsvFilterEvents() {
  RegisterWorkerEventHandler(Event_CsvFilterProgress, HandleProgress);
  RegisterWorkerEventHandler(Event_CsvFilterDone, HandleDone);
}
