/*
 * Fills two global slots so that other modules reach the command-line text helpers without calling
 * them directly. A finished export is recorded with its input, target, format, delimiter, table
 * name and row count, and a join's settings become a command line that is copied, with any
 * resulting text shown in the status bar.
 */
#include "app/cli_copy_wiring.h"

#include "cli/copy/cli_copy_command.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "shell/bars/status_messages.h"
#include "tabular/editor/export/csv_export_events.h"
#include "tabular/export/export_job.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/ui/join/csv_join_wizard.h"

namespace {

void ShowStatus(const std::u16string& text) {
  if (!text.empty()) ShowStatusMessage(text, 0);
}


}  // namespace

void WireCliCopy() {
  G_RememberLastExportSlot = [](CsvExportJob& done) {
    // Jobs of another type are skipped, since the fields read below exist only on ExportJob.
    const auto* job = dynamic_cast<const ExportJob*>(&done);
    if (!job) return;
    // A session without a path falls back to the job's own source path.
    const std::string input = job->session && !job->session->path.empty() ? job->session->path : job->sourcePath;
    RememberLastExport(Utf8ToUtf16(input), Utf8ToUtf16(job->targetPath),
                       CliFormatKeyOfLabel(ExportFormatLabel(job->format), job->exporterName), job->delimiter,
                       job->tableName, job->rowsWritten.load());
  };
  G_CsvJoinCopyCliSlot = [](const std::u16string& left, const std::u16string& right, const std::u16string& leftKey,
                            const std::u16string& rightKey, int64_t joinType, int modified) {
    ShowStatus(CopyCliCommand(BuildJoinCliCommand(left, right, leftKey, rightKey, CsvJoinTypeWord(joinType), u""),
                              u"Join", modified));
  };
}
