// bench_sql_road --file=A --file2=B [--sql-out=S] [--lib=L]
//
// The SQL bar's analytical road up to the result tab, beside the engine alone on the statement
// the road sends (build/bench/duckdb_direct, each statement in a fresh database, every row
// fetched), best of 3 each:
//   BM_TabGroupBy          GROUP BY over an unmodified tab of A (the engine reads the file);
//   BM_ModifiedTabGroupBy  the same tab with one cell edited (its text goes to a temporary CSV
//                          first: the file's unedited stretches copied from the file), beside the
//                          engine plus a cp of A;
//   BM_TabsJoin            a join of A and B as tab1 and tab2 (ids read as text on the road).
// A holds id,customer_id,status,amount,region,score, B id,status,amount (bench/make-csv-corpus.sh
// --sql makes both). The statements sent, unwrapped, go to S (else a temporary file). Prints each
// ratio; exits 0 whatever the ratios (the machine may be loaded).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/document/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "logtools/sqlrun/sql_run.h"
#include "logtools/sqlrun/sql_temp_files.h"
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
  s.table.CsvTableMode = 1;
}

// The statement the road sends, without its COPY wrapper.
std::string SentStatement(EditorSession* s, const char16_t* sql) {
  SqlRunJob job;
  if (!PrepareSqlRun(s, sql, 1024, job)) return "";
  std::string statement = Utf16ToUtf8(job.statement);
  const size_t end = statement.rfind("\n) TO '");
  return end == std::string::npos ? "" : statement.substr(6, end - 6);
}

// Best of 3 of the road up to the result tab, in ms; -1 when it failed.
double BestOfRoad(EditorSession* s, const char16_t* sql) {
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    std::u16string error;
    EditorSession* tab = nullptr;
    const double start = NowMs();
    const int ok = RunSqlOnSession(s, sql, &error, &tab, true, nullptr, 1024, nullptr, nullptr, nullptr);
    const double took = NowMs() - start;
    if (tab) DestroyEditorSession(tab);
    if (!ok) {
      std::fprintf(stderr, "road failed: %s\n", Utf16ToUtf8(error).c_str());
      return -1;
    }
    best = best < 0 ? took : std::min(best, took);
  }
  return best;
}

// Best of 3 of a shell command, in ms.
double BestOfCommand(const std::string& command) {
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    const double start = NowMs();
    if (std::system(command.c_str()) != 0) return -1;
    const double took = NowMs() - start;
    best = best < 0 ? took : std::min(best, took);
  }
  return best;
}

// The engine alone on the statements of a file: the sum of duckdb_direct's best times, in ms.
double DirectBest(const std::string& command) {
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  double total = 0;
  char line[512];
  bool any = false;
  while (std::fgets(line, sizeof line, out)) {
    double ms = 0;
    if (std::sscanf(line, "statement %*d: best %lf ms", &ms) == 1 && ms >= 0) {
      total += ms;
      any = true;
    }
  }
  return pclose(out) == 0 && any ? total : -1;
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

  // 1: an unmodified tab of A, held as the editor holds a file this size: mapped, read as UTF-8.
  EditorSession a;
  FileSession(a, o.file);
  if (!Document_Core::InitFromMappedFile(a.text, o.file)) {
    std::fprintf(stderr, "cannot open %s\n", o.file.c_str());
    return 2;
  }
  a.encoding.decodedEncoding = 1;
  const std::string groupBy = SentStatement(&a, kGroupBy);
  const double tabRoad = BestOfRoad(&a, kGroupBy);

  // 2: the same tab with one edited cell.
  Document_Core::InsertText(a.text, Document_Core::GetLineStart(a.text, 1), u"9");
  a.text.modified = 1;
  const double modifiedRoad = BestOfRoad(&a, kGroupBy);
  double exportBest = -1;
  for (int run = 0; run < 3; ++run) {
    const double start = NowMs();
    WriteSessionToTempCsv(&a, scratch + "/export.csv");
    const double took = NowMs() - start;
    exportBest = exportBest < 0 ? took : std::min(exportBest, took);
  }
  std::remove((scratch + "/export.csv").c_str());

  // 3: A and B as tab1 and tab2.
  EditorSession b;
  FileSession(b, o.file2);
  EditorSession fileA;
  FileSession(fileA, o.file);
  G_SessionList = {&fileA, &b};
  const std::string join = SentStatement(&fileA, kJoin);
  const double joinRoad = BestOfRoad(&fileA, kJoin);
  G_SessionList.clear();

  std::ofstream(o.sqlOut) << groupBy << ";\n" << join << ";\n";
  std::ofstream(scratch + "/groupby.sql") << groupBy << ";\n";
  std::ofstream(scratch + "/join.sql") << join << ";\n";
  const std::string run = direct + " --lib " + Quoted(o.lib) + " --sql ";
  const double groupByDirect = DirectBest(run + Quoted(scratch + "/groupby.sql"));
  const double copy = BestOfCommand("cp " + Quoted(o.file) + " " + Quoted(scratch + "/copy.csv") + " && rm -f " +
                                    Quoted(scratch + "/copy.csv"));
  const double joinDirect = DirectBest(run + Quoted(scratch + "/join.sql"));

  Report("BM_TabGroupBy", tabRoad, groupByDirect, "duckdb_direct");
  Report("BM_ModifiedTabGroupBy", modifiedRoad, groupByDirect + copy, "direct+cp");
  Report("BM_TabsJoin", joinRoad, joinDirect, "duckdb_direct");
  std::printf("of which the tab's copy: %.0f ms, cp of the file: %.0f ms\n", exportBest, copy);
  std::printf("statements sent: %s\n", o.sqlOut.c_str());
  Document_Core::Free(a.text);
  if (o.sqlOut.rfind(scratch, 0) != 0) RemoveSqlTempFolder(scratch);
  return 0;
}
