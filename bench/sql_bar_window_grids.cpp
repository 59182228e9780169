// bench_sql_bar_window_grids [--parquet-rows=N] [--ndjson-mib=M] (defaults 3,500,000 rows and
// 256 MiB)
//
// The SQL bar's in-place filter over a Parquet grid and an NDJSON grid in the real main window
// (offscreen), from Enter in the query field to "Matched: N rows" in its status text (the
// grid's row map installed, a Parquet grid's first matches' texts with it), the loop driven as
// the program drives it; beside each run the engine alone on the same statement
// (build/bench/duckdb_direct: the query over read_parquet / read_json, its rows fetched, text
// compared without letter case as the bar's engine runs compare). Best of 3 of each side, the
// ratio (goal <= 1.0), the longest single pass of the loop meanwhile (goal <= 16 ms: the window
// stays free while a worker filters), and whether both sides matched the same number of rows.
// Exits 1 when a query matched nothing or the files could not be made or opened; otherwise 0
// whatever the figures (the machine may be loaded). The files are written to a temporary folder
// and removed at the end; the window's state folder is inside it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main_window.h"
#include "sql_bar_road_timing.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "datagrids/json/ndjson_grid.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/run/sql_temp_files.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/find/find_options.h"
#include "shell/startup/editor_startup.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"
#include "view/rows/display_rows.h"

namespace {

using namespace SqlBarBench;

bool WriteParquet(const std::string& path, int64_t rows) {
  std::u16string error;
  const std::u16string sql =
      u"COPY (SELECT i AS id, ['ok','pending','failed','Refunded'][(i * 3) % 4 + 1] AS status, "
      u"((i * 37) % 10000)::DOUBLE AS amount, 'customer_' || (i % 100000) AS customer FROM range(" +
      Utf8ToUtf16(std::to_string(rows)) + u") t(i)) TO '" + Utf8ToUtf16(path) + u"' (FORMAT PARQUET)";
  if (DuckDbExecuteInMemory(sql, &error, nullptr, 0)) return true;
  std::fprintf(stderr, "bench_sql_bar_window_grids: %s\n", Utf16ToUtf8(error).c_str());
  return false;
}

// A log of JSON objects, one a line, about `bytes` long; returns the lines written.
int64_t WriteNdjson(const std::string& path, int64_t bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  static const char* const kLevels[] = {"INFO", "INFO", "INFO", "WARN", "INFO", "DEBUG", "INFO", "ERROR"};
  std::string line;
  int64_t written = 0, lines = 0;
  char number[32];
  for (int64_t i = 0; written < bytes; ++i, ++lines) {
    std::snprintf(number, sizeof number, "%.2f", double((i * 7919) % 100000) / 100.0);
    line = "{\"id\":" + std::to_string(i) + ",\"level\":\"" + kLevels[i % 8] + "\",\"service\":\"api-" +
           std::to_string(i % 13) + "\",\"latency_ms\":" + number + ",\"user\":{\"id\":" + std::to_string(i % 5000) +
           ",\"name\":\"u" + std::to_string(i % 5000) + "\"},\"msg\":\"request handled for /v1/items/" +
           std::to_string(i) + "\"}\n";
    std::fwrite(line.data(), 1, line.size(), out);
    written += int64_t(line.size());
  }
  std::fclose(out);
  return lines;
}

struct Case {
  const char* name;
  std::u16string query;
  std::string engine;  // the same rows through the engine alone
};

// Opens the file as the user does and waits until every record is in the grid.
EditorSession* OpenGrid(TabContext& tab, const std::string& path, int64_t records) {
  EditorSession* blank = CreateEditorSession(&tab);
  tab.activeSession = blank;
  if (Document_Core::OpenFileInNewSession(blank, path) != 1) return nullptr;
  for (int i = 0; i < 240000; ++i) {
    EditorSession* a = tab.activeSession;
    if (a && !IsBackgroundOpRunning() && (TableModeOf(a).ParquetGridMode || TableModeOf(a).NdjsonGridMode) &&
        GetDisplayLineCount(a, 0) >= records + 1)
      return a;
    Pass();
    usleep(500);
  }
  EditorSession* a = tab.activeSession;
  std::fprintf(stderr, "bench_sql_bar_window_grids: %s did not open as a grid (%lld rows)\n", path.c_str(),
               static_cast<long long>(a ? GetDisplayLineCount(a, 0) : -1));
  return nullptr;
}

// Best of 3 of the road and of the engine, one engine run beside each run of the road. False
// when the query matched nothing.
bool RunCase(const Case& c, const std::string& folder) {
  RoadRun best;
  best.ms = 1e300;
  double cpu = 0;
  DirectSide engine;
  for (int run = 0; run < 3; ++run) {
    const RoadRun r = RunRoad(c.query);
    cpu += r.cpu;
    const RoadRun kept = best;
    if (r.ms < best.ms) best = r;
    best.Keep(kept);
    best.Keep(r);
    RunDirect(c.engine, folder, engine);
  }
  Report(c.name, best, cpu / 3, engine);
  long long matched = -1;
  std::sscanf(best.status.c_str(), "Matched: %lld rows", &matched);
  std::printf("          matched %lld rows, the engine %lld rows: %s\n", matched, engine.rows,
              matched == engine.rows ? "the same" : "DIFFERENT");
  return matched > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t parquetRows = 3500000, ndjsonMib = 256;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--parquet-rows=")) parquetRows = std::atoll(argv[i] + 15);
    if (arg.starts_with("--ndjson-mib=")) ndjsonMib = std::atoll(argv[i] + 13);
  }
  setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = MakeSqlTempFolder("qv_bench_sql_bar_grids_");
  setenv("XDG_STATE_HOME", folder.c_str(), 1);
  const std::string parquet = folder + "/orders.parquet", ndjson = folder + "/service.ndjson";
  int64_t ndjsonLines = 0;
  if (!DuckDbAvailable() || !WriteParquet(parquet, parquetRows) ||
      (ndjsonLines = WriteNdjson(ndjson, ndjsonMib << 20)) <= 0) {
    std::fprintf(stderr, "bench_sql_bar_window_grids: the files could not be written\n");
    RemoveSqlTempFolder(folder);
    return 1;
  }

  static TabContext tab;
  if (!OpenBenchMainWindow(tab)) return 1;
  CreateSqlBar();
  ProbeRegexEngine();
  G_EditorWindowSlots.findBarBind();
  Ui::ShowWindow(1);
  Ui::AddWindowTimer(1, kTimerFrame, 16);

  const std::string parquetFrom = "read_parquet('" + parquet + "')";
  const std::string ndjsonFrom = "read_json('" + ndjson + "', format='newline_delimited')";
  const Case parquetCases[] = {
      {"pq_number", u"SELECT * WHERE amount >= 9900", "SELECT * FROM " + parquetFrom + " WHERE amount >= 9900"},
      {"pq_text", u"SELECT * WHERE customer = 'Customer_17'",
       "SELECT * FROM " + parquetFrom + " WHERE customer COLLATE NOCASE = 'Customer_17'"},
  };
  const Case ndjsonCases[] = {
      {"nd_number", u"SELECT * WHERE latency_ms >= 990", "SELECT * FROM " + ndjsonFrom + " WHERE latency_ms >= 990"},
      {"nd_text", u"SELECT * WHERE level = 'error'",
       "SELECT * FROM " + ndjsonFrom + " WHERE level COLLATE NOCASE = 'error'"},
  };
  bool matchedAll = true;
  std::printf("bench_sql_bar_window_grids: best of 3, duckdb_direct run beside each run of the road\n");
  std::printf("(cpu: the mean per run of each side)\n");
  if (EditorSession* s = OpenGrid(tab, parquet, parquetRows)) {
    SetSqlBarVisible(1);
    Pass();
    std::printf("Parquet grid: %lld rows\n", static_cast<long long>(parquetRows));
    for (const Case& c : parquetCases) matchedAll = RunCase(c, folder) && matchedAll;
    (void)s;
  } else {
    matchedAll = false;
  }
  if (EditorSession* s = OpenGrid(tab, ndjson, ndjsonLines)) {
    SetSqlBarVisible(1);
    Pass();
    std::printf("NDJSON grid: %lld MiB, %lld records\n", static_cast<long long>(ndjsonMib),
                static_cast<long long>(ndjsonLines));
    for (const Case& c : ndjsonCases) matchedAll = RunCase(c, folder) && matchedAll;
    (void)s;
  } else {
    matchedAll = false;
  }
  Ui::CloseWindow(1);
  RemoveSqlTempFolder(folder);
  if (!matchedAll) std::fprintf(stderr, "bench_sql_bar_window_grids: a query matched nothing\n");
  return matchedAll ? 0 : 1;
}
