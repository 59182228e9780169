// The analytical road's scale benchmarks; see sql_bench_modes.h.
#include "selfcheck/sql/sql_bench_modes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "cli/console/cli_console.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/json_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "selfcheck/common/check_text.h"

namespace {

using CheckText::kRule;
using CheckText::N;
using CheckText::NowMs;

// Answers -1 for a missing path and for anything that is not a regular file, such as a folder. An
// empty file answers 0 and so passes the callers' "size < 0" test.
int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

// The given path, or the default; a relative path missing where it stands is looked for under
// $QUORVEX_DEVROOT.
std::string ResolveInput(std::string path, const char* fallback) {
  // From here the path is not empty, which front() below needs: both benchmarks pass a non-empty
  // default.
  if (path.empty()) path = fallback;
  if (FileSize(path) >= 0 || path.front() == '/') return path;
  const char* root = std::getenv("QUORVEX_DEVROOT");
  if (root && *root) {
    const std::string joined = std::string(root) + "/" + path;
    if (FileSize(joined) >= 0) return joined;
  }
  // Found nowhere: the path goes back unchanged, so the caller's own size test fails and answers
  // file_not_found.
  return path;
}

// Binary megabytes: 1572864 bytes / 1048576 is 1.5, then formatted with the precision argument 2.
std::string Megabytes(int64_t bytes) { return FormatDouble(static_cast<double>(bytes) / 1048576.0, 2); }

// The escaper works on UTF-16, hence the round trip. A quote or backslash in a path would
// otherwise end or corrupt the JSON string; the caller adds the surrounding quotes.
std::string JsonText(const std::string& text) { return Utf16ToUtf8(JsonEscapeString(Utf8ToUtf16(text))); }

// An empty path means no summary was asked for. A file that cannot be opened leaves the
// benchmark's verdict unchanged, since nothing is answered here.
void WriteJson(const std::string& path, const std::string& json) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << json;
}

// One measured query. ms is filled for a failed query too, so the report can give a duration for
// each of them; error holds the engine's message as UTF-8.
struct Timed {
  bool ok = false;
  int64_t ms = 0;
  std::string error;
};

Timed TimeQuery(EditorSession* s, const char16_t* sql) {
  Timed t;
  std::u16string error, path;
  // The clock brackets the engine call alone; converting the message and deleting the result come
  // after it. The run gets 2048 MB, twice what QueryLines gives the self-checks.
  const int64_t start = NowMs();
  t.ok = RunSqlOnSession(s, sql, &error, nullptr, false, nullptr, 2048, &path, nullptr, nullptr) != 0;
  t.ms = NowMs() - start;
  t.error = Utf16ToUtf8(error);
  // Each result is deleted before the next query starts, so results do not pile up on disk. An
  // empty path means no result file was named.
  if (!path.empty()) RemoveSqlResultFile(Utf16ToUtf8(path));
  return t;
}

// A session that names the file and holds no text: the engine reads the file itself.
void FileSession(EditorSession& s, const std::string& path) {
  // The reset comes first, or it would undo the fields set below. With a path set and modified at
  // 0, nothing in the session competes with the file on disk.
  ResetEditorSession(&s);
  s.path = path;
  s.text.modified = 0;
  TableModeOf(&s).CsvTableMode = 1;
  TableModeOf(&s).CsvFreezeHeader = 1;
}

std::string Line(const Timed& t, const std::string& pass, const std::string& fail) {
  return t.ok ? pass + N(t.ms) + " ms [PASS]" : fail + t.error;
}

}  // namespace

// All queries run even when an earlier one fails, so each gets its own line with a time or an
// error. A missing file ends the run before the banner, with a short report that has no durations
// and no JSON summary.
int RunBenchSqlGroupBy(const std::string& file, const std::string& jsonOut, std::string* details) {
  const std::string path = ResolveInput(file, "bench/corpus/csv_1gb.csv");
  const int64_t size = FileSize(path);
  if (size < 0) {
    if (details) *details = "mode=bench-sql-groupby\r\nstatus=FAIL\r\nerror=file_not_found\r\n";
    return 0;
  }
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P2-06 SQL GROUP BY Scale Benchmark");
  CliPrintLine(" Target: " + path + " (" + Megabytes(size) + " MB)");
  CliPrintLine(kRule);
  EditorSession s;
  FileSession(s, path);
  // Success of the run is what counts, not the rows: the result is deleted unread, so any file
  // with the columns status, region, amount and score can serve as input.
  const Timed q1 = TimeQuery(&s, u"SELECT status, count(*) AS cnt, min(amount) AS min_amt, max(amount) AS max_amt, "
                                 u"sum(amount) AS total_amt FROM active_table GROUP BY status ORDER BY status");
  const Timed q2 = TimeQuery(&s, u"SELECT region, count(*) AS cnt, avg(score) AS avg_score FROM active_table GROUP BY "
                                 u"region HAVING count(*) > 1000 ORDER BY region");
  const Timed q3 = TimeQuery(&s, u"SELECT count(DISTINCT region) AS uniq_regions, count(DISTINCT status) AS uniq_status, "
                                 u"count(*) AS total_rows FROM active_table");
  CliPrintLine(Line(q1, "  Q1 (GROUP BY status + COUNT/MIN/MAX/SUM): ", "  Q1 (GROUP BY status): FAIL - "));
  CliPrintLine(Line(q2, "  Q2 (GROUP BY region + HAVING + AVG):     ", "  Q2 (GROUP BY region): FAIL - "));
  CliPrintLine(Line(q3, "  Q3 (COUNT DISTINCT region/status):       ", "  Q3 (COUNT DISTINCT): FAIL - "));
  CliPrintLine(kRule);
  const bool ok = q1.ok && q2.ok && q3.ok;
  // total_duration_ms adds up the query times, so it leaves out the printing and the deletion of
  // results: 100, 200 and 300 ms give 600.
  const std::string report = "mode=bench-sql-groupby\r\nstatus=" + std::string(ok ? "PASS" : "FAIL") +
                             "\r\ntarget_file=" + path + "\r\nfile_size_bytes=" + N(size) + "\r\nq1_duration_ms=" +
                             N(q1.ms) + "\r\nq2_duration_ms=" + N(q2.ms) + "\r\nq3_duration_ms=" + N(q3.ms) +
                             "\r\ntotal_duration_ms=" + N(q1.ms + q2.ms + q3.ms) + "\r\n";
  // Written after a failed query as well; it carries the times, while the verdict is in the report
  // and the return value.
  WriteJson(jsonOut, "{\"target\":\"" + JsonText(path) + "\",\"q1_ms\":" + N(q1.ms) + ",\"q2_ms\":" + N(q2.ms) +
                         ",\"q3_ms\":" + N(q3.ms) + "}");
  if (details) *details = report;
  return ok ? 1 : 0;
}

// Works as RunBenchSqlGroupBy does, but needs both files: if either is missing, nothing is timed
// and the answer is file_not_found.
int RunBenchSqlJoin(const std::string& file1, const std::string& file2, const std::string& jsonOut,
                    std::string* details) {
  const std::string path1 = ResolveInput(file1, "bench/corpus/csv_1gb.csv");
  const std::string path2 = ResolveInput(file2, "bench/corpus/csv_1gb_join.csv");
  const int64_t size1 = FileSize(path1), size2 = FileSize(path2);
  if (size1 < 0 || size2 < 0) {
    if (details) *details = "mode=bench-sql-join\r\nstatus=FAIL\r\nerror=file_not_found\r\n";
    return 0;
  }
  CliPrintLine(kRule);
  CliPrintLine(" Quorvex P2-07 SQL JOIN Scale Benchmark");
  CliPrintLine(" Table 1: " + path1 + " (" + Megabytes(size1) + " MB)");
  CliPrintLine(" Table 2: " + path2 + " (" + Megabytes(size2) + " MB)");
  CliPrintLine(kRule);
  EditorSession first, second;
  FileSession(first, path1);
  FileSession(second, path2);
  // The two files are the open tabs 1 and 2 for the run.
  const std::vector<EditorSession*> saved = G_SessionList;
  // The order decides the names: first is tab1, second is tab2. The list holds pointers to two
  // local sessions, so the saved list must be back before this function returns.
  G_SessionList = {&first, &second};
  // The casts make the filter and the order numeric; compared as text, "99" would come after
  // "100000".
  const Timed q1 = TimeQuery(&first, u"SELECT tab1.id, tab1.customer_id, tab2.status, tab2.amount FROM tab1 JOIN tab2 ON "
                                     u"tab1.id = tab2.id WHERE CAST(tab1.id AS BIGINT) <= 100000 ORDER BY CAST(tab1.id AS BIGINT)");
  // No range filter here: every matching pair of rows reaches the aggregation.
  const Timed q2 = TimeQuery(&first, u"SELECT tab2.status, count(*) AS cnt, sum(tab2.amount) AS total_amt FROM tab1 JOIN "
                                     u"tab2 ON tab1.id = tab2.id GROUP BY tab2.status ORDER BY tab2.status");
  // Put back as soon as the last query is done; the code below needs only the timings.
  G_SessionList = saved;
  CliPrintLine(Line(q1, "  Q1 (1GB JOIN on key with range filter): ", "  Q1 (1GB JOIN on key): FAIL - "));
  CliPrintLine(Line(q2, "  Q2 (1GB JOIN with full aggregation):    ", "  Q2 (1GB JOIN aggregation): FAIL - "));
  CliPrintLine(kRule);
  const bool ok = q1.ok && q2.ok;
  const std::string report = "mode=bench-sql-join\r\nstatus=" + std::string(ok ? "PASS" : "FAIL") +
                             "\r\ntarget_file1=" + path1 + "\r\ntarget_file2=" + path2 + "\r\nfile1_size_bytes=" +
                             N(size1) + "\r\nfile2_size_bytes=" + N(size2) + "\r\nq1_duration_ms=" + N(q1.ms) +
                             "\r\nq2_duration_ms=" + N(q2.ms) + "\r\ntotal_duration_ms=" + N(q1.ms + q2.ms) + "\r\n";
  WriteJson(jsonOut, "{\"target1\":\"" + JsonText(path1) + "\",\"target2\":\"" + JsonText(path2) +
                         "\",\"q1_ms\":" + N(q1.ms) + ",\"q2_ms\":" + N(q2.ms) + "}");
  if (details) *details = report;
  return ok ? 1 : 0;
}
