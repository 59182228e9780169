// The SQL bar's in-place road; see sql_bar_inplace_run.h.
#include "sql/ui/bar/sql_bar_inplace_run.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "core/text/text_case.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/run/sql_from_sources.h"
#include "sql/run/sql_text_scan.h"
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
  ShowSqlBarMatched(s);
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
                           s->serials.textRevision == run->revision;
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
  return TableModeOf(s).JsonGridMode || TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode;
}

int64_t RowsOf(EditorSession* s) {
  const auto& gridRows = G_InPlaceSqlViewSlots.recordGridRowCount;
  if (IsGridModel(s)) {
    const int64_t rows = gridRows ? gridRows(s) : -1;
    return rows < 0 ? 1 : rows;  // none shown: the header alone
  }
  return GetSessionLineCount(s);
}

// The filter answers a query over the active tab: without FROM, or FROM a name for that tab. Any
// other table (another tab, a file, a name that is none) is the engine's to read or to refuse.
bool AnswersTheActiveTab(EditorSession* s, const std::u16string& query) {
  const std::u16string text = BlankSqlComments(query);
  if (Utf16ToUpper(BlankSqlLiterals(text)).find(u" FROM ") == std::u16string::npos) return true;
  std::vector<SqlTableRef> tables;
  DetachedSessions detached;
  std::u16string error;
  int start = 0, length = 0;
  if (!ParseSqlFromClause(text, s, tables, detached, &error, &start, &length)) return false;
  return tables.size() == 1 && tables[0].session == s;
}

}  // namespace

int InPlaceSqlRunActive() { return g_filter ? 1 : 0; }

void CancelInPlaceSqlRun() {
  if (!g_filter) return;
  g_filter->cancel.store(1);
  RequestBackgroundCancel(g_filter->token);
}

int StartInPlaceSqlRun(EditorSession* s, const std::u16string& text) {
  if (!AnswersTheActiveTab(s, text)) return 0;
  auto run = std::make_shared<RunningFilter>();
  InPlaceSqlError e;
  if (!ParseInPlaceSqlQuery(s, text, run->query, e)) {
    if (e.engine) return 0;  // SQL the filter does not read: the engine answers it
    ShowSqlBarError(e.message, e.position, e.length);
    return 1;
  }
  // A small tab (or a grid read only on this thread) is filtered at once; any other on a worker,
  // over a snapshot of its text or a reader of its grid of its own.
  InPlaceSqlRowSource source;
  if (RowsOf(s) - 1 >= kInPlaceSqlWorkerRows) {
    if (IsGridModel(s)) {
      InPlaceSqlRecordGridWorkerSource(s, source);
    } else if (std::unique_ptr<CsvSortSource> snapshot = TakeCsvBulkSourceCopy(s)) {
      source = InPlaceSqlSourceOfSnapshot(std::shared_ptr<const CsvSortSource>(std::move(snapshot)));
    }
  }
  if (!source.bytes && !source.table && !source.rowText) {
    InPlaceSqlResult r;
    if (!EvaluateInPlaceSql(run->query, InPlaceSqlSourceOfSession(s), InPlaceSqlControl{}, r)) {
      ShowSqlBarError(r.error.empty() ? u"The in-place filter was canceled." : r.error, 0, 0);
      return 1;
    }
    Install(s, text, run->query, std::move(r));
    return 1;
  }
  run->source = std::move(source);
  run->text = text;
  run->session = s;
  run->revision = s->serials.textRevision;
  run->token = BeginBackgroundOp(kOpSqlQuery);
  s->language.requestGeneration = run->token;
  g_filter = run;
  ShowSqlBarStatus(u"Running query\u2026", kSqlStatusGrey);
  if (!StartRegisteredWorker([run](WorkerHandle& handle) { RunFilter(run, handle); })) {
    g_filter.reset();
    EndBackgroundOp(run->token);
    ShowSqlBarStatus(u"The query could not be started: no worker thread is available.", kSqlStatusRed);
  }
  return 1;
}
