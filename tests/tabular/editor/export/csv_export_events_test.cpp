// A tab's export job's own worker events: progress and the end are shown only for the job its
// session still runs, a job written in full is remembered, and the job is freed on every path.
#include "tabular/editor/export/csv_export_events.h"

#include <gtest/gtest.h>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"

namespace {

// Plays the worker's part by hand: a test allocates a job, stamps it for its session, stores it as
// the session's running export, then posts or directly handles an event. CsvRunningExportJob
// decides whether an event reaches the status line, while an end event frees the job either way.
// Jobs are therefore made with new and not deleted by the tests; TrackedJob counts its
// destructions through freed, a counter that must outlive it.
struct TrackedJob : CsvExportJob {
  int* freed = nullptr;
  ~TrackedJob() override {
    if (freed) ++*freed;
  }
};

class CsvExportEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    G_StatusMessage.clear();
    RegisterCsvExportEvents();
  }
  void TearDown() override {
    G_RememberLastExportSlot = nullptr;  // first: the tests' slots capture their locals
    G_SessionHooks = SessionHooks{};
    DiscardHeadlessWorkerEvents();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_StatusMessage.clear();
  }
  TabContext tab_;
};

TEST_F(CsvExportEvents, ExportFailureIsShownOnlyForTheJobTheSessionWaitsFor) {
  EditorSession* s = CreateEditorSession(&tab_);
  int freed = 0;
  auto* older = new TrackedJob;
  older->freed = &freed;
  older->stamp = StampSessionRequest(s);
  auto* current = new TrackedJob;
  current->freed = &freed;
  current->stamp = StampSessionRequest(s);
  // Both jobs are stamped for the same live session, so only this pointer tells the awaited job
  // from the older one.
  TableModeOf(s).CsvRunningExportJob = current;
  TableModeOf(s).CsvExportRunning = 1;

  G_StatusMessage = u"before";
  PostExportJobEvent(Event_CsvExportFailed, older);
  DispatchPendingEvents();
  // The older job is freed, yet neither the message nor the session's running job changes.
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(G_StatusMessage, u"before");
  EXPECT_EQ(TableModeOf(s).CsvRunningExportJob, current);

  // With no total set the message gives the count alone; once totalRows is 9 it reads 5 / 9.
  current->rowsWritten = 5;
  HandleWorkerEvent({Event_CsvExportProgress, 0, reinterpret_cast<intptr_t>(current)});
  EXPECT_EQ(G_StatusMessage, u"Exporting: 5 rows...");
  current->totalRows = 9;
  HandleWorkerEvent({Event_CsvExportProgress, 0, reinterpret_cast<intptr_t>(current)});
  EXPECT_EQ(G_StatusMessage, u"Exporting: 5 / 9 rows");
  EXPECT_EQ(freed, 1);  // progress leaves the job with the worker

  PostExportJobEvent(Event_CsvExportFailed, current);
  DispatchPendingEvents();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(G_StatusMessage, u"Export failed.");
  // The end clears both the pointer and the running flag, so the session no longer refers to the
  // freed job.
  EXPECT_EQ(TableModeOf(s).CsvRunningExportJob, nullptr);
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 0);
}

TEST_F(CsvExportEvents, ACompletedExportIsRememberedAndReported) {
  EditorSession* s = CreateEditorSession(&tab_);
  auto* job = new CsvExportJob;
  job->stamp = StampSessionRequest(s);
  job->rowsWritten = 120;
  job->formatLabel = "jsonl";
  job->targetPath = "/out/rows.jsonl";
  TableModeOf(s).CsvRunningExportJob = job;
  int remembered = 0;
  // Adds one only when the slot receives a job still holding its 120 rows, so a final 1 means one
  // call with the data intact.
  G_RememberLastExportSlot = [&](CsvExportJob& j) { remembered += j.rowsWritten == 120; };
  HandleWorkerEvent({Event_CsvExportWorker_Complete, 0, reinterpret_cast<intptr_t>(job)});
  EXPECT_EQ(remembered, 1);
  // The message shows the file name alone, rows.jsonl, not the whole target path.
  EXPECT_EQ(G_StatusMessage,
            u"Exported 120 rows (jsonl) \u2192 rows.jsonl [Ctrl+Shift+P \u2192 'CSV: Copy Last Export as CLI Command']");
}

TEST_F(CsvExportEvents, ClosingATabCancelsItsExportAndTheLateReportIsFreedSilently) {
  EditorSession* s = CreateEditorSession(&tab_);
  int freed = 0;
  auto* job = new TrackedJob;
  job->freed = &freed;
  job->stamp = StampSessionRequest(s);
  TableModeOf(s).CsvRunningExportJob = job;
  DestroyEditorSession(s);
  // Closing the tab cancels the job but does not free it, so it can still be read here; the end
  // event below releases it.
  EXPECT_EQ(job->canceled.load(), 1);  // the worker sees it and stops
  // Set after the close, so the check below covers only what the late report does.
  G_StatusMessage = u"kept";
  PostExportJobEvent(Event_CsvExportWorker_Complete, job);
  DispatchPendingEvents();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(G_StatusMessage, u"kept");
}

}  // namespace
