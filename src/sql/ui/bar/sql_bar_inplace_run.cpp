// The SQL bar's in-place road; see sql_bar_inplace_run.h.
#include "sql/ui/bar/sql_bar_inplace_run.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_bar_worker.h"
#include "tabular/editor/bulk/csv_bulk_snapshot.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// One worker filter: the parsed query, the snapshot it reads, and what it was started for.
struct RunningFilter {
  std::u16string text;
  InPlaceSqlQuery query;
  InPlaceSqlRowSource source;
  InPlaceSqlResult result;
  EditorSession* session = nullptr;
  int64_t token = 0;
  int64_t revision = 0;  // the tab's text revision the snapshot was taken at
  std::atomic<int> cancel{0};
};
std::shared_ptr<RunningFilter> g_filter;

bool IsOpenTab(EditorSession* s) { return std::find(G_SessionList.begin(), G_SessionList.end(), s) != G_SessionList.end(); }

void ShowMatched(EditorSession* s, const std::u16string& query) {
  ShowSqlBarStatus(u"Matched: " + FormatIntU16(s->table.CsvRowMapRowCount) + u" rows", kSqlStatusGreen);
  RememberSqlBarQuery(query);
  UpdateSqlBarCommandStates(s);
}

void Install(EditorSession* s, const std::u16string& text, const InPlaceSqlQuery& q, InPlaceSqlResult&& r) {
  const std::u16string error = InstallInPlaceSqlRowMap(s, q, std::move(r));
  if (!error.empty()) ShowSqlBarError(error, 0, 0);
  else ShowMatched(s, text);
}

// GUI thread, when the worker is done: the row map, only for the request that is still current.
void FinishFilter(const std::shared_ptr<RunningFilter>& run) {
  const bool superseded = g_filter && g_filter != run;
  if (g_filter == run) g_filter.reset();
  const bool current = IsBackgroundOpStillCurrent(kOpSqlQuery, run->token) != 0;
  EndBackgroundOp(run->token);
  if (superseded) return;
  EditorSession* s = run->session;
  const bool sameRequest = IsOpenTab(s) && s->language.requestGeneration == run->token &&
                           s->find.textRevision == run->revision;
  if (!current || run->cancel.load() || run->result.canceled || !sameRequest) {
    ShowSqlBarStatus(u"Query canceled.", kSqlStatusGrey);
    return;
  }
  if (!run->result.error.empty()) {
    ShowSqlBarError(run->result.error, 0, 0);
    return;
  }
  Install(s, run->text, run->query, std::move(run->result));
}

void RunFilter(const std::shared_ptr<RunningFilter>& run, WorkerHandle& handle) {
  RunInterruptible(
      [&] { EvaluateInPlaceSql(run->query, run->source, InPlaceSqlControl{&run->cancel, nullptr, 8}, run->result); },
      [&] { return handle.cancel.load() || !IsBackgroundOpStillCurrent(kOpSqlQuery, run->token); },
      [&] { run->cancel.store(1); });
  MainThreadCalls::Call([run] { FinishFilter(run); }, &handle.cancel);
}

bool IsGridModel(const EditorSession* s) {
  return s->table.JsonGridMode || s->table.ParquetGridMode || s->table.NdjsonGridMode;
}

}  // namespace

int InPlaceSqlRunActive() { return g_filter ? 1 : 0; }

void CancelInPlaceSqlRun() {
  if (!g_filter) return;
  g_filter->cancel.store(1);
  RequestBackgroundCancel(g_filter->token);
}

void StartInPlaceSqlRun(EditorSession* s, const std::u16string& text) {
  auto run = std::make_shared<RunningFilter>();
  InPlaceSqlError e;
  if (!ParseInPlaceSqlQuery(s, text, run->query, e)) {
    ShowSqlBarError(e.message, e.position, e.length);
    return;
  }
  // A small tab, or a grid model (its rows are read through the grid, on this thread): at once.
  std::unique_ptr<CsvSortSource> snapshot;
  if (GetSessionLineCount(s) - 1 >= kInPlaceSqlWorkerRows && !IsGridModel(s)) snapshot = TakeCsvBulkSourceCopy(s);
  if (!snapshot) {
    InPlaceSqlResult r;
    if (!EvaluateInPlaceSql(run->query, InPlaceSqlSourceOfSession(s), InPlaceSqlControl{}, r)) {
      ShowSqlBarError(r.error.empty() ? u"The in-place filter was canceled." : r.error, 0, 0);
      return;
    }
    Install(s, text, run->query, std::move(r));
    return;
  }
  run->source = InPlaceSqlSourceOfSnapshot(std::shared_ptr<const CsvSortSource>(std::move(snapshot)));
  run->text = text;
  run->session = s;
  run->revision = s->find.textRevision;
  run->token = BeginBackgroundOp(kOpSqlQuery);
  s->language.requestGeneration = run->token;
  g_filter = run;
  ShowSqlBarStatus(u"Running query\u2026", kSqlStatusGrey);
  if (!StartRegisteredWorker([run](WorkerHandle& handle) { RunFilter(run, handle); })) {
    g_filter.reset();
    EndBackgroundOp(run->token);
    ShowSqlBarStatus(u"The query could not be started: no worker thread is available.", kSqlStatusRed);
  }
}
