// bench_sql_bar_window [--rows=N] (default 1,500,000: a file under 32 MB, which opens at once;
// a bigger one opens in time slices, mapped, first)
//
// The SQL bar end to end in the real main window (offscreen), from Enter in the query field to
// the outcome in its status text, the loop driven as the program drives it:
//   group_by  a GROUP BY on the analytical road, to "Query opened as new tab.";
//   in_place  an in-place filter of the tab, to "Matched: N rows";
//   edited    the GROUP BY again once a cell of the tab is edited: the tab's text is copied for
//             the worker (which writes it to a temporary CSV for the engine), not read from its file;
//   esc       Esc 100 ms into a long cross join, to "Query canceled." (goal <= 100 ms).
// For each road: best of 3 of the whole road, the longest single pass of the loop meanwhile, Enter's
// own handling counted as one (the stall a user would feel; goal <= 16 ms) with the processor time
// the loop's thread spent in it (the rest it waited for a core), and beside it the
// engine alone on the same statement, one run beside each run of the road (build/bench/duckdb_direct:
// for the GROUP BY the very statement the bar sends, for the filter the query's rows fetched), with
// the ratio (goal <= 1.05).
// Processor time beside it (user and system; a road that won only by using more cores would lose
// on a loaded machine): the road's from Enter until its worker has settled (the engine closed, the
// next query's database opened), every thread's but the bench's polling (of the loop's own thread
// only Enter's handling and the pass that ended the road count), and duckdb_direct's per run (its
// database opened and closed, the program's start shared out). A CSV of id,status,amount is
// written to a temporary folder and removed at the end, the window's state folder inside it.
// Exits 0 whatever the figures (the machine may be loaded). 10,000,000 rows make a file of about
// 195 MB.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main_window.h"
#include "sql_bar_road_timing.h"
#include "core/buffer/piece_table.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "sql/run/sql_temp_files.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/find/find_options.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"

namespace {

using namespace SqlBarBench;

const char* const kStatuses[] = {"ok", "pending", "failed", "refunded"};

void WriteCsv(const std::string& path, int64_t rows) {
  std::ofstream out(path, std::ios::binary);
  out << "id,status,amount\n";
  std::string line;
  for (int64_t i = 0; i < rows; ++i) {
    line = std::to_string(i) + "," + kStatuses[(i * 3) % 4] + "," + std::to_string((i * 37) % 10000) + "\n";
    out << line;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int64_t rows = 1500000;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).starts_with("--rows=")) rows = std::atoll(argv[i] + 7);
  setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = MakeSqlTempFolder("qv_bench_sql_bar_");
  const std::string csv = folder + "/orders.csv";
  WriteCsv(csv, rows);
  // The window's state (the crash-recovery copy of the edited tab, every 15 s) goes into the
  // bench's folder, not the user's.
  setenv("XDG_STATE_HOME", folder.c_str(), 1);

  static TabContext tab;
  if (!OpenBenchMainWindow(tab)) return 1;
  CreateSqlBar();
  ProbeRegexEngine();
  G_EditorWindowSlots.findBarBind();
  Ui::ShowWindow(1);
  // The frame timer drives the time-sliced work (a big file's open, deferred jobs), as at start-up.
  Ui::AddWindowTimer(1, kTimerFrame, 16);
  EditorSession* blank = CreateEditorSession(&tab);
  tab.activeSession = blank;
  if (Document_Core::OpenFileInNewSession(blank, csv) != 1) return 1;
  // A big file loads in time slices: wait for its last line.
  for (int i = 0; i < 120000; ++i) {
    EditorSession* a = tab.activeSession;
    if (!IsBackgroundOpRunning() && a && a->path == csv && GetSessionLineCount(a) >= rows + 1) break;
    Pass();
    usleep(500);
  }
  EditorSession* s = tab.activeSession;
  if (!s || GetSessionLineCount(s) < rows + 1) {
    std::fprintf(stderr, "\nbench_sql_bar_window: the file did not load (%lld lines)\n",
                 static_cast<long long>(s ? GetSessionLineCount(s) : -1));
    return 1;
  }
  TableModeOf(s).CsvTableMode = 1;
  SetSqlBarVisible(1);
  Pass();

  const std::u16string groupBy =
      u"SELECT status, count(*) AS cnt, sum(amount) AS total FROM current GROUP BY status ORDER BY status";
  const std::u16string inPlace = u"SELECT * WHERE amount >= 9900";
  // The statement the bar sends for the GROUP BY (the grouped column read as text, the rows
  // written to a CSV file), and the filter's rows fetched.
  const std::string directGroupBy =
      "COPY (SELECT status, count(*) AS cnt, sum(amount) AS total FROM read_csv('" + csv +
      "', auto_detect=true, null_padding=true, header=1, types={'status': 'VARCHAR'}) GROUP BY status ORDER BY "
      "status\n) TO '" + folder + "/direct_result.csv' (HEADER, DELIMITER ',')";
  const std::string directFilter =
      "SELECT * FROM read_csv('" + csv + "', auto_detect=true, header=true) WHERE amount >= 9900";
  DirectSide engineGroup, engineFilter, engineEdited;
  RoadRun bestGroup, bestInPlace;
  bestGroup.ms = bestInPlace.ms = 1e300;
  double cpuGroup = 0, cpuInPlace = 0, cpuEdited = 0;  // summed over the 3 runs
  for (int run = 0; run < 3; ++run) {
    const RoadRun g = RunRoad(groupBy);
    cpuGroup += g.cpu;
    const RoadRun keptGroup = bestGroup;
    if (g.ms < bestGroup.ms) bestGroup = g;
    bestGroup.Keep(keptGroup);
    bestGroup.Keep(g);
    RunDirect(directGroupBy, folder, engineGroup);
    for (EditorSession* result : G_SessionList)  // the result tabs go, the source stays
      if (result != s && G_SessionList.size() > 1) {
        DestroyEditorSession(result);
        break;
      }
    tab.activeSession = s;
    const RoadRun f = RunRoad(inPlace);
    cpuInPlace += f.cpu;
    const RoadRun keptInPlace = bestInPlace;
    if (f.ms < bestInPlace.ms) bestInPlace = f;
    bestInPlace.Keep(keptInPlace);
    bestInPlace.Keep(f);
    RunDirect(directFilter, folder, engineFilter);
  }
  // One cell edited (the first id gains a digit): the road now copies the tab's text store.
  Document_Core::InsertText(s->text, Document_Core::GetLineStart(s->text, 1), u"9");
  RoadRun bestEdited;
  bestEdited.ms = 1e300;
  for (int run = 0; run < 3; ++run) {
    const RoadRun e = RunRoad(groupBy);
    cpuEdited += e.cpu;
    const RoadRun keptEdited = bestEdited;
    if (e.ms < bestEdited.ms) bestEdited = e;
    bestEdited.Keep(keptEdited);
    bestEdited.Keep(e);
    RunDirect(directGroupBy, folder, engineEdited);
    for (EditorSession* result : G_SessionList)
      if (result != s && G_SessionList.size() > 1) {
        DestroyEditorSession(result);
        break;
      }
    tab.activeSession = s;
  }
  // Esc 100 ms into a query that would run for minutes (a cross join of the tab with itself).
  Ui::SetGadgetText(SqlBarGadgets::kField, u"SELECT sum(a.amount * b.amount) AS n FROM current a CROSS JOIN current b");
  Ui::SimulateKey(1, SqlBarGadgets::kField, Ui::VK_Return);
  const auto started = Clock::now();
  while (Ms(Clock::now() - started) < 100) Pass();
  const bool wasRunning = SqlBarQueryRunning() != 0;
  const auto asked = Clock::now();
  CancelSqlBarQuery();
  while (SqlBarQueryRunning()) Pass();
  const double escMs = Ms(Clock::now() - asked);

  std::printf("bench_sql_bar_window: %lld rows, best of 3, duckdb_direct run beside each run of the road\n",
              static_cast<long long>(rows));
  std::printf("(cpu: the mean per run of each side)\n");
  Report("group_by", bestGroup, cpuGroup / 3, engineGroup);
  Report("in_place", bestInPlace, cpuInPlace / 3, engineFilter);
  Report("edited", bestEdited, cpuEdited / 3, engineEdited);
  std::printf("esc       %s, stopped %.1f ms after Esc (%s)\n", wasRunning ? "running" : "already done", escMs,
              Status().c_str());
  Ui::CloseWindow(1);
  RemoveSqlTempFolder(folder);
  return 0;
}
