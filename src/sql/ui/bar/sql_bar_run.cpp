// The SQL bar's run command; see sql_bar_run.h.
#include "sql/ui/bar/sql_bar_run.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/bar/sql_bar_routing.h"
#include "sql/bar/sql_history_list.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/run/sql_run.h"
#include "sql/ui/bar/sql_bar_inplace_run.h"
#include "sql/ui/bar/sql_bar_worker.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tabular/editor/rows/csv_projections.h"

namespace {

using namespace SqlBarGadgets;

constexpr int64_t kEngineMemoryLimitMb = kSqlBarEngineMemoryLimitMb;

// The engine query on its way: the job, where to interrupt it, and the operation's token.
struct RunningQuery {
  SqlRunJob job;
  DuckDbConnectionPlace place;
  int64_t token = 0;
  std::atomic<int> interrupt{0};
};
std::shared_ptr<RunningQuery> g_running;

// The tab and row map the status text counts while it reads "Matched: …".
EditorSession* g_matchedSession = nullptr;
const int32_t* g_matchedRows = nullptr;

bool Live(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

std::u16string TrimmedQuery(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

void UpdateStates(EditorSession* s) { UpdateSqlBarCommandStates(s); }
void Remember(const std::u16string& query) { RememberSqlBarQuery(query); }
void ShowError(const std::u16string& error, int64_t position, int64_t length) {
  ShowSqlBarError(error, position, length);
}

// GUI thread, when the worker is done: the result tab, or why there is none.
void FinishEngineQuery(const std::shared_ptr<RunningQuery>& run) {
  const bool superseded = g_running && g_running != run;  // a newer query runs: its status stays
  if (g_running == run) g_running.reset();
  // Read before the operation ends: from then on the worker, still closing the engine, sees the
  // operation gone and interrupts a query that is already done.
  const bool canceled = !IsBackgroundOpStillCurrent(kOpSqlQuery, run->token) || run->interrupt.load();
  EndBackgroundOp(run->token);
  if (superseded) return;
  if (canceled) {
    ShowSqlBarStatus(u"Query canceled.", kSqlStatusGrey);
    return;
  }
  EditorSession* opened = nullptr;
  if (!FinishSqlRun(run->job, true, &opened, nullptr)) {
    ShowError(run->job.error, run->job.errorStart, run->job.errorLength);
    return;
  }
  ShowSqlBarStatus(u"Query opened as new tab.", kSqlStatusGreen);
  Remember(run->job.query);
  UpdateStates(opened);
}

// The worker: runs the statement on a thread of its own and interrupts the engine as soon as
// the operation is cancelled, then hands the job back to the GUI thread.
void RunEngineQuery(const std::shared_ptr<RunningQuery>& run, WorkerHandle& handle) {
  const auto handBack = [run, &handle] { MainThreadCalls::Call([run] { FinishEngineQuery(run); }, &handle.cancel); };
  RunInterruptible([&] { RunPreparedSql(run->job, handBack); },
                   [&] { return handle.cancel.load() || !IsBackgroundOpStillCurrent(kOpSqlQuery, run->token); },
                   [&] {
                     run->interrupt.store(1);
                     DuckDbInterrupt(run->place);
                   });
  // The next query finds its database open.
  DuckDbOpenSpareInstance(kEngineMemoryLimitMb);
}

void StartEngineQuery(EditorSession* session, const std::u16string& query) {
  auto run = std::make_shared<RunningQuery>();
  run->job.connectionPlace = &run->place;
  run->job.deferCopies = true;  // an edited tab's copy is written on the worker
  run->job.stop = &run->interrupt;  // Esc stops that copy too
  run->job.foldCase = true;  // the in-place road's letter case rules
  if (!PrepareSqlRun(session, query, kEngineMemoryLimitMb, run->job)) {
    ShowError(run->job.error, run->job.errorStart, run->job.errorLength);
    return;
  }
  run->job.connectionPlace = &run->place;
  run->token = BeginBackgroundOp(kOpSqlQuery);
  g_running = run;
  ShowSqlBarStatus(u"Running query\u2026", kSqlStatusGrey);
  if (!StartRegisteredWorker([run](WorkerHandle& handle) { RunEngineQuery(run, handle); })) {
    g_running.reset();
    EndBackgroundOp(run->token);
    ShowSqlBarStatus(u"The query could not be started: no worker thread is available.", kSqlStatusRed);
  }
}

}  // namespace

void UpdateSqlBarCommandStates(EditorSession* s) {
  if (s && G_SqlBarSlots.updateCommandStates) G_SqlBarSlots.updateCommandStates(s);
}

void RememberSqlBarQuery(const std::u16string& query) {
  AddSqlHistoryEntry(query);
  RebuildSqlHistoryArray();
}

void ShowSqlBarError(const std::u16string& error, int64_t position, int64_t length) {
  ShowSqlBarStatus(error, kSqlStatusRed);
  if (position < 1 || !Live(kField)) return;
  Ui::SetEditorSelection(kField, position - 1, position + length - 1);
  Ui::SetActiveGadget(kField);
}

EditorSession* SqlBarActiveSession() {
  if (G_SqlBarSlots.activeSession) return G_SqlBarSlots.activeSession();
  return G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
}

void ShowSqlBarStatus(const std::u16string& text, int color) {
  g_matchedSession = nullptr;
  if (!Live(kStatus)) return;
  Ui::SetGadgetColor(kStatus, Ui::Color_Front, color);
  Ui::SetGadgetText(kStatus, text);
  Ui::SetGadgetToolTip(kStatus, text);  // a long message, cut at the window's edge, reads whole here
}

void ShowSqlBarMatched(EditorSession* s) {
  ShowSqlBarStatus(u"Matched: " + FormatIntU16(TableModeOf(s).CsvRowMapRowCount) + u" rows", kSqlStatusGreen);
  g_matchedSession = s;
  g_matchedRows = TableModeOf(s).CsvRowMapViewToDoc.data();
}

void RefreshSqlBarMatchedStatus() {
  EditorSession* s = g_matchedSession;
  if (!s) return;
  const bool open = std::find(G_SessionList.begin(), G_SessionList.end(), s) != G_SessionList.end();
  if (open && TableModeOf(s).CsvRowMapActive && TableModeOf(s).CsvRowMapViewToDoc.data() == g_matchedRows) return;
  ShowSqlBarStatus(u"", kSqlStatusGrey);
}

int SqlBarQueryRunning() { return g_running || InPlaceSqlRunActive() ? 1 : 0; }

void CancelSqlBarQuery() {
  CancelInPlaceSqlRun();
  if (!g_running) return;
  g_running->interrupt.store(1);
  RequestBackgroundCancel(g_running->token);
  DuckDbInterrupt(g_running->place);
}

void ExecuteSqlBarQuery() {
  EditorSession* session = SqlBarActiveSession();
  if (!session || !Live(kField)) return;
  const std::u16string query = TrimmedQuery(Ui::GetGadgetText(kField));
  if (query.empty()) {
    ClearCsvRowMap(session);
    UpdateStates(session);
    ShowSqlBarStatus(u"Query cleared.", kSqlStatusGrey);
    return;
  }
  // A file still opening holds only its first part: a query would read that part as the whole.
  if (G_ActiveTab && G_ActiveTab->runningKind.load() == kOpAsyncOpen) {
    ShowSqlBarStatus(u"Query: wait until the file has finished opening.", kSqlStatusOrange);
    return;
  }
  if (SqlBarQueryRunning()) CancelSqlBarQuery();
  if (SqlNeedsAnalyticalEngine(query) || !StartInPlaceSqlRun(session, query)) StartEngineQuery(session, query);
}
