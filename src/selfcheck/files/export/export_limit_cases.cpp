// Cases 02, 03 and 04 of the export formats check; see export_format_cases.h.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/text/text_utf.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_runs.h"
#include "selfcheck/files/export/export_case_support.h"
#include "selfcheck/files/export/export_format_cases.h"
#include "tabular/export/export_job.h"

namespace {

using namespace ExportCases;

// Checks the exporter at its edges: Parquet text fidelity and row order, the XLSX row limit, a
// cancel set before the start, and exports started from a script. Each case writes to its own file
// names in the scratch folder, then judges both the code returned by ExportDataset and what is on
// disk. The checks take 1 as a finished export, and a negative FileSize as proof that no file was
// left. Case 02 shares one session between its type checks, while the row order check builds its
// own.
constexpr int64_t kSheetRowsPlusOne = 1048577;  // one more than a worksheet holds

Projection Rows(int32_t first, int32_t last, std::vector<int32_t> columns, std::string header) {
  Projection p{{}, std::move(columns), std::move(header)};
  for (int32_t r = first; r <= last; ++r) p.rows.push_back(r);
  return p;
}

// The job points into p, which the caller keeps alive for the whole call; the export has finished
// by the time the job goes.
int ExportParquet(EditorSession* s, const Projection& p, const std::string& target, int64_t typeInference) {
  ExportJob job;
  FillProjectionJob(job, s, p, target, kExportParquet);
  job.typeInference = typeInference;
  return ExportDataset(&job);
}

// Exports with inference off and reads the cells back through the grid. A column turned into
// numbers would give 123 for "00123", and one turned into nulls or booleans could lose the
// spelling of NULL, TRUE or FALSE, so finding the exact text shows that the cells stayed text.
bool TypeFidelity(EditorSession* s, const std::string& target) {
  if (ExportParquet(s, Rows(1, 3, {0, 1, 2, 3}, "id,code,special,amount"), target, 0) != 1 || FileSize(target) <= 0)
    return false;
  GridFile grid(target);
  if (!grid.opened() || grid.dataRows() != 3) return false;
  const std::string r1 = grid.Row(1), r2 = grid.Row(2), r3 = grid.Row(3);
  return Contains(r1, "00123") && Contains(r1, "NULL") && Contains(r2, "007") && Contains(r2, "TRUE") &&
         Contains(r3, "095") && Contains(r3, "FALSE");
}

// Only an up-front check of the row count can pass: the job holds no rows at all.
bool XlsxRowLimit(const std::string& target) {
  ExportJob job;
  job.targetPath = target;
  job.format = kExportXlsx;
  // The count is set by hand with no row list behind it, one above the 1048576 rows of a
  // worksheet.
  job.rowCount = kSheetRowsPlusOne;
  job.totalRows.store(kSheetRowsPlusOne);
  // Both halves matter: the job must report failure, and the target must not exist, not even as an
  // empty file.
  return ExportDataset(&job) == 0 && FileSize(target) < 0;
}

bool RowOrder(const std::string& target) {
  std::string text = "seq_id,data\n";
  // Each row carries its own number, as in "17,val_17", so a row out of place shows in its first
  // field.
  for (int i = 1; i <= 100; ++i) text += std::to_string(i) + ",val_" + std::to_string(i) + "\n";
  CaseSession session(text);
  if (ExportParquet(session.get(), Rows(1, 100, {}, "seq_id,data"), target, 0) != 1 || FileSize(target) <= 0)
    return false;
  GridFile grid(target);
  if (!grid.opened()) return false;
  if (grid.dataRows() != 100) {
    CliPrintLine("    DEBUG RowCount mismatch: " + std::to_string(grid.dataRows()) + " expected 100");
    return false;
  }
  for (int64_t i = 1; i <= 100; ++i) {
    const std::string row = grid.Row(i);
    // Compares the whole field before the first comma, so id 1 cannot pass for 10 or 100. Without
    // a comma, find gives npos and the whole row is compared.
    if (row.substr(0, row.find(',')) != std::to_string(i)) {
      CliPrintLine("    DEBUG row " + std::to_string(i) + " text: '" + row + "' expected id: " + std::to_string(i) +
                   " totalRows: " + std::to_string(grid.dataRows()));
      return false;
    }
  }
  return true;
}

void Case02(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 02: Parquet Type Fidelity & Leading Zero Test] ---");
  // The codes have leading zeros and the third column holds words that type inference could take
  // for null or boolean values. The text ends without a line break.
  CaseSession session("id,code,special,amount\n1,00123,NULL,500.50\n2,007,TRUE,0.00\n3,095,FALSE,-10.25");
  Verdict(tally, TypeFidelity(session.get(), scratch + "type_fidelity.parquet"),
          "  [PASS] Parquet safe mode preserves leading zeros ('00123','007') and literals ('NULL','TRUE','FALSE').",
          "  [FAIL] Parquet safe mode failed to preserve leading zeros or literals.");
  const std::string inferred = scratch + "type_infer.parquet";
  // Only completion and a non-empty file are checked here, not which types were inferred.
  Verdict(tally,
          ExportParquet(session.get(), Rows(1, 3, {0, 1, 2, 3}, "id,code,special,amount"), inferred, 1) == 1 &&
              FileSize(inferred) > 0,
          "  [PASS] Parquet opt-in --parquet-infer-types mode completes successfully.",
          "  [FAIL] Parquet opt-in inference mode failed.");
  Verdict(tally, XlsxRowLimit(scratch + "limit_exceeded.xlsx"),
          "  [PASS] XLSX row count > 1048576 fails fast with error and leaves no file.",
          "  [FAIL] XLSX row limit was not enforced properly.");
  const bool ordered = RowOrder(scratch + "order_check.parquet");
  Verdict(tally, ordered, "  [PASS] Parquet row ordering 100% preserved in strict sequential order.",
          "  [FAIL] Parquet row ordering was violated.");
}

struct CancelFormat {
  int64_t format;
  const char* extension;
  const char* name;
};
constexpr CancelFormat kCancelFormats[] = {
    {kExportCsv, ".csv", "CSV"},           {kExportTsv, ".tsv", "TSV"},
    {kExportJsonLines, ".jsonl", "JSONL"}, {kExportMarkdown, ".md", "Markdown"},
    {kExportSqlInsert, ".sql", "SQL INSERT"}, {kExportParquet, ".parquet", "Parquet"},
    {kExportXlsx, ".xlsx", "XLSX"},
};

void Case03(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 03: Cancellation & Atomic File Removal Across 7 Formats] ---");
  int index = 0;
  for (const CancelFormat& f : kCancelFormats) {
    // The running index and the extension give each format its own file, from cancel_test_0.csv to
    // cancel_test_6.xlsx, so one format's leftover cannot affect the next.
    const std::string target = scratch + "cancel_test_" + std::to_string(index++) + f.extension;
    int result;
    {
      // The inner scope destroys the job before the size is read, so the check sees the disk after
      // the job has let go of everything it held.
      ExportJob job;
      job.targetPath = target;
      job.format = f.format;
      job.tableName = u"test_table";
      // The job gets its text directly instead of a session; two data rows give it something to
      // write if the cancel were ignored.
      job.sourceText = u"col1,col2,col3\nval1,val2,val3\nval4,val5,val6\n";
      // Set before ExportDataset is called, so the outcome does not depend on timing.
      job.cancelFlag.store(1);
      result = ExportDataset(&job);
    }
    const int64_t size = FileSize(target);
    // Either 2 or 0 is accepted as the result, but 1, a finished export, fails. A size of 0 fails
    // too, because it means an empty file was left behind.
    Verdict(tally, (result == 2 || result == 0) && size < 0,
            std::string("  [PASS] Canceled ") + f.name + " export cleaned up file properly.",
            std::string("  [FAIL] ") + f.name + " cancellation did not clean up file properly. Res: " +
                std::to_string(result) + " FileSize: " + std::to_string(size));
  }
}

std::string ExportScript(const std::string& parquet, const std::string& xlsx) {
  // The script is one function expression called at once, so its value is the JSON text with both
  // results, which Case04 searches.
  return "(() => {\n  const r1 = app.exportProjection({ targetPath: '" + parquet +
         "', format: 'parquet' });\n  const r2 = app.exportProjection({ targetPath: '" + xlsx +
         "', format: 'xlsx' });\n  return JSON.stringify({ r1, r2 });\n})()";
}

// Inside single quotes of the script: backslashes as "/", as on every system.
std::string ScriptPath(std::string path) {
  // In a JavaScript string literal a backslash starts an escape, so "\t" within a path would turn
  // into a tab.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

void Case04(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 04: SpiderMonkey Scripting Engine Bridge (All Formats)] ---");
  CaseSession session("sensor,reading,status\ntemp,24.5,OK\npressure,101.3,OK");
  const std::string parquet = ScriptPath(scratch + "script_out.parquet");
  const std::string xlsx = ScriptPath(scratch + "script_out.xlsx");
  // The host callbacks are registered before the run because the script reaches the exporter
  // through app.exportProjection.
  RegisterJsHostCallbacks();
  std::string result, error;
  const int ran = BeginScriptRun(session.get(), ExportScript(parquet, xlsx), 5000, &result, &error);
  ShutdownScriptHost();
  // One "success":true is enough for the text search, even if the other export failed, so the
  // sizes of both files are checked as well.
  Verdict(tally,
          ran != 0 && Contains(result, "\"success\":true") && FileSize(scratch + "script_out.parquet") > 0 &&
              FileSize(scratch + "script_out.xlsx") > 0,
          "  [PASS] SpiderMonkey app.exportProjection executed Parquet and XLSX exports successfully.",
          "  [FAIL] SpiderMonkey script export failed. Result: " + result + " / Error: " + error);
}

}  // namespace

void RunExportLimitCases(CaseTally& tally, const std::string& scratch) {
  Case02(tally, scratch);
  Case03(tally, scratch);
  Case04(tally, scratch);
}
