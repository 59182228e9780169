// The plugin exporter writer; see plugin_export.h.
#include "scripting/exporters/plugin_export.h"

#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/plugins/plugin_registry.h"
#include "tabular/buf_writer.h"
#include "tabular/export/export_row_source.h"
#include "tabular/export/export_job.h"
#include "tabular/export/export_rows.h"

namespace {

constexpr int64_t kWriterBytes = 65536;
constexpr size_t kResultLimit = 65535;
constexpr size_t kBatchRows = 1000;

// Only a dot after the last slash counts, so "/a.b/rows" has no extension and gives an empty text,
// while "x.tar.gz" gives "gz".
std::u16string TargetExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Utf8ToUtf16(path.substr(dot + 1));
}

// A comma goes before each digit that has a multiple of three digits left, itself included:
// 1234567 gets one at six left and one at three left, "1,234,567". It expects n not to be
// negative, since a minus sign would be counted as a digit.
std::u16string Thousands(int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return Utf8ToUtf16(out);
}

}  // namespace

void PreparePluginExportResultLimit() {
  // The current parameters are read first and set back whole, so the other host settings keep
  // their values.
  JsHostParams params = JsHostGetParams();
  params.exporterResultLimit = kResultLimit + 1;
  JsHostSetParams(params);
}

int FindPluginExporterSlot(const std::u16string& idOrExtension) {
  PluginExporterInfo info;
  if (!PluginRegistry_FindExporter(idOrExtension, &info)) return -1;
  return int(info.bridgeSlot);
}

std::vector<PluginExporterEntry> ListPluginExporters() {
  std::vector<PluginExporterEntry> out;
  PluginExporterInfo info;
  for (int64_t i = 0; PluginRegistry_GetExporter(i, &info); ++i)
    out.push_back({info.exporterId, info.label, info.fileExtension});
  return out;
}

int WritePluginExport(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  // A name set on the job wins over the extension of the target path.
  const std::u16string name = job->exporterName.empty() ? TargetExtension(job->targetPath) : job->exporterName;
  const int slot = FindPluginExporterSlot(name);
  if (slot < 0) {
    job->errorText = u"Registered plugin exporter not found: " + name;
    return 0;
  }
  const JsHostExporterRef exporter = JsHostLookupExporter(slot);

  ExportTarget target;
  if (!OpenExportTarget(job->targetPath, target)) {
    job->errorText = u"Cannot create target export file: " + Utf8ToUtf16(job->targetPath);
    return 0;
  }
  BufWriter w;
  // Once the target is open, every exit before the commit goes through here, so that the buffer is
  // freed and the pending file given up.
  auto fail = [&](int result) {
    BufWriter_Free(&w);
    AbandonExportTarget(target);
    return result;
  };
  if (!BufWriter_Init(&w, target.pending.fd, kWriterBytes)) {
    job->errorText = u"Cannot allocate export output buffer";
    return fail(0);
  }
  ExportRowSource source(job);
  if (!source.Open()) return fail(0);
  const ExportColumns columns = PrepareExportColumns(job);
  if (!columns.error.empty()) {
    job->errorText = columns.error;
    return fail(0);
  }
  std::vector<std::string> headers;
  headers.reserve(size_t(columns.count));
  for (const std::u16string& n : columns.names) headers.push_back(Utf16ToUtf8(n));
  const char16_t delimiter = ExportDelimiter(job);

  std::vector<std::vector<std::string>> batch;
  std::vector<std::string> results;
  std::string error;
  int64_t written = 0;
  // Sends the gathered rows and writes their results; false when the export is to end.
  int ending = -1;
  auto flush = [&]() -> bool {
    if (batch.empty()) return true;
    results.clear();
    error.clear();
    const int code = JsHostCallExporterRows(exporter, headers, batch, &job->canceled, &results, &error);
    // Results are written before the call's code is looked at. The row number runs over all
    // batches: after a full batch of 1000 and two more results, a too long third one is reported
    // as row 1,003.
    for (const std::string& result : results) {
      if (result.size() > kResultLimit) {
        job->errorText = u"serializeRow result of row " + Thousands(written + 1) + u" exceeds 65,535 bytes.";
        ending = 0;
        return false;
      }
      BufWriter_Write(&w, result.data(), int64_t(result.size()));
      ++written;
      if (written % 1000 == 0) ReportExportProgress(job, written);
    }
    batch.clear();
    // Cancellation is tested before failure, so a canceled call ends as 2 even if it also returned
    // an error.
    if (code == kJsHostExporterCanceled || ExportCanceled(job)) {
      ending = 2;
      return false;
    }
    if (code != 0 || w.error) {
      job->errorText = Utf8ToUtf16(error);
      ending = 0;
      return false;
    }
    return true;
  };

  auto gather = [&](const ExportRowSource::Row& row, bool) {
    std::vector<std::string>& values = batch.emplace_back();
    values.reserve(size_t(columns.count));
    for (int64_t i = 0; i < columns.count; ++i) values.push_back(Utf16ToUtf8(FieldSpanText(row.cells[size_t(i)])));
    // The 1000th row triggers the flush, and its false stops the walk with the reason left in
    // ending.
    return batch.size() < kBatchRows || flush();
  };
  const ExportRowWalk walk = WalkExportRows(job, source, columns, delimiter, gather);
  if (walk == ExportRowWalk::kCanceled) return fail(2);
  if (walk == ExportRowWalk::kFailed) return fail(0);
  // The walk leaves up to 999 rows unsent: of 2,500 rows the last 500 go out here. After an exact
  // multiple of 1000 the batch is empty and flush returns true at once.
  if (walk == ExportRowWalk::kStopped || !flush()) return fail(ending);
  // Buffered bytes must reach the pending file before it is committed.
  if (!BufWriter_Flush(&w) || w.error) return fail(0);
  BufWriter_Free(&w);
  const int committed = CommitExportTargetUnlessCanceled(job, target);
  // The commit can still end as canceled or failed, so the row count is published only after a
  // result of 1.
  if (committed == 1) job->rowsWritten.store(written, std::memory_order_relaxed);
  return committed;
}
