// Completing a sort and publishing staged results; see csv_sort_job.h.
#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_records.h"
#include "core/work/background_op.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/wiring/view_calls.h"

namespace {

// Takes a finished sort from the job record to the screen in two steps. FinishAsyncCsvSort decides
// whether the result still counts, moves its arrays into the session's pending block, reports and
// clears the record. PublishStagedSessionResults later moves the pending sort, and a pending
// column filter, into the live projections. The session's request generation links the steps: a
// result staged under another generation is freed, not shown.
std::u16string N(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

// Asked both when staging and when publishing, since the tab can leave the grid in between.
bool InGrid(EditorSession* s) { return TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView; }

void FreePendingSort(TableState& t) {
  CsvRowArray().swap(t.PendingSortDocToView);
  CsvRowArray().swap(t.PendingSortViewToDoc);
  t.PendingSortDocToViewCount = t.PendingSortViewToDocCount = 0;
}

// Moves the job's arrays without copying, so the record's are empty afterwards.
void Stage(EditorSession* s, CsvSortProgress& job) {
  TableState& t = TableModeOf(s);
  // A stamp without a generation (below 1) takes the session's present one.
  const int64_t generation = job.stamp.generation >= 1 ? job.stamp.generation : s->language.requestGeneration;
  // The pending block has one generation for its sort and its filter, so leftovers of another are
  // dropped whole. An earlier sort of the same generation is replaced alone, and a staged filter
  // stays.
  if (t.PendingResults && t.PendingResultsGeneration != generation) DropCsvStagedResults(s);
  if (t.PendingSortReady) FreePendingSort(t);
  // The sizes are read before the moves empty the vectors.
  t.PendingSortViewToDocCount = int64_t(job.viewToDoc.size());
  t.PendingSortDocToViewCount = int64_t(job.docToView.size());
  t.PendingSortViewToDoc = std::move(job.viewToDoc);
  t.PendingSortDocToView = std::move(job.docToView);
  job.viewToDoc.clear();
  job.docToView.clear();
  t.PendingSortRowCount = job.totalRows;
  t.PendingSortActive = 1;
  t.PendingSortColumn = job.sortColumn;
  t.PendingSortAscending = job.ascending;
  t.PendingSortNumeric = job.numericResult;
  t.PendingSortReady = 1;
  t.PendingResults = 1;
  t.PendingResultsGeneration = generation;
  MarkSessionChanged(s, 255);
}

}  // namespace

// Answers 1 for any active job, also a canceled or outdated one; the result says that a job was
// closed, not that an order was staged.
int FinishAsyncCsvSort(EditorSession* session) {
  CsvSortProgress& job = G_CsvSortProgress;
  if (!job.active) return 0;
  EditorSession* s = session ? session : ResolveStampedSessionAnyRequest(job.stamp);
  const bool tokenCurrent = IsBackgroundOpKind(kOpCsvSort, job.token) != 0;
  // The job counts while its operation is the current one, or while its session is still at the
  // generation it was started under.
  const bool current =
      tokenCurrent || (s && job.stamp.generation >= 1 && s == job.stamp.session &&
                       s->language.requestGeneration == job.stamp.generation);
  const bool canceled = job.cancel.load() != 0 || (tokenCurrent && IsBackgroundOpStale(job.token));
  const int64_t now = G_ElapsedMsClock();
  // Filled in when no total has been recorded yet and the clock has not gone back behind the
  // start.
  if (job.totalMs < 0 && job.startTimeMs >= 1 && now >= job.startTimeMs) job.totalMs = now - job.startTimeMs;
  // Worked out before Stage, which empties the two arrays tested here. An empty result is not
  // installed.
  const bool install = !canceled && current && s && InGrid(s) && !job.viewToDoc.empty() && !job.docToView.empty();
  if (install) Stage(s, job);
  // A tab in the background gets its order staged, but no status text.
  if (current && s && s == GetSessionOrActive(nullptr)) {
    ResetDisplayRowCaches(s);
    InvalidateViewportCache(s);
    ShellRequestStatusRefresh();
    ResetCsvGridState(s, 1);
    // A reversal neither collects nor sorts, so its text gives the apply time alone. The flag is
    // read before ResetAsyncCsvSort clears it.
    if (install && G_CsvSortJobReverses)
      Document_Core::ShowStatusText(u"CSV sort: column " + N(job.sortColumn + 1) +
                                    (job.ascending ? u" ascending (cached) in " : u" descending (cached) in ") +
                                    N(std::max<int64_t>(0, job.applyMs)) + u"ms.");
    else if (install)
      Document_Core::ShowStatusText(u"CSV sort: column " + N(job.sortColumn + 1) +
                                    (job.ascending ? u" ascending in " : u" descending in ") +
                                    N(std::max<int64_t>(0, job.totalMs)) + u"ms (collect " +
                                    N(std::max<int64_t>(0, job.collectMs)) + u"ms, sort " +
                                    N(std::max<int64_t>(0, job.sortMs)) + u"ms, apply " +
                                    N(std::max<int64_t>(0, job.applyMs)) + u"ms).");
    else
      Document_Core::ShowStatusText(canceled ? u"CSV sort: canceled." : u"CSV sort: unchanged.");
  }
  // Saved because the reset sets the record's token to 0.
  const int64_t token = job.token;
  ResetAsyncCsvSort(0);
  // An outdated job clears its record but leaves the background operation and the command states
  // alone.
  if (current) {
    EndBackgroundOp(token);
    UpdateCommandStates();
    // The token alone can make the job current, so the session may still be null here.
    if (s) UpdateScrollBars(s, 0);
  }
  return 1;
}

// Answers 1 when at least one projection was installed; stale results are freed and give 0.
int PublishStagedSessionResults(EditorSession* s) {
  if (!s || !TableModeOf(s).PendingResults) return 0;
  TableState& t = TableModeOf(s);
  bool published = false;
  if (t.PendingResultsGeneration == s->language.requestGeneration) {
    // Sort first: a column filter staged with it was built over the sorted rows.
    if (t.PendingSortReady && InGrid(s)) {
      // The old arrays go before the new ones move in.
      FreeCsvSortProjection(s);
      t.CsvSortViewToDoc = std::move(t.PendingSortViewToDoc);
      t.CsvSortDocToView = std::move(t.PendingSortDocToView);
      t.CsvSortViewToDocCount = t.PendingSortViewToDocCount;
      t.CsvSortDocToViewCount = t.PendingSortDocToViewCount;
      t.CsvSortRowCount = t.PendingSortRowCount;
      t.CsvSortColumn = t.PendingSortColumn;
      t.CsvSortAscending = t.PendingSortAscending;
      t.CsvSortNumeric = t.PendingSortNumeric;
      t.CsvSortActive = t.PendingSortActive;
      // Called after the projection's fields are set, as it reads the column, direction and counts
      // from them.
      StoreCsvSortCache(s);
      published = true;
    }
    if (t.PendingFilterReady && InGrid(s)) {
      FreeCsvFilterProjection(s);
      t.CsvFilterViewToDoc = std::move(t.PendingFilterViewToDoc);
      t.CsvFilterDocToView = std::move(t.PendingFilterDocToView);
      t.CsvFilterViewToDocCount = t.PendingFilterViewToDocCount;
      t.CsvFilterDocToViewCount = t.PendingFilterDocToViewCount;
      t.CsvFilterRowCount = t.PendingFilterRowCount;
      t.CsvFilterActive = t.PendingFilterActive;
      // Stamped with the text revision at the moment of installing.
      t.CsvFilterRevision = s->serials.textRevision;
      t.CsvFilterRunning = 0;
      published = true;
    }
  }
  DropCsvStagedResults(s);  // what was not moved (stale, or out of table mode) is freed
  // The commands that need a projection (Export Filtered Rows) were weighed when the worker
  // finished, before it was installed.
  if (published) UpdateCommandStates();
  return published ? 1 : 0;
}
