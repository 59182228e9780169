// A tab's export job's worker events; see csv_export_events.h.
#include "tabular/editor/export/csv_export_events.h"

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"

namespace {

// Turns an export worker's events into status text and ends the job on the GUI side. Both handlers
// receive the job as a pointer in the event's data, and touch the tab only when ExportSession
// finds it still running that job. Completion and failure share HandleEnd, which frees the job, so
// no event for a job may follow its end.
std::u16string N(int64_t v) { return FormatIntU16(v); }

// Export jobs are bound to the session by its serials and by being its running job.
EditorSession* ExportSession(CsvExportJob* job) {
  // A stamp that still resolves is not enough: a late event from a job the tab has since replaced
  // fails the pointer test and gives null.
  EditorSession* s = job ? ResolveStampedSessionAnyRequest(job->stamp) : nullptr;
  return (s && TableModeOf(s).CsvRunningExportJob == job) ? s : nullptr;
}

int HandleProgress(const WorkerEvent& event) {
  CsvExportJob* job = reinterpret_cast<CsvExportJob*>(event.data);
  if (ExportSession(job)) {
    // A total of 0 selects the text without "/ total".
    const int64_t total = job->totalRows.load(), written = job->rowsWritten.load();
    ShowOperationStatus(total > 0 ? u"Exporting: " + N(written) + u" / " + N(total) + u" rows"
                                  : u"Exporting: " + N(written) + u" rows...");
  }
  return 1;  // the job stays with the worker
}

// The job is freed on every path.
int HandleEnd(const WorkerEvent& event) {
  CsvExportJob* job = reinterpret_cast<CsvExportJob*>(event.data);
  EditorSession* s = ExportSession(job);
  if (s) {
    // Cleared before the delete below, so the session keeps no pointer to a freed job.
    TableModeOf(s).CsvRunningExportJob = nullptr;
    TableModeOf(s).CsvExportRunning = 0;
    if (event.id == Event_CsvExportFailed) {
      ShowOperationStatus(u"Export failed.");
    } else if (job->status == 1) {
      ShowOperationStatus(u"Export: canceled.");
    } else {
      // The job is deleted below, so the slot must copy whatever it wants to keep.
      if (G_RememberLastExportSlot) G_RememberLastExportSlot(*job);
      ShowOperationStatus(u"Exported " + N(job->rowsWritten.load()) + u" rows (" + Utf8ToUtf16(job->formatLabel) +
                          u") \u2192 " + StatusFileName(job->targetPath) +
                          u" [Ctrl+Shift+P \u2192 'CSV: Copy Last Export as CLI Command']");
    }
  }
  delete job;
  return 1;
}

}  // namespace

void RegisterCsvExportEvents() {
  RegisterWorkerEventHandler(Event_CsvExportProgress, HandleProgress);
  RegisterWorkerEventHandler(Event_CsvExportWorker_Complete, HandleEnd);
  RegisterWorkerEventHandler(Event_CsvExportFailed, HandleEnd);
}
