// bench_sql_road --file=A --file2=B [--sql-out=S] [--lib=L]
//
// The SQL bar's analytical road up to the result tab (the statement on a worker), beside the engine alone on the statement
// the road sends (build/bench/duckdb_direct, each statement in a fresh database, every row
// fetched), best of 3 each, every road run beside its reference run in turn:
//   BM_TabGroupBy          GROUP BY over an unmodified tab of A (the engine reads the file);
//   BM_ModifiedTabGroupBy  the same tab with one cell edited (its text goes to a temporary CSV
//                          first: the file's unedited stretches copied from the file), beside what
//                          a user would do instead: save the text as a file (a cp of A) and run the
//                          query in the engine's own process (duckdb_direct on the statement the
//                          road sends, reading that copy: its start, library load and close
//                          counted, as the road's are); goal at most 1.05;
//   BM_TabsJoin            a join of A and B as tab1 and tab2 (ids read as text on the road).
// A holds id,customer_id,status,amount,region,score, B id,status,amount (bench/make-csv-corpus.sh
// --sql makes both). The statements sent, unwrapped, go to S (else a temporary file). Prints each
// ratio; exits 0 whatever the ratios (the machine may be loaded), 1 when a run failed or a
// result held no rows (a benchmark that did no work).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/folders.h"

namespace {

struct Options {
  std::string file, file2, sqlOut, lib;
};

const char16_t kGroupBy[] =
    u"SELECT status, count(*) AS cnt, min(amount) AS min_amt, max(amount) AS max_amt, sum(amount) AS total_amt "
    u"FROM active_table GROUP BY status ORDER BY status";
const char16_t kJoin[] =
    u"SELECT tab2.status, count(*) AS cnt, sum(tab2.amount) AS total_amt FROM tab1 JOIN tab2 ON tab1.id = tab2.id "
    u"GROUP BY tab2.status ORDER BY tab2.status";

void FileSession(EditorSession& s, const std::string& path) {
  ResetEditorSession(&s);
  s.path = path;
  TableModeOf(&s).CsvTableMode = 1;
}

// The statement the road sends, without its COPY wrapper.
std::string SentStatement(EditorSession* s, const char16_t* sql) {
  SqlRunJob job;
  if (!PrepareSqlRun(s, sql, 1024, job)) return "";
  std::string statement = Utf16ToUtf8(job.statement);
  const size_t end = statement.rfind("\n) TO '");
  return end == std::string::npos ? "" : statement.substr(6, end - 6);
}

// The best of the runs given to it; -1 when any failed.
struct Best {
  double ms = -1;
  bool failed = false;
  void Add(double took) {
    if (took < 0) failed = true;
    else ms = ms < 0 ? took : std::min(ms, took);
  }
  double Value() const { return failed ? -1 : ms; }
};

// One run of the SQL bar's road up to the result tab, in ms; -1 when it failed or the result
// tab holds no row below its header: prepared here, run on a worker that hands the job back
// before the engine shuts down, the tab made here.
double RoadOnce(EditorSession* s, const char16_t* sql) {
  SqlRunJob job;
  job.deferCopies = true;
  const double start = NowMs();
  int ok = PrepareSqlRun(s, sql, 1024, job);
  EditorSession* tab = nullptr;
  double took = -1;
  if (ok) {
    std::promise<void> handedBack;
    std::thread worker([&] { RunPreparedSql(job, [&] { handedBack.set_value(); }); });
    handedBack.get_future().wait();
    ok = FinishSqlRun(job, true, &tab, nullptr);
    took = NowMs() - start;
    worker.join();
  }
  const bool rows = tab && GetSessionLineCountOrZero(tab) >= 2;
  if (tab) DestroyEditorSession(tab);
  if (!ok) std::fprintf(stderr, "road failed: %s\n", Utf16ToUtf8(job.error).c_str());
  else if (!rows) std::fprintf(stderr, "road's result holds no rows\n");
  return ok && rows ? took : -1;
}

// One run of a shell command, in ms; -1 when it failed.
double CommandOnce(const std::string& command) {
  const double start = NowMs();
  if (std::system(command.c_str()) != 0) return -1;
  return NowMs() - start;
}

// The engine alone on the statements of a file, one run each: the sum of duckdb_direct's times, in
// ms; -1 when it failed or a statement fetched no rows. With `process`, the wall time of the whole
// command instead (its start, the library's load and the database's close included).
double DirectOnce(const std::string& command, bool process = false) {
  const double start = NowMs();
  FILE* out = popen((command + " --runs 1").c_str(), "r");
  if (!out) return -1;
  double total = 0;
  char line[512];
  bool any = false, empty = false;
  while (std::fgets(line, sizeof line, out)) {
    double ms = 0;
    long long rows = 0;
    if (std::sscanf(line, "statement %*d: best %lf ms, %lld rows", &ms, &rows) == 2 && ms >= 0) {
      total += ms;
      any = true;
      empty = empty || rows <= 0;
    }
  }
  const bool ok = pclose(out) == 0 && any && !empty;
  if (!ok) std::fprintf(stderr, "engine failed or fetched no rows: %s\n", command.c_str());
  return !ok ? -1 : process ? NowMs() - start : total;
}

// The statement with the path inside its first read_csv('...') replaced by `path`.
std::string ReadingFrom(const std::string& statement, const std::string& path) {
  const std::string open = "read_csv('";
  const size_t at = statement.find(open);
  if (at == std::string::npos) return "";
  const size_t from = at + open.size();
  const size_t to = statement.find('\'', from);
  if (to == std::string::npos) return "";
  return statement.substr(0, from) + path + statement.substr(to);
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Report(const char* name, double road, double other, const char* otherName) {
  std::printf("%-24s road %8.0f ms   %s %8.0f ms   ratio %.3f\n", name, road, otherName, other,
              other > 0 && road > 0 ? road / other : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.lib = std::string(QUORVEX_BIN_DIR) + "/libduckdb.so";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.starts_with("--file=")) o.file = a.substr(7);
    if (a.starts_with("--file2=")) o.file2 = a.substr(8);
    if (a.starts_with("--sql-out=")) o.sqlOut = a.substr(10);
    if (a.starts_with("--lib=")) o.lib = a.substr(6);
  }
  if (o.file.empty() || o.file2.empty()) {
    std::fprintf(stderr, "usage: bench_sql_road --file=A --file2=B [--sql-out=S] [--lib=L]\n");
    return 2;
  }
  setenv("QUORVEX_DUCKDB_LIB", o.lib.c_str(), 0);
  const std::string direct = std::string(QUORVEX_BENCH_DIR) + "/duckdb_direct";
  const std::string scratch = MakeSqlTempFolder("qv_bench_sql_road_");
  if (o.sqlOut.empty()) o.sqlOut = scratch + "/sent.sql";
  TabContext tab;
  G_ActiveTab = &tab;

  // A tab of A held as the editor holds a file this size (mapped, read as UTF-8), unmodified and
  // with one edited cell (its text goes to a temporary CSV first); A and B as tab1 and tab2.
  EditorSession a, edited, b, fileA;
  for (EditorSession* s : {&a, &edited}) {
    FileSession(*s, o.file);
    if (!Document_Core::InitFromMappedFile(s->text, o.file)) {
      std::fprintf(stderr, "cannot open %s\n", o.file.c_str());
      return 2;
    }
    s->encoding.decodedEncoding = 1;
  }
  Document_Core::InsertText(edited.text, Document_Core::GetLineStart(edited.text, 1), u"9");
  edited.text.modified = 1;
  FileSession(b, o.file2);
  FileSession(fileA, o.file);
  const std::string groupBy = SentStatement(&a, kGroupBy);
  const std::string copyPath = scratch + "/copy.csv";
  const std::string editedGroupBy = ReadingFrom(SentStatement(&edited, kGroupBy), copyPath);
  if (groupBy.empty() || editedGroupBy.empty()) {
    std::fprintf(stderr, "the road sends no statement\n");
    return 1;
  }
  G_SessionList = {&fileA, &b};
  const std::string join = SentStatement(&fileA, kJoin);
  std::ofstream(o.sqlOut) << groupBy << ";\n" << join << ";\n";
  std::ofstream(scratch + "/groupby.sql") << groupBy << ";\n";
  std::ofstream(scratch + "/edited.sql") << editedGroupBy << ";\n";
  std::ofstream(scratch + "/join.sql") << join << ";\n";
  const std::string run = direct + " --lib " + Quoted(o.lib) + " --sql ";
  const std::string cp = "cp " + Quoted(o.file) + " " + Quoted(copyPath) + " && rm -f " + Quoted(copyPath);
  // What a user does instead of the road over an edited tab: the text saved as a file, the query
  // run on it in the engine's own process.
  const std::string cpAndEngine = "cp " + Quoted(o.file) + " " + Quoted(copyPath) + " && " + run +
                                  Quoted(scratch + "/edited.sql");

  // Each road beside its reference, round after round, so a change of load falls on both.
  Best tabRoad, groupByDirect, modifiedRoad, copyAndEngine, copy, exportBest, joinRoad, joinDirect;
  for (int round = 0; round < 3; ++round) {
    tabRoad.Add(RoadOnce(&a, kGroupBy));
    groupByDirect.Add(DirectOnce(run + Quoted(scratch + "/groupby.sql")));
    modifiedRoad.Add(RoadOnce(&edited, kGroupBy));
    copyAndEngine.Add(DirectOnce(cpAndEngine, true));
    std::remove(copyPath.c_str());
    copy.Add(CommandOnce(cp));
    const double start = NowMs();
    exportBest.Add(WriteSessionToTempCsv(&edited, scratch + "/export.csv") ? NowMs() - start : -1);
    std::remove((scratch + "/export.csv").c_str());
    joinRoad.Add(RoadOnce(&fileA, kJoin));
    joinDirect.Add(DirectOnce(run + Quoted(scratch + "/join.sql")));
  }
  G_SessionList.clear();

  Report("BM_TabGroupBy", tabRoad.Value(), groupByDirect.Value(), "duckdb_direct");
  Report("BM_ModifiedTabGroupBy", modifiedRoad.Value(), copyAndEngine.Value(), "cp+engine process");
  Report("BM_TabsJoin", joinRoad.Value(), joinDirect.Value(), "duckdb_direct");
  std::printf("of which the tab's copy: %.0f ms, cp of the file: %.0f ms\n", exportBest.Value(), copy.Value());
  std::printf("statements sent: %s\n", o.sqlOut.c_str());
  Document_Core::Free(a.text);
  Document_Core::Free(edited.text);
  if (o.sqlOut.rfind(scratch, 0) != 0) RemoveSqlTempFolder(scratch);
  const bool worked = tabRoad.Value() > 0 && groupByDirect.Value() > 0 && modifiedRoad.Value() > 0 &&
                      copyAndEngine.Value() > 0 && copy.Value() > 0 && exportBest.Value() > 0 &&
                      joinRoad.Value() > 0 && joinDirect.Value() > 0;
  if (!worked) std::fprintf(stderr, "a run failed or did no work\n");
  return worked ? 0 : 1;
}
