// Cases 01 and 01B of the export formats check; see export_format_cases.h.
#include <string>
#include <vector>

#include "cli/console/cli_console.h"
#include "selfcheck/files/export/export_case_support.h"
#include "selfcheck/files/export/export_format_cases.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/state/table_state.h"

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

// Exports small CSV sessions and compares the files with expected pieces of text, counts and
// lines. Case 01 sends one hand-written projection through every format: the text formats run from
// the TextChecks table, while Parquet and XLSX are read back with their own readers. Case 01B lets
// SnapshotCsvExportRows choose the rows instead, from a plain document or from a filter or sort
// installed in the session, then exports that job as CSV. Both cases are driven by tables, so a
// new text format or snapshot check is mostly a new table entry.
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
  // The SQL check expects "INSERT INTO employees", so the table name has to be set for this
  // format.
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
    // A failed export leaves ok false whatever the file holds; its text is still read so that the
    // fail line can show it.
    bool ok = result == 1 && (!c.absent || !Contains(text, c.absent));
    for (const char* piece : c.present) ok = ok && Contains(text, piece);
    Verdict(tally, ok, c.pass, c.fail + text);
  }

  const std::string parquet = scratch + "proj.parquet";
  const int parquetResult = Export(session.get(), p, parquet, kExportParquet);
  bool parquetOk = parquetResult == 1 && FileSize(parquet) > 0;
  // The grid is opened only after a successful export, and its scope closes the file before the
  // verdict below reads the size again.
  if (parquetOk) {
    GridFile grid(parquet);
    parquetOk = grid.opened() && grid.dataRows() == 3 && grid.columns() == 2 && Contains(grid.Row(2), "Bob O'Reilly");
  }
  Verdict(tally, parquetOk, "  [PASS] Parquet export produced valid DuckDB-compatible Parquet file.",
          "  [FAIL] Parquet export failed or produced invalid file. Res: " + std::to_string(parquetResult) +
              " Size: " + std::to_string(FileSize(parquet)));

  const std::string xlsx = scratch + "proj.xlsx";
  const int xlsxResult = Export(session.get(), p, xlsx, kExportXlsx);
  // The two entries checked are the package's content type list and its first worksheet; the cell
  // values are not compared.
  const bool xlsxOk = xlsxResult == 1 && FileSize(xlsx) > 0 &&
                      ZipHasEntries(xlsx, {"[Content_Types].xml", "xl/worksheets/sheet1.xml"});
  Verdict(tally, xlsxOk, "  [PASS] XLSX export produced valid OpenXML ZIP package structure.",
          "  [FAIL] XLSX export failed or invalid ZIP package. Res: " + std::to_string(xlsxResult) +
              " Size: " + std::to_string(FileSize(xlsx)));
}

// The projections of 1B.3 and 1B.4, written into the session as a finished column filter and a
// sort leave them; both list the header line 0, which the snapshot must drop.
void InstallColumnFilter(EditorSession* s) {
  TableState& t = TableModeOf(s);
  t.CsvGridView = 1;
  t.CsvFilterActive = 1;
  t.CsvFilterRunning = 0;
  t.CsvFilterPatterns[0] = u"regex";
  t.CsvFilterRowCount = 3;
  t.CsvFilterViewToDoc = {0, 2, 4};
  t.CsvFilterViewToDocCount = 3;
  // One slot for each document line from 0 to 4, all zero.
  t.CsvFilterDocToView.assign(5, 0);
  t.CsvFilterDocToViewCount = 5;
}

void InstallSort(EditorSession* s) {
  TableState& t = TableModeOf(s);
  t.CsvGridView = 1;
  t.CsvSortActive = 1;
  t.CsvSortRowCount = 4;
  // The header stays first and the three data lines are reversed, so the file should read 3,30
  // then 2,20 then 1,10.
  t.CsvSortViewToDoc = {0, 3, 2, 1};
  t.CsvSortViewToDocCount = 4;
  t.CsvSortDocToView.assign(4, 0);
  t.CsvSortDocToViewCount = 4;
}

// Empties the filter and sort lists together with their stored counts, so that no count is left
// describing entries that are gone.
void ClearProjections(EditorSession* s) {
  TableState& t = TableModeOf(s);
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

// One check of 1B: a session (with a projection installed, or none), its snapshot exported as
// CSV and read back. A line check wants line k to hold its text, or to be exactly it.
struct LineCheck {
  size_t line;
  const char* text;
  bool exact;
};
struct SnapshotCheck {
  const char* sessionText;
  bool finalLineBreak;              // one LF more after the text
  void (*install)(EditorSession*);  // null: the plain document
  const char* file;
  // rows is the count taken by the snapshot, without the header; lines is counted in the written
  // file and is one higher because of the header.
  int64_t rows, lines;
  std::vector<LineCheck> lineChecks;
  const char* pass;
  const char* fail;  // followed by the counts (and the file's text when showContent)
  bool showContent;
};

const std::vector<SnapshotCheck>& SnapshotChecks() {
  static const std::vector<SnapshotCheck> kChecks = {
      {kEmployees, true, nullptr, "proj_b1.csv", 5, 6,
       {{1, "id,name,notes,salary", false}, {2, "1,Doe John", false}, {6, "5,Charlie Brown", false}},
       "  [PASS] 1B.1: Trailing newline handled, header not duplicated (exactly 5 data rows).", "  [FAIL] 1B.1: Failed. ",
       true},
      {"id,name,notes,salary\n1,Doe John,notes1,50000\n2,Jane Smith,notes2,60000", false, nullptr, "proj_b2.csv", 2, 3,
       {{1, "id,name,notes,salary", true}, {3, "2,Jane Smith,notes2,60000", true}},
       "  [PASS] 1B.2: Non-trailing newline document exports all data rows intact.", "  [FAIL] 1B.2: Failed. ", false},
      {"id,name,val\n1,A,10\n2,B,20\n3,C,30\n4,D,40\n", false, InstallColumnFilter, "proj_b3.csv", 2, 3,
       {{1, "id,name,val", false}, {2, "2,B,20", false}, {3, "4,D,40", false}},
       "  [PASS] 1B.3: Column filter drops header row 0 from data rows payload.", "  [FAIL] 1B.3: Failed. ", true},
      {"id,val\n1,10\n2,20\n3,30\n", false, InstallSort, "proj_b4.csv", 3, 4,
       {{1, "id,val", false}, {2, "3,30", false}, {3, "2,20", false}, {4, "1,10", false}},
       "  [PASS] 1B.4: Sort projection drops header row 0 from data rows payload.", "  [FAIL] 1B.4: Failed. ", false},
  };
  return kChecks;
}

void RunSnapshotCheck(CaseTally& tally, const SnapshotCheck& c, const std::string& scratch) {
  std::string sessionText = c.sessionText;
  if (c.finalLineBreak) sessionText.push_back('\n');
  CaseSession session(sessionText);
  EditorSession* s = session.get();
  // The projection goes in after the text is loaded and before the snapshot, which has to find it
  // in the session.
  if (c.install) c.install(s);
  ExportJob job;
  const int snapshot = SnapshotCsvExportRows(s, &job);
  // Copied before the export runs, so the verdict judges what the snapshot itself produced.
  const int64_t rowCount = job.rowCount, headerFlag = job.headerFlag;
  // The snapshot supplied the rows and the header flag; the target, format and delimiter are set
  // here by hand.
  job.session = s;
  job.quietProgress = 1;
  job.targetPath = scratch + c.file;
  job.format = kExportCsv;
  job.delimiter.assign(1, u',');
  const int result = ExportDataset(&job);
  // Cleared only after the export has returned, because the job works on this session until then.
  ClearProjections(s);
  const std::string text = ReadText(job.targetPath);
  const int64_t lines = LineCount(text);
  bool ok = snapshot != 0 && rowCount == c.rows && headerFlag == 1 && result == 1 && lines == c.lines;
  for (const LineCheck& l : c.lineChecks) {
    // A line past the end comes back empty and fails either comparison, since the expected texts
    // are not empty.
    const std::string line = LineOf(text, l.line);
    ok = ok && (l.exact ? line == l.text : Contains(line, l.text));
  }
  // The parentheses make the first sum a std::string; without them two character pointers would be
  // added, which does not compile.
  std::string fail = c.fail + ("ViewCount=" + std::to_string(rowCount) + " Lines=" + std::to_string(lines));
  if (c.showContent) fail += " Content=" + text;
  Verdict(tally, ok, c.pass, fail);
}

void Case01B(CaseTally& tally, const std::string& scratch) {
  CliPrintLine("--- [Case 01B: Header Deduplication & Trailing EOL Strip] ---");
  for (const SnapshotCheck& c : SnapshotChecks()) RunSnapshotCheck(tally, c, scratch);
}

}  // namespace

void RunExportProjectionCases(CaseTally& tally, const std::string& scratch) {
  Case01(tally, scratch);
  Case01B(tally, scratch);
}
