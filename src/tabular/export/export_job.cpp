// Export formats and the dispatch (see export_job.h).
#include "tabular/export/export_job.h"
#include "core/text/file_extension.h"
#include "platform/os/files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/text/text_utf.h"
#include "core/document/background/worker_events.h"
#include "tabular/tabular_slots.h"
#include "tabular/writers/text_export.h"
#include "tabular/writers/xlsx_export.h"

namespace {

// Extensions are written without a dot. An unused place in recognised is null and has to be
// skipped before comparing.
struct FormatRow {
  int64_t id;
  const char16_t* label;
  const char16_t* extension;
  const char* recognised[2];
};

// The first row is also the fallback for unknown ids. Recognised names must be lower case, because
// they are compared with a lower-cased extension. The plugin row has none and is chosen through
// the registry instead.
const FormatRow kFormats[] = {
    {kExportCsv, u"CSV", u"csv", {"csv", nullptr}},
    {kExportTsv, u"TSV", u"tsv", {"tsv", "tab"}},
    {kExportJsonLines, u"JSON Lines", u"jsonl", {"jsonl", "ndjson"}},
    {kExportMarkdown, u"Markdown Table", u"md", {"md", "markdown"}},
    {kExportSqlInsert, u"SQL INSERT", u"sql", {"sql", nullptr}},
    {kExportParquet, u"Parquet", u"parquet", {"parquet", nullptr}},
    {kExportXlsx, u"Excel XLSX", u"xlsx", {"xlsx", nullptr}},
    {kExportPlugin, u"Plugin Custom", u"txt", {nullptr, nullptr}},
};

// Never returns null: an id outside the table, such as 42, yields the CSV row, so callers may
// dereference the result directly.
const FormatRow* FindFormat(int64_t id) {
  for (const auto& f : kFormats)
    if (f.id == id) return &f;
  return &kFormats[0];
}

}  // namespace

// The table is searched before the plugin registry, so a plugin cannot take over a built-in
// extension. "rows.ndjson" gives JSON Lines; a missing or unknown extension gives CSV.
int64_t ExportFormatFromName(std::string_view pathOrName) {
  const std::string ext = Document_Core::LowerExtension(pathOrName);
  if (ext.empty()) return kExportCsv;
  for (const auto& f : kFormats)
    for (const char* r : f.recognised)
      if (r && ext == r) return f.id;
  if (G_PluginRegistryFindExporterSlot && G_PluginRegistryFindExporterSlot(Utf8ToUtf16(ext))) return kExportPlugin;
  return kExportCsv;
}

std::u16string ExportFormatLabel(int64_t format) { return FindFormat(format)->label; }
std::u16string ExportFormatExtension(int64_t format) { return FindFormat(format)->extension; }

int ExportDataset(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  // The format found is stored in the job, so the writer sees the same choice as the switch below.
  if (job->format <= 0) job->format = ExportFormatFromName(job->targetPath);
  // The O(rows) part of a snapshot the GUI thread left to the writer's thread.
  if (!FinishExportPendingRows(job)) {
    job->errorText = u"Not enough memory for row snapshot.";
    return 0;
  }
  // Ids without a case of their own, unknown ones included, go to the text writer.
  switch (job->format) {
    case kExportParquet:
      if (G_WriteParquetExportSlot) return G_WriteParquetExportSlot(job);
      job->errorText = u"Parquet export needs the analytical engine, which is not available.";
      return 0;
    case kExportXlsx:
      return WriteXlsxExport(job);
    case kExportPlugin:
      if (G_WritePluginExportSlot) return G_WritePluginExportSlot(job);
      job->errorText = u"No plugin exporter is available for this file type.";
      return 0;
    default:
      return WriteTextExport(job);
  }
}

void ExportReleasesAfterResult::Add(std::function<void()> step) {
  if (!step) return;
  try {
    steps_.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    // When push_back cannot allocate, it leaves the step unmoved, so it can still be run here.
    step();
  }
}

void ExportReleasesAfterResult::Run() {
  // The list is emptied before the first step runs, so a step that adds another does not disturb
  // this loop, and a second Run, such as the destructor's, repeats nothing.
  std::vector<std::function<void()>> steps = std::move(steps_);
  steps_.clear();
  for (std::function<void()>& step : steps) step();
}

int64_t CreateExportFile(const std::string& path) {
  if (path.empty()) return -1;
  int fd;
  // An open interrupted by a signal is tried again; any other failure returns the negative
  // descriptor.
  do fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  return fd;
}

void ReportExportProgress(ExportJob* job, int64_t rowsWritten) {
  if (!job) return;
  // Relaxed order is enough, as the count orders no other data.
  job->rowsWritten.store(rowsWritten, std::memory_order_relaxed);
  if (job->parent) {
    // The count is stored in each job up the parent chain, and only the topmost one may post the
    // event, by its own session and quietProgress.
    ReportExportProgress(job->parent, rowsWritten);
    return;
  }
  if (job->session && !job->quietProgress) PostExportJobEvent(Event_CsvExportProgress, job);
}
