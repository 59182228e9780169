// The CSV bulk operations benchmark mode; see csv_bulk_bench.h.
#include "selfcheck/tabular/csv_bulk_bench.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "cli/console/cli_console.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/filter/inplace_sql_filter.h"
#include "tabular/editor/bulk/csv_bulk_commands.h"
#include "tabular/editor/bulk/csv_visible_rows.h"
#include "tabular/editor/rows/csv_projections.h"
#include "view/wiring/view_slots.h"

namespace {

// Reads a steady millisecond clock around each step of one run: map the file, filter it, copy the
// visible rows, then make up to five edits, undoing each one that changed something. The steps
// share one session, so an edit starts from the text the previous undo left behind, and the
// filter's row map decides which rows count as visible. The edits come from a table of lambdas
// with the row deletions at its end. The report grows alongside the console lines and is handed
// over in one piece when a full run ends.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Text of nothing but blanks gives "". Otherwise the second search must succeed, since a character
// to keep was found: in "  a b " the kept range runs from 2 to 4, which is 3 characters.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// `format` must take exactly one double; output beyond 63 characters is cut.
std::string Fixed(double v, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

struct Operation {
  const char* word;
  const char* number;
};

// Looks for the operation's word or number anywhere in the selector, so "op4,fill_column" picks
// two operations. The comparison is case-sensitive and expects a selector already in lower case.
bool Selected(const std::string& selector, const Operation& op) {
  if (selector.empty() || selector == "all") return true;
  return selector.find(op.word) != std::string::npos || selector.find(op.number) != std::string::npos;
}

void Key(std::string& report, const char* key, int64_t value) {
  report += std::string(key) + std::to_string(value) + "\r\n";
}

}  // namespace

void EnsureInPlaceRowMapSlots() {
  ViewDataToolsSlots& l = G_ViewDataToolsSlots;
  // Each slot is tested by itself, so one can be kept while the other is filled.
  if (!l.sqlRowMapActive) l.sqlRowMapActive = InPlaceSqlRowMapActive;
  if (!l.sqlLineToRow) l.sqlLineToRow = InPlaceSqlLineToRow;
}

int64_t RunBenchCsvBulk(const std::string& rawPath, const std::string& rawSelector, std::string* report) {
  const std::string path = Trim(rawPath);
  struct stat st {};
  // A directory or an empty file is refused here as well and reported as file_not_found.
  const bool found = !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  if (!found) {
    CliPrintLine("[Error] CSV file path missing or not found: " + path);
    if (report) *report = "mode=bench-csv-bulk\r\nstatus=FAIL\r\nerror=file_not_found\r\n";
    return 0;
  }
  const std::string selector = AsciiLowerBytes(Trim(rawSelector));
  const std::string rule(80, '=');
  CliPrintLine(rule);
  CliPrintLine(" Quorvex CSV Bulk Operations Benchmark (P1-08 Scale Verification)");
  CliPrintLine(" Target: " + path + " (" + Fixed(double(st.st_size) / 1048576.0, "%.2f") + " MB)");
  if (!selector.empty()) CliPrintLine(" Filtered Ops: " + selector);
  CliPrintLine(rule);

  TabContext tab;
  TabContext* const outerTab = G_ActiveTab;
  // The private tab becomes the active one only when there is none; the outer value is restored on
  // each way out.
  if (!G_ActiveTab) G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  if (!s) {
    G_ActiveTab = outerTab;
    return 0;
  }
  // Needed on each exit once the session exists. The row map, snapshot files and text all hang off
  // the session, so they go before it is destroyed.
  auto release = [&] {
    ClearCsvRowMap(s);
    Document_Core::DeleteSnapshotFiles(s->text);
    Document_Core::Reset(s->text);
    DestroyEditorSession(s);
    G_ActiveTab = outerTab;
  };
  std::string r = "mode=bench-csv-bulk\r\n";
  const int64_t loadStart = NowMs();
  Document_Core::Reset(s->text);
  if (Document_Core::InitFromMappedFile(s->text, path) != 1) {
    CliPrintLine("[Error] InitFromMappedFile failed for: " + path);
    if (report) *report = r + "status=FAIL\r\nerror=init_mapped_file_failed\r\n";
    release();
    return 0;
  }
  const int64_t loadMs = NowMs() - loadStart;
  // Table mode is set by hand and the comma is fixed, whatever separator the file really uses.
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = u",";
  const int64_t lines = Document_Core::GetLineCount(s->text);
  CliPrintLine("[1] Document loaded: " + std::to_string(lines) + " lines in " + std::to_string(loadMs) + " ms");
  Key(r, "total_lines=", lines);
  Key(r, "load_time_ms=", loadMs);

  EnsureInPlaceRowMapSlots();
  std::u16string query = u"SELECT * WHERE region = 'us-east-1'";
  int64_t visible = 0, hidden = 0, filterMs = 0;
  // Holds `query` by reference, so it can run again with another text and overwrite the counts and
  // the time. The 1 taken off is the header line: 1001 lines with 250 visible leave 750 hidden.
  auto filter = [&] {
    const int64_t t0 = NowMs();
    ApplyInPlaceSqlFilter(s, query, nullptr, nullptr);
    filterMs = NowMs() - t0;
    visible = HasCsvRowMap(s) ? TableModeOf(s).CsvRowMapRowCount : 0;
    hidden = lines - visible - 1;
  };
  filter();
  // When the first query shows no rows, the second replaces it, and the report then describes the
  // second alone.
  if (visible <= 0) {
    query = u"SELECT * WHERE score > 50";
    filter();
  }
  const std::string percent = lines > 1 ? Fixed(double(visible) * 100.0 / double(lines - 1), "%.1f") : "0.0";
  CliPrintLine("[2] Filter '" + Utf16ToUtf8(query) + "': " + std::to_string(visible) + " visible (" + percent +
               "%), " + std::to_string(hidden) + " hidden in " + std::to_string(filterMs) + " ms");
  r += "filter_query=" + Utf16ToUtf8(query) + "\r\n";
  Key(r, "visible_rows=", visible);
  Key(r, "hidden_rows=", hidden);
  Key(r, "filter_time_ms=", filterMs);

  // Kept out of the table below because it yields text instead of a count and makes no edit to
  // undo. The size printed is in UTF-16 units.
  if (Selected(selector, {"copy_visible", "op4"})) {
    const int64_t t0 = NowMs();
    const std::u16string copied = CopyVisibleLinesToClipboard(s);
    const int64_t ms = NowMs() - t0;
    CliPrintLine("[Op 4] Copy Visible Rows: copied " + std::to_string(copied.size()) + " chars in " +
                 std::to_string(ms) + " ms");
    Key(r, "op4_copy_visible_ms=", ms);
  }
  struct Timed {
    Operation op;
    const char* line;
    const char* middle;
    const char* opKey;
    const char* undoKey;
    std::function<int64_t()> run;
  };
  // Runs in table order, however the selector lists the names: op3, op5, op6, op1, op2.
  const Timed timed[] = {
      {{"replace_visible", "op3"}, "[Op 3] Replace in Visible Only: replaced ", " cells in ", "op3_replace_visible_ms=",
       "op3_undo_ms=", [&] { return ReplaceInVisibleRows(s, u"us-east-1", u"us-east-1-mod", 0, 0, 4); }},
      {{"number_visible", "op5"}, "[Op 5] Number Visible Rows: numbered ", " rows in ", "op5_number_visible_ms=",
       "op5_undo_ms=", [&] { return NumberVisibleCsvRows(s, 0, 1, 1); }},
      {{"fill_column", "op6"}, "[Op 6] Fill Column with Value: filled ", " cells in ", "op6_fill_column_ms=",
       "op6_undo_ms=", [&] { return FillCsvColumnWithValue(s, 5, u"BulkBenchVal"); }},
      {{"delete_visible", "op1"}, "[Op 1] Delete Visible Rows: deleted ", " rows in ", "op1_delete_visible_ms=",
       "op1_undo_ms=", [&] { return DeleteVisibleCsvRows(s); }},
      {{"delete_hidden", "op2"}, "[Op 2] Delete Hidden Rows: deleted ", " rows in ", "op2_delete_hidden_ms=",
       "op2_undo_ms=", [&] { return DeleteHiddenCsvRows(s); }},
  };
  for (const Timed& t : timed) {
    if (!Selected(selector, t.op)) continue;
    // Deleting rows drops the row map, and an undo brings back the text but not the map.
    if (std::string(t.op.number) == "op2") ApplyInPlaceSqlFilter(s, query, nullptr, nullptr);
    // The clock starts after the filter has been applied again, so that cost stays out of op2's
    // time.
    const int64_t t0 = NowMs();
    const int64_t result = t.run();
    const int64_t ms = NowMs() - t0;
    const int64_t u0 = NowMs();
    // An operation that changed nothing has no undo step of its own, so the call is skipped and
    // the undo time stays near zero.
    if (result > 0) Document_Core::Undo(s->text);
    const int64_t undoMs = NowMs() - u0;
    CliPrintLine(t.line + std::to_string(result) + t.middle + std::to_string(ms) + " ms (Undo: " +
                 std::to_string(undoMs) + " ms)");
    Key(r, t.opKey, ms);
    Key(r, t.undoKey, undoMs);
  }
  // PASS says that the run reached its end; the operations' results are not judged.
  r += "status=PASS\r\n";
  CliPrintLine(rule);
  CliPrintLine(" Benchmark Complete: ALL 6 OPERATIONS PROFILED");
  CliPrintLine(rule);
  release();
  if (report) *report = r;
  return 1;
}
