// Export jobs: the one record every exporter front end fills (the grid's Export Filtered Rows,
// the convert command, the headless runner, scripts), the format table and the dispatch to the
// writers.
//
// Results of ExportDataset and of every writer: 1 done, 2 canceled, 0 failed. Text exports are
// UTF-8 without a byte-order mark, lines ending in LF.
//
// The target: every writer builds its output in a temp file beside the target and renames it
// over the target only when the export succeeded, so a failed or canceled export leaves an
// existing target exactly as it was (and leaves no temp file behind).
//
// Threads: the writer runs on its caller's thread and alone writes the job, except the cancel
// flags (any thread sets them). rowsWritten and totalRows are read by the GUI thread for the
// progress text while a writer runs.
//
// The job is the export worker's CsvExportJob record (core), so that the worker-event handler
// reads its counters from the progress events: the target path, rowsWritten, totalRows and the
// worker's `canceled` flag are that record's fields.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/background/worker_results.h"
#include "tabular/export/export_pending_rows.h"

struct EditorSession;
struct ExportReadSnapshot;

enum ExportFormat : int64_t {
  kExportCsv = 1,
  kExportTsv = 2,
  kExportJsonLines = 3,
  kExportMarkdown = 4,
  kExportSqlInsert = 5,
  kExportParquet = 6,
  kExportXlsx = 7,
  kExportPlugin = 100,
};

// Steps that free what a writer no longer needs and that need not delay its result (closing an
// engine instance, giving back the pages of a large temporary file), run in the order added by
// Run, or at the latest when the holder goes. Moving hands them over.
class ExportReleasesAfterResult {
 public:
  ExportReleasesAfterResult() = default;
  ExportReleasesAfterResult(ExportReleasesAfterResult&& other) noexcept : steps_(std::move(other.steps_)) {}
  ExportReleasesAfterResult& operator=(ExportReleasesAfterResult&& other) noexcept {
    if (this != &other) {
      Run();
      steps_ = std::move(other.steps_);
    }
    return *this;
  }
  ~ExportReleasesAfterResult() { Run(); }
  // Runs the step at once when it cannot be kept (no memory).
  void Add(std::function<void()> step);
  void Run();

 private:
  std::vector<std::function<void()>> steps_;
};

struct ExportJob : CsvExportJob {
  EditorSession* session = nullptr;  // rows come from this session; null: from a file or a text
  int64_t generation = 0;            // the session's content generation; not read by the writers
  // targetPath (UTF-8, required), rowsWritten (out: data rows written, every 1,000 rows and at
  // the end), totalRows (rows expected, for the progress text) and canceled: see CsvExportJob.
  std::string sourcePath;            // delimited file to read (when session is null)
  std::u16string sourceText;         // whole delimited text, lines split at LF (when both are empty)
  const int32_t* rowList = nullptr;  // 0-based session rows in output order; null: 0..rowCount-1
  int64_t rowCount = 0;              // entries of rowList, or rows of the text; < 1: count the lines
  std::u16string delimiter;          // first character counts; empty: ","
  int64_t encoding = 0;              // output encoding id of the text formats (0: UTF-8)
  std::atomic<int64_t> cancelFlag{0};   // 1: stop (as the front ends set it; `canceled` works too)
  int64_t format = 0;                   // ExportFormat; <= 0: from the target's extension
  std::u16string exporterName;          // format 100: the plugin exporter; empty: the extension
  std::u16string errorText;             // out: why the XLSX or plugin writer failed
  std::u16string tableName;             // format 5; empty: from the target's file name
  const int32_t* columnMap = nullptr;   // source column per output column; null: in order
  int64_t columnCount = 0;              // output columns; <= 0: as many as the header has
  std::u16string headerLine;            // the source's header line, delimited; empty: none
  int64_t headerFlag = 0;               // 1: the output carries a header row
  int64_t typeInference = 0;            // format 6 only
  const int32_t* ruleCodes = nullptr;   // sanitizer rule code per output column (0: none)
  int64_t ruleCodeCount = 0;
  std::u16string salt;                  // empty: a new one for this export; never logged
  std::u16string sanitizeRules;         // rules text, used when ruleCodes is absent or empty
  // 1: post no progress events for the session (an export run to its end on the GUI thread,
  // whose job is gone before the events would be handled).
  int64_t quietProgress = 0;
  // A session's rows taken by SnapshotCsvExportRows: the arrays rowList and columnMap point into,
  // and the copy of the text the writers read instead of the live session.
  std::vector<int32_t> snapshotRows;
  std::vector<int32_t> snapshotColumns;
  std::shared_ptr<const ExportReadSnapshot> readSnapshot;
  // Rows the snapshot left for the worker to finish (FinishExportPendingRows) before any writer runs.
  ExportPendingRows pendingRows;
  // 1: an intermediate CSV for another writer (the Parquet one): "," between the fields whatever
  // the source's delimiter, every empty value written as "" (so that it reads back as an empty
  // text, not as a missing value), never a byte copy of the source.
  int64_t intermediateCsv = 0;
  // The tab's file, when the tab shows it exactly as it is on disk (no unsaved edit, read as
  // UTF-8, its size and modification time those it was read with): the Parquet writer may let the
  // engine read it in place of an intermediate CSV. Empty otherwise. sourceLineCount is the
  // document's line count when the snapshot was taken (the writer checks the file still has it).
  std::string unchangedSourcePath;
  int64_t unchangedSourceSize = -1;
  int64_t unchangedSourceModified = 0;
  int64_t sourceLineCount = 0;
  const std::atomic<int>* workerCancel = nullptr;
  // An intermediate job's caller (the Parquet writer's CSV step): its cancel flags stop this job
  // too, and the progress is the caller's (this job posts no event of its own).
  ExportJob* parent = nullptr;
  // Filled by the writers; the export worker runs them once its last event is posted.
  ExportReleasesAfterResult releasesAfterResult;
};

int ExportDataset(ExportJob* job);
int64_t ExportFormatFromName(std::string_view pathOrName);
std::u16string ExportFormatLabel(int64_t format);
std::u16string ExportFormatExtension(int64_t format);

// Writers that other parts of the program provide, reached through slots until they are built
// (Parquet through the analytical engine, plugin exporters through the script host). Unset,
// the export fails with a sentence in the job's error text.
inline int (*G_WriteParquetExportSlot)(ExportJob* job) = nullptr;
inline int (*G_WritePluginExportSlot)(ExportJob* job) = nullptr;

// The row snapshot of what a CSV tab shows (the editor's table tools take it): the header, the
// visible columns in display order and the rows in the grid's order, filled into the job. 1 done;
// unset or 0, no snapshot could be taken.
inline int (*G_SnapshotCsvExportRowsSlot)(EditorSession* session, ExportJob* job) = nullptr;

// Creates (truncating) a file for an export writer: a descriptor, or -1 for an empty path or on
// failure.
int64_t CreateExportFile(const std::string& path);

// Progress shared by the writers: stores the count and, for a session's export, posts the
// progress event to the worker-event window.
void ReportExportProgress(ExportJob* job, int64_t rowsWritten);
// True once either cancel flag is set.
inline bool ExportCanceled(const ExportJob* job) {
  if (job->parent && ExportCanceled(job->parent)) return true;
  return job->cancelFlag.load(std::memory_order_relaxed) == 1 || job->canceled.load(std::memory_order_relaxed) != 0 ||
         (job->workerCancel && job->workerCancel->load(std::memory_order_relaxed) != 0);
}
