// The export of a tab's rows on a worker thread: the job made by the Export Filtered Rows
// command (or a script, or the headless runner) is run and its outcome posted to the worker-event
// window (0x10064 written or canceled, 0x10065 failed); the GUI thread's handler frees the job.
//
// A canceled or failed export leaves the target as it was: every writer builds its output in a
// temp beside the target and renames it over the target only on success, so the worker never
// deletes the target itself (that would destroy a file the user had before).
#pragma once

#include <cstdint>

struct CsvExportJob;
struct ExportJob;

// ExportDataset on the job: 1 written, 2 canceled, anything else failed.
int RunCsvExportJob(ExportJob* job);
// The thread body: runs the job (finishing the rows its launch left pending), takes its row arrays,
// text copy and the writers' releases out of it, for a session's job posts the outcome with the
// job as data (a job without a session reports through its caller and gets no event), and only
// then lets go of what it took (an engine's close, a large temp's pages: after the result).
void CsvExportWorker(ExportJob* job);
// Starts CsvExportWorker on a registered worker thread; false when no thread could be started.
bool StartCsvExportWorker(ExportJob* job);

// The session hooks: closing the tab asks the job to stop; the handler frees it.
void MarkCsvExportJobCanceled(CsvExportJob* job);
void FreeCsvExportJob(CsvExportJob* job);
