// The Export Filtered Rows command; see csv_export_command.h.
#include "tabular/ui/export/csv_export_command.h"

#include <memory>
#include <new>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_status.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/editor/export/csv_export_events.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/csv_export_worker.h"
#include "tabular/export/export_pending_rows.h"
#include "tabular/export/export_job.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/ui/export/export_sanitizer_dialog.h"
#include "tabular/writers/xlsx_export.h"

namespace {

constexpr char16_t kBoxTitle[] = u"Export";

void ErrorBox(const std::u16string& title, const std::u16string& text) {
  Ui::MessageRequester(title, text, Ui::Msg_Ok | Ui::Msg_IconError);
}

// The lower-case text after the last dot, or "" without one. A dot before the last slash belongs
// to a folder: "/a.b/rows" gives "", "/a/rows.CSV" gives "csv".
std::u16string PathExtension(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  const size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return AsciiLowerCopy(path.substr(dot + 1));
}

// The plugin exporter that claims the extension (a leading "." ignored, any case), or null.
const CsvExportPluginChoice* PluginForExtension(const std::vector<CsvExportPluginChoice>& plugins,
                                                const std::u16string& extension) {
  // A path without an extension must not match a plugin that declares none.
  if (extension.empty()) return nullptr;
  // The first plugin in the list wins when two claim the same extension.
  for (const CsvExportPluginChoice& p : plugins) {
    std::u16string own = AsciiLowerCopy(p.extension);
    if (!own.empty() && own[0] == u'.') own.erase(0, 1);
    if (own == extension) return &p;
  }
  return nullptr;
}

// The output encoding of the text formats: the session's save encoding.
int64_t OutputEncoding(EditorSession* s) { return s->encoding.saveEncoding > 0 ? s->encoding.saveEncoding : 0; }

}  // namespace

// The two strings run in parallel: each label and pattern pair in one has a single extension at
// the same position in the other. A format added to one must be added to the other at the same
// place; JSON Lines has two patterns but one entry, jsonl.
void BuildCsvExportPatterns(const std::vector<CsvExportPluginChoice>& plugins, std::u16string& patterns,
                            std::u16string& extensions) {
  patterns =
      u"CSV Files (*.csv)|*.csv|TSV Files (*.tsv)|*.tsv|JSON Lines (*.jsonl;*.ndjson)|*.jsonl;*.ndjson|Markdown "
      u"Tables (*.md)|*.md|SQL INSERT (*.sql)|*.sql|Parquet (*.parquet)|*.parquet|Excel XLSX (*.xlsx)|*.xlsx";
  extensions = u"csv|tsv|jsonl|md|sql|parquet|xlsx";
  for (const CsvExportPluginChoice& p : plugins) {
    std::u16string ext = p.extension;
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    patterns += u"|" + p.label + u"|*." + ext;
    extensions += u"|" + ext;
  }
  patterns += u"|All files (*)|*";
  extensions += u"|*";
}

// Asks for the rules first and the target second, so a cancel in either dialog returns before a
// job or a snapshot exists. The running check comes before both, which spares the user answers
// that would be refused.
int StartCsvExportFiltered(EditorSession* s, int sanitize) {
  if (!s) return 0;
  if (TableModeOf(s).CsvExportRunning) {
    Ui::MessageRequester(kBoxTitle, u"An export is already running for this tab.", Ui::Msg_Ok | Ui::Msg_IconWarning);
    return 0;
  }
  ExportSanitizerChoice sanitizing;
  if (sanitize && !ExportSanitizerRulesDialog(s, sanitizing)) return 0;

  const std::vector<CsvExportPluginChoice> plugins =
      G_CsvExportPluginChoicesSlot ? G_CsvExportPluginChoicesSlot() : std::vector<CsvExportPluginChoice>();
  std::u16string patterns, extensions;
  BuildCsvExportPatterns(plugins, patterns, extensions);
  std::u16string path = Ui::SaveFileRequester(u"Export Data Projection", u"", patterns, 0);
  if (path.empty()) return 0;
  path = Ui::ApplySaveRequesterExtension(path, extensions);

  int64_t format = 0;
  std::u16string exporterId;
  // Plugins are asked before the built-in formats, so a plugin that claims "csv" takes over that
  // extension.
  if (const CsvExportPluginChoice* plugin = PluginForExtension(plugins, PathExtension(path))) {
    format = kExportPlugin;
    exporterId = plugin->id;
  } else {
    format = ExportFormatFromName(Utf16ToUtf8(path));
  }
  return LaunchCsvExport(s, path, format, exporterId, sanitize ? &sanitizing : nullptr);
}

int LaunchCsvExport(EditorSession* s, const std::u16string& path, int64_t format, const std::u16string& exporterId,
                    const ExportSanitizerChoice* sanitizing) {
  if (!s || path.empty()) return 0;
  // Checked again because this function can also be called without the requester step.
  if (TableModeOf(s).CsvExportRunning) {
    Ui::MessageRequester(kBoxTitle, u"An export is already running for this tab.", Ui::Msg_Ok | Ui::Msg_IconWarning);
    return 0;
  }
  // The non-throwing new gives null on failure, which allows a message here. Until the release
  // below, the smart pointer frees the job on every early return.
  std::unique_ptr<ExportJob> job(new (std::nothrow) ExportJob);
  if (!job) {
    ErrorBox(kBoxTitle, u"Not enough memory to start export.");
    return 0;
  }
  // The rows are finished on the worker, unless a worksheet might not hold them: then they are
  // counted here (a worksheet spends one of its rows on the header line).
  if (!TakeCsvExportRowSnapshot(s, job.get())) {
    ErrorBox(kBoxTitle, u"Not enough memory for row snapshot.");
    return 0;
  }
  const int64_t headerRows = job->headerFlag ? 1 : 0;
  // An upper bound while rows are pending, the exact count afterwards. It reads the job on each
  // call, so the second test below sees the count that finishing the rows produced.
  const auto rowsAtMost = [&] { return job->pendingRows.pending ? job->pendingRows.Bound() : job->rowCount; };
  // The costly count runs only for a worksheet whose bound is over the limit; a bound that fits
  // proves that the exact count fits too.
  if (format == kExportXlsx && rowsAtMost() + headerRows > kXlsxRowLimit && !FinishExportPendingRows(job.get())) {
    ErrorBox(kBoxTitle, u"Not enough memory for row snapshot.");
    return 0;
  }
  // With the 1,048,576 rows named in the message and a header line, 1,048,575 data rows still pass
  // and one more is refused.
  if (format == kExportXlsx && rowsAtMost() + headerRows > kXlsxRowLimit) {
    ErrorBox(u"Export Error",
             u"Excel XLSX format is limited to 1,048,576 rows per worksheet, a limit of Excel itself.\n"
             u"Please choose Parquet, CSV, or TSV for larger datasets.");
    return 0;
  }
  job->session = s;
  // Bound to the session by its serials, without raising its request generation (which would
  // drop the results of a sort or filter running beside the export).
  job->stamp.session = s;
  job->stamp.serialA = s->serials.serialA;
  job->stamp.serialB = s->serials.serialB;
  job->stamp.generation = job->generation = s->language.requestGeneration;
  job->targetPath = Utf16ToUtf8(path);
  job->delimiter = GetSessionDelimiter(s);
  job->encoding = OutputEncoding(s);
  job->format = format;
  job->exporterName = exporterId;
  // A plugin format has no built-in extension to look up, so its label comes from the chosen path.
  job->formatLabel = Utf16ToUtf8(AsciiLowerCopy(format == kExportPlugin ? PathExtension(path) : ExportFormatExtension(format)));
  if (sanitizing) {
    job->sanitizeRules = sanitizing->rules;
    job->salt = sanitizing->salt;
  }

  // From here the job is held by a raw pointer in the table state, and the failure branch below
  // has to delete it by hand.
  ExportJob* running = job.release();
  TableModeOf(s).CsvRunningExportJob = running;
  TableModeOf(s).CsvExportRunning = 1;
  // The events are registered before the worker starts, so that its first one already finds its
  // handler.
  RegisterCsvExportEvents();
  if (!StartCsvExportWorker(running)) {
    // A failed start takes back the pointer and the flag; a flag left at 1 would refuse every
    // later export of this tab.
    TableModeOf(s).CsvRunningExportJob = nullptr;
    TableModeOf(s).CsvExportRunning = 0;
    delete running;
    ErrorBox(kBoxTitle, u"Could not start export worker.");
    return 0;
  }
  ShowOperationStatus(u"CSV export: started.");
  return 1;
}
