// Cases 01 and 01B of the export formats check; see export_format_cases.h.
#include <string>
#include <vector>

#include "cli/cli_console.h"
#include "selfcheck/files/export/export_case_support.h"
#include "selfcheck/files/export/export_format_cases.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export_job.h"

namespace {

using namespace ExportCases;

// Line 4 ends with an empty salary; no line break after the last line.
constexpr const char* kEmployees =
    "id,name,notes,salary\n"
    "1,Doe John,\"Has, comma and 'quotes'\",50000\n"
    "2,Jane Smith,\"Tab\tchar\",60000\n"
    "007,Bob O'Reilly,\"Pipe | inside\",\n"
    "4,Alice Wonderland,Normal text,75000.50\n"
    "5,Charlie Brown,Unicode text,82000";

struct TextCheck {
  const char* file;
  int64_t format;
  std::vector<const char*> present;
  const char* absent;  // null: none
  const char* pass;
  const char* fail;    // followed by the file's text
};

const std::vector<TextCheck>& TextChecks() {
  static const std::vector<TextCheck> kChecks = {
      {"proj.csv", kExportCsv, {"name,salary", "Bob O'Reilly,"}, "Alice",
       "  [PASS] CSV projection matches expected columns and filtered rows.", "  [FAIL] CSV projection failed. Content: "},
      {"proj.tsv", kExportTsv, {"name\tsalary", "Bob O'Reilly\t"}, nullptr,
       "  [PASS] TSV projection matches tab delimiter format.", "  [FAIL] TSV projection failed. Content: "},
      {"proj.jsonl", kExportJsonLines, {"\"name\": \"Bob O'Reilly\"", "Charlie Brown"}, nullptr,
       "  [PASS] JSONL projection produces valid NDJSON records.", "  [FAIL] JSONL projection failed. Content: "},
      {"proj.md", kExportMarkdown, {"| name | salary |", "| :--- | :--- |"}, nullptr,
       "  [PASS] Markdown projection formats valid table header and rows.",
       "  [FAIL] Markdown projection failed. Content: "},
      {"proj.sql", kExportSqlInsert,
       {"INSERT INTO employees (name, salary) VALUES", "('Bob O''Reilly', NULL)", "('Doe John', 50000)"}, nullptr,
       "  [PASS] SQL INSERT statement formats batched values with smart quoting.",
       "  [FAIL] SQL INSERT export failed. Content: "},
  };
  return kChecks;
}

int Export(EditorSession* s, const Projection& p, const std::string& target, int64_t format) {
  ExportJob job;
  FillProjectionJob(job, s, p, target, format);
  if (format == kExportSqlInsert) job.tableName = u"employees";
  return ExportDataset(&job);
}

void Case01(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 01: Multi-Format Projection & Column Ordering] ---");
  CaseSession session(kEmployees);
  const Projection p{{1, 3, 5}, {1, 3}, "id,name,notes,salary"};
  for (const TextCheck& c : TextChecks()) {
    const std::string target = scratch + c.file;
    const int result = Export(session.get(), p, target, c.format);
    const std::string text = ReadText(target);
    bool ok = result == 1 && (!c.absent || !Contains(text, c.absent));
    for (const char* piece : c.present) ok = ok && Contains(text, piece);
    Verdict(tally, ok, c.pass, c.fail + text);
  }

  const std::string parquet = scratch + "proj.parquet";
  const int parquetResult = Export(session.get(), p, parquet, kExportParquet);
  bool parquetOk = parquetResult == 1 && FileSize(parquet) > 0;
  if (parquetOk) {
    GridFile grid(parquet);
    parquetOk = grid.opened() && grid.dataRows() == 3 && grid.columns() == 2 && Contains(grid.Row(2), "Bob O'Reilly");
  }
  Verdict(tally, parquetOk, "  [PASS] Parquet export produced valid DuckDB-compatible Parquet file.",
          "  [FAIL] Parquet export failed or produced invalid file. Res: " + std::to_string(parquetResult) +
              " Size: " + std::to_string(FileSize(parquet)));

  const std::string xlsx = scratch + "proj.xlsx";
  const int xlsxResult = Export(session.get(), p, xlsx, kExportXlsx);
  const bool xlsxOk = xlsxResult == 1 && FileSize(xlsx) > 0 &&
                      ZipHasEntries(xlsx, {"[Content_Types].xml", "xl/worksheets/sheet1.xml"});
  Verdict(tally, xlsxOk, "  [PASS] XLSX export produced valid OpenXML ZIP package structure.",
          "  [FAIL] XLSX export failed or invalid ZIP package. Res: " + std::to_string(xlsxResult) +
              " Size: " + std::to_string(FileSize(xlsx)));
}

// The projections of 1B.3 and 1B.4, written into the session as a finished column filter and a
// sort leave them; both list the header line 0, which the snapshot must drop.
void InstallColumnFilter(EditorSession* s) {
  SessionTableMode& t = s->table;
  t.CsvGridView = 1;
  t.CsvFilterActive = 1;
  t.CsvFilterRunning = 0;
  t.CsvFilterPatterns[0] = u"regex";
  t.CsvFilterRowCount = 3;
  t.CsvFilterViewToDoc = {0, 2, 4};
  t.CsvFilterViewToDocCount = 3;
  t.CsvFilterDocToView.assign(5, 0);
  t.CsvFilterDocToViewCount = 5;
}

void InstallSort(EditorSession* s) {
  SessionTableMode& t = s->table;
  t.CsvGridView = 1;
  t.CsvSortActive = 1;
  t.CsvSortRowCount = 4;
  t.CsvSortViewToDoc = {0, 3, 2, 1};
  t.CsvSortViewToDocCount = 4;
  t.CsvSortDocToView.assign(4, 0);
  t.CsvSortDocToViewCount = 4;
}

void ClearProjections(EditorSession* s) {
  SessionTableMode& t = s->table;
  t.CsvFilterViewToDoc.clear();
  t.CsvFilterDocToView.clear();
  t.CsvFilterViewToDocCount = t.CsvFilterDocToViewCount = 0;
  t.CsvFilterPatterns.clear();
  t.CsvFilterActive = 0;
  t.CsvSortViewToDoc.clear();
  t.CsvSortDocToView.clear();
  t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = 0;
  t.CsvSortActive = 0;
}

// One check of 1B: the snapshot of the session exported as CSV and read back.
struct SnapshotExport {
  int snapshot = 0;
  int64_t rowCount = 0;
  int64_t headerFlag = 0;
  int result = 0;
  std::string text;
  int64_t lines = 0;

  bool Is(int64_t rows, int64_t lineCount) const {
    return snapshot != 0 && rowCount == rows && headerFlag == 1 && result == 1 && lines == lineCount;
  }
  std::string Line(size_t k) const { return LineOf(text, k); }
  std::string Counts() const {
    return "ViewCount=" + std::to_string(rowCount) + " Lines=" + std::to_string(lines);
  }
};

SnapshotExport ExportSnapshot(EditorSession* s, const std::string& target) {
  SnapshotExport e;
  ExportJob job;
  e.snapshot = SnapshotCsvExportRows(s, &job);
  e.rowCount = job.rowCount;
  e.headerFlag = job.headerFlag;
  job.session = s;
  job.quietProgress = 1;
  job.targetPath = target;
  job.format = kExportCsv;
  job.delimiter.assign(1, u',');
  e.result = ExportDataset(&job);
  e.text = ReadText(target);
  e.lines = LineCount(e.text);
  return e;
}

void Case01B(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 01B: Header Deduplication & Trailing EOL Strip] ---");
  {
    std::string text = kEmployees;
    text.push_back('\n');
    CaseSession session(text);
    const SnapshotExport e = ExportSnapshot(session.get(), scratch + "proj_b1.csv");
    Verdict(tally,
            e.Is(5, 6) && Contains(e.Line(1), "id,name,notes,salary") && Contains(e.Line(2), "1,Doe John") &&
                Contains(e.Line(6), "5,Charlie Brown"),
            "  [PASS] 1B.1: Trailing newline handled, header not duplicated (exactly 5 data rows).",
            "  [FAIL] 1B.1: Failed. " + e.Counts() + " Content=" + e.text);
  }
  {
    CaseSession session("id,name,notes,salary\n1,Doe John,notes1,50000\n2,Jane Smith,notes2,60000");
    const SnapshotExport e = ExportSnapshot(session.get(), scratch + "proj_b2.csv");
    Verdict(tally, e.Is(2, 3) && e.Line(1) == "id,name,notes,salary" && e.Line(3) == "2,Jane Smith,notes2,60000",
            "  [PASS] 1B.2: Non-trailing newline document exports all data rows intact.",
            "  [FAIL] 1B.2: Failed. " + e.Counts());
  }
  {
    CaseSession session("id,name,val\n1,A,10\n2,B,20\n3,C,30\n4,D,40\n");
    InstallColumnFilter(session.get());
    const SnapshotExport e = ExportSnapshot(session.get(), scratch + "proj_b3.csv");
    ClearProjections(session.get());
    Verdict(tally,
            e.Is(2, 3) && Contains(e.Line(1), "id,name,val") && Contains(e.Line(2), "2,B,20") &&
                Contains(e.Line(3), "4,D,40"),
            "  [PASS] 1B.3: Column filter drops header row 0 from data rows payload.",
            "  [FAIL] 1B.3: Failed. " + e.Counts() + " Content=" + e.text);
  }
  {
    CaseSession session("id,val\n1,10\n2,20\n3,30\n");
    InstallSort(session.get());
    const SnapshotExport e = ExportSnapshot(session.get(), scratch + "proj_b4.csv");
    ClearProjections(session.get());
    Verdict(tally,
            e.Is(3, 4) && Contains(e.Line(1), "id,val") && Contains(e.Line(2), "3,30") &&
                Contains(e.Line(3), "2,20") && Contains(e.Line(4), "1,10"),
            "  [PASS] 1B.4: Sort projection drops header row 0 from data rows payload.",
            "  [FAIL] 1B.4: Failed. " + e.Counts());
  }
}

}  // namespace

void RunExportProjectionCases(CaseTally& tally, const std::string& scratch) {
  Case01(tally, scratch);
  Case01B(tally, scratch);
}
