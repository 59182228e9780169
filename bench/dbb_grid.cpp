// The DB Builder record grid over a big table in a 1024 x 768 window offscreen, beside the
// sqlite3 shell and the runtime's drawing floor.
//
//   bench_dbb_grid [--db=F] [--rows=N] [--count-parts=P] [benchmark flags]
//
// Table t of bench_dbb_paging (id, k with index t_k, name, amount). Without --db, or when F is
// not there, N rows are made (default 10,000,000, the size the goals are set for, about 500 MB;
// --rows=1000000 for a quicker run); a file made in the temporary folder is removed at the end,
// a named one is kept. P sets the rowid ranges a filtered count is split into (1: one scan; default: one
// per processor, at most 8).
// BM_OpenToFirstPaint: ShowDbbWindow and SetCurrentDbbDatabase to the first painted grid with
//   rows on it, best of 3: best_ms; then the window's events pumped until the table's count has
//   come: count_ms and max_gap_ms (the longest the window took to answer meanwhile), beside
//   `sqlite3 F "SELECT count(*) FROM t"`: shell_count_ms. A paint without rows fails.
// BM_PageDownSweep/<from>: 1,000 Page Down presses from row 0 (from 0) or from row 0.9 N
//   (from 1), each to its painted frame, in three passes: max_step_ms, steps_over_16ms,
//   mean_frame_ms (the best pass's), and
//   shell_frame_ms (the sqlite3 shell replaying one frame's page statements, processor time).
// BM_HeaderSort: a click on name's header (no index serves it), the sort's count pumped until it
//   came (sort_ms, sort_max_gap_ms: the longest the window took to answer meanwhile), then 20
//   Page Down presses in that order: max_step_ms, steps_over_16ms. A sort that never came or
//   paging that did not move fails. Each repetition starts unsorted. Beside it the shell's
//   `sqlite3 F "SELECT rowid FROM t ORDER BY name, rowid" > file` (best of 3): shell_sort_ms and
//   sort_ratio; a file without N lines fails.
// BM_QuickFind: "4711" typed into the find field 30 ms apart (on the event clock), the find
//   after its pause, until the counter shows the shell's count: settled_ms, max_step_ms, beside
//   `sqlite3 F "SELECT count(*) FROM t WHERE name LIKE '%4711%'"` (best of 3): shell_best_ms and
//   ratio; and beside the same count over every column the find searches (name and amount: the
//   count the counter must show): shell_same_where_ms and ratio_same_where. Processor time too
//   (every thread, best of 3): settled_cpu_ms (the process from the find's due time until the
//   count shows), shell_cpu_ms (the shell's name count, its start included) and cpu_ratio.
// BM_DrawingFloor: the sweep's frames laid out beforehand and replayed on the grid's canvas with
//   Box, DrawText and LineXY alone: floor_mean_ms and ratio (the sweep's mean frame / floor).
// Goals: no step over 16 ms, first paint <= 150 ms, mean frame <= 1.5 x the floor, the sort <= 1.2 x
// the shell's, the quick find's settled count <= 1.0 x the shell's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_main.h"
#include "draw_list_replay.h"
#include "sqlite_fixture.h"
#include "sqlite_replay.h"
#include "thread_cpu.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/foundset/found_set_parts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kSweepPresses = 1000;
constexpr int kSweepPasses = 3;
std::string g_db, g_dir;
int64_t g_rows = 10'000'000;
double g_sweepMeanMs = 0;
std::vector<DrawList> g_sweepFrames;  // laid out by the sweep from row 0, for the floor

int64_t g_now = 1000;
int64_t EventClock() { return g_now; }

// Every waiting event, routed as DB Builder mode's loop routes it.
void Pump() {
  Ui::FlushToolkit();
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
  Ui::FlushToolkit();
}

struct Window {
  int64_t window = 0;
  Dbb::DbbSession* session = nullptr;
  Dbb::DbbGridContext* grid() const { return session ? session->grid : nullptr; }
  int canvas() const { return int(session->canvas); }
};

bool SettleCount(const Window& w, double* maxGapMs = nullptr);

// The window on the database, painted; its time in *ms. A window without a grid on a source
// when it failed.
Window OpenWindow(double* ms) {
  Window w;
  sqlite3* conn = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_db), false, &conn, 0, &message) != 0) {
    std::fprintf(stderr, "bench_dbb_grid: %s\n", Utf16ToUtf8(message).c_str());
    return w;
  }
  const double t0 = NowMs();
  w.window = Dbb::ShowDbbWindow(u"", 1024, 768);
  if (w.window > 0) {
    Dbb::SetCurrentDbbDatabase(conn);
    w.session = Dbb::DbbSessionByWindow(w.window);
    Pump();
  }
  if (ms) *ms = NowMs() - t0;
  else SettleCount(w);  // the other benchmarks start on the counted table
  return w;
}

void CloseWindow() {
  Dbb::CloseAllDbbWindows(0);
  Dbb::CloseDbbSessionDatabase();
  Pump();
}

// Rows on the grid: counted, or the first page shown while the count runs.
bool OnSource(const Window& w) {
  Dbb::DbbTableSource* s = w.grid() ? w.grid()->Source : nullptr;
  return s && (Dbb::DbbTableSource_RowCount(s) > 0 || Dbb::DbbTableSource_ProvisionalRowCount(s) > 0);
}

// Pumps the window's events until the table's count has come (at most 60 s); the longest pump
// in *maxGapMs. False when it did not come.
bool SettleCount(const Window& w, double* maxGapMs) {
  double worst = 0;
  Dbb::DbbTableSource* s = w.grid() ? w.grid()->Source : nullptr;
  if (!s) return false;
  // Until the count's event was handled: the count is over and the grid holds its rows.
  for (const double t = NowMs(); Dbb::DbbTableSource_IsCounting(s) || Dbb::DbbTableSource_RowCount(s) == 0;) {
    if (NowMs() - t > 120000) return false;
    const double t0 = NowMs();
    Pump();
    worst = std::max(worst, NowMs() - t0);
    usleep(1000);
  }
  if (maxGapMs) *maxGapMs = worst;
  return true;
}

// Whether the window shows table t; else it is closed and the benchmark skipped.
bool OnSourceElseSkip(benchmark::State& state, const Window& w) {
  if (OnSource(w)) return true;
  CloseWindow();
  state.SkipWithError("the grid did not open on table t");
  return false;
}

// One step's time to its painted frame.
struct Steps {
  double worst = 0, total = 0;
  int64_t count = 0, over = 0;
  template <class Act>
  double Run(Act&& act) {
    const double t0 = NowMs();
    act();
    Pump();
    const double ms = NowMs() - t0;
    if (ms > 16.0 && std::getenv("BENCH_SLOW_STEPS")) std::printf("  step %lld: %.1f ms\n", static_cast<long long>(count), ms);
    worst = std::max(worst, ms);
    total += ms;
    over += ms > 16.0;
    ++count;
    return ms;
  }
  void SetCounters(benchmark::State& state) const {
    state.counters["max_step_ms"] = worst;
    state.counters["steps_over_16ms"] = double(over);
    state.counters["mean_frame_ms"] = count ? total / double(count) : 0;
  }
};

void Key(const Window& w, int code, const std::u16string& text = u"", int gadget = -1) {
  Ui::SimulateKey(int(w.window), gadget < 0 ? w.canvas() : gadget, code, text);
}

// A frame of the grid as its paint draws it: background, header, and per visible row the gutter
// with its number, the row and each visible cell's text with the lines between.
DrawList LayoutGridFrame(Dbb::DbbGridContext* g) {
  DrawList list;
  const int W = Ui::GadgetWidth(int(g->Canvas)), H = Ui::GadgetHeight(int(g->Canvas));
  const int rh = int(g->RowHeight), gutter = int(Dbb::GridGutterWidth(g));
  const auto& k = g->Colors;
  list.Box(0, 0, W, H, k.Background);
  list.Box(0, 0, gutter, rh, k.HeaderBack);
  const int64_t columns = Dbb::DbbTableSource_ColumnCount(g->Source);
  for (int64_t c = 0; c < columns; ++c) {
    int x = 0, y = 0, cw = 0, ch = 0;
    if (!Dbb::GridCellRect(g, g->TopRow, c, &x, &y, &cw, &ch)) continue;
    list.Box(x, 0, cw, rh, k.HeaderBack);
    const Dbb::DbbColumn& column = g->Source->Columns[size_t(c)];
    list.Text(x + 6, 2, Dbb::GridCutText(column.Label.empty() ? column.Name : column.Label, cw - 12), k.HeaderText);
    list.Line(x + cw - 1, 0, x + cw - 1, rh - 1, k.GridLine);
  }
  list.Line(0, rh - 1, W, rh - 1, k.GridLine);
  const int64_t rows = std::min(Dbb::GridVisibleRowCount(g), Dbb::GridRowCount(g) - g->TopRow);
  for (int64_t r = g->TopRow; r < g->TopRow + rows; ++r) {
    const int y = int(rh * (1 + r - g->TopRow));
    list.Box(0, y, gutter, rh, k.HeaderBack);
    list.Text(5, y + 2, Utf8ToUtf16(std::to_string(r + 1)), k.RowNumberText);
    list.Line(gutter - 1, y, gutter - 1, y + rh - 1, k.GridLine);
    list.Box(gutter, y, W - gutter, rh, (r & 1) ? k.OddRowBack : k.Background);
    for (int64_t c = 0; c < columns; ++c) {
      int x = 0, cy = 0, cw = 0, ch = 0;
      if (!Dbb::GridCellRect(g, r, c, &x, &cy, &cw, &ch)) continue;
      list.Text(x + 6, y + 2, Dbb::GridCutText(Dbb::DbbTableSource_CellText(g->Source, r, c), cw - 12), k.CellText);
      list.Line(x + cw - 1, y, x + cw - 1, y + rh - 1, k.GridLine);
    }
    list.Line(0, y + rh - 1, W, y + rh - 1, k.GridLine);
  }
  return list;
}

void BM_OpenToFirstPaint(benchmark::State& state) {
  const BenchMain::ToolRuns shell =
      BenchMain::BestOfThree("sqlite3 " + BenchMain::ShellQuoted(g_db) + " \"SELECT count(*) FROM t\"");
  double best = 1e300, bestCount = 1e300, worstGap = 0;
  for (auto _ : state) {
    double ms = 0, gap = 0;
    const int64_t frames = Dbb::G_GridFramesPainted;
    const Window w = OpenWindow(&ms);
    const bool painted = OnSource(w) && Dbb::G_GridFramesPainted > frames;
    const double t0 = NowMs();
    const bool counted = painted && SettleCount(w, &gap) && Dbb::DbbTableSource_RowCount(w.grid()->Source) == g_rows;
    const double countMs = ms + NowMs() - t0;
    CloseWindow();
    if (!painted) return state.SkipWithError("the grid did not paint rows of table t");
    if (!counted) return state.SkipWithError("the table's count never came");
    best = std::min(best, ms);
    bestCount = std::min(bestCount, countMs);
    worstGap = std::max(worstGap, gap);
  }
  state.counters["best_ms"] = best;
  state.counters["count_ms"] = bestCount;
  state.counters["max_gap_ms"] = worstGap;
  if (shell.succeeded) state.counters["shell_count_ms"] = shell.bestMs;
}

void BM_PageDownSweep(benchmark::State& state) {
  const Window w = OpenWindow(nullptr);
  if (!OnSourceElseSkip(state, w)) return;
  Dbb::DbbGridContext* g = w.grid();
  const int64_t start = state.range(0) ? g_rows / 10 * 9 : 0;
  Steps steps;
  double bestPassMs = 1e300;
  for (auto _ : state) {
    // Three passes from the same row, as the floor replays its frames three times: the best
    // pass's mean frame.
    for (int pass = 0; pass < kSweepPasses; ++pass) {
      g->CurRow = g->TopRow = start;
      Dbb::RefreshGrid(g);
      Pump();
      const double before = steps.total;
      for (int i = 0; i < kSweepPresses; ++i) {
        steps.Run([&] { Key(w, Ui::VK_Next); });
        if (start == 0 && g_sweepFrames.size() < 300) g_sweepFrames.push_back(LayoutGridFrame(g));
      }
      bestPassMs = std::min(bestPassMs, (steps.total - before) / kSweepPresses);
    }
  }
  if (g->CurRow <= start) {
    CloseWindow();
    return state.SkipWithError("Page Down did not move the cursor");
  }
  steps.SetCounters(state);
  state.counters["mean_frame_ms"] = bestPassMs;
  if (start == 0) g_sweepMeanMs = bestPassMs;
  // The shell's share: the statements of one frame's page read from the database.
  const std::vector<std::string> statements = SqliteReplay::TraceStatements(Dbb::G_DbbDatabase, [&] {
    Dbb::DbbTableSource_InvalidateCache(g->Source);
    Key(w, Ui::VK_Next);
    Pump();
  });
  state.counters["shell_frame_ms"] = statements.empty() ? 0 : SqliteReplay::ShellMs(g_db, statements, g_dir, 100);
  state.counters["statements"] = double(statements.size());
  CloseWindow();
}

void BM_HeaderSort(benchmark::State& state) {
  const Window w = OpenWindow(nullptr);
  if (!OnSourceElseSkip(state, w)) return;
  Dbb::DbbGridContext* g = w.grid();
  Steps steps;
  double sortBest = 1e300, sortGap = 0;
  for (auto _ : state) {
    // A click on name's header (no index serves it), the sort built on its thread while the
    // window answers, then 20 Page Down presses in the sorted order.
    state.PauseTiming();
    Dbb::DbbTableSource_SortByColumn(g->Source, -1, 0);  // each click sorts ascending
    SettleCount(w);
    g->CurRow = g->TopRow = 0;
    state.ResumeTiming();
    int x = 0, y = 0, cw = 0, ch = 0;
    if (!Dbb::GridCellRect(g, g->TopRow, 2, &x, &y, &cw, &ch)) return state.SkipWithError("name is not on screen");
    const double t0 = NowMs();
    steps.Run([&] {
      Ui::SimulateMouse(w.canvas(), Ui::Mouse_Press, x + cw / 2, int(g->RowHeight / 2));
      Ui::SimulateMouse(w.canvas(), Ui::Mouse_Release, x + cw / 2, int(g->RowHeight / 2));
    });
    double gap = 0;
    if (!SettleCount(w, &gap)) return state.SkipWithError("the sort never came");
    sortBest = std::min(sortBest, NowMs() - t0);
    sortGap = std::max(sortGap, gap);
    const int64_t before = g->CurRow;
    for (int i = 0; i < 20; ++i) steps.Run([&] { Key(w, Ui::VK_Next); });
    if (g->CurRow <= before || Dbb::DbbTableSource_SortDirection(g->Source) == 0)
      return state.SkipWithError("Page Down did not move through the sorted rows");
  }
  // The shell's sort of the same rows by the same key, its rowids written to a file (best of 3).
  const std::string sorted = g_dir + "/shell-sorted.txt";
  double shellBest = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double t0 = NowMs();
    const std::string command = "sqlite3 " + BenchMain::ShellQuoted(g_db) +
                                " \"SELECT rowid FROM t ORDER BY name, rowid\" > " + BenchMain::ShellQuoted(sorted);
    if (std::system(command.c_str()) != 0) return state.SkipWithError("the sqlite3 shell could not sort");
    shellBest = std::min(shellBest, NowMs() - t0);
  }
  std::string lines;
  BenchMain::RunShell("wc -l < " + BenchMain::ShellQuoted(sorted), &lines);
  unlink(sorted.c_str());
  if (std::atoll(lines.c_str()) != g_rows) return state.SkipWithError("the sqlite3 shell sorted another number of rows");
  state.counters["sort_ms"] = sortBest;
  state.counters["shell_sort_ms"] = shellBest;
  state.counters["sort_ratio"] = sortBest / shellBest;
  std::printf("sort of %lld rows by name: %.0f ms; the shell's %.0f ms: ratio %.2f\n", static_cast<long long>(g_rows),
              sortBest, shellBest, sortBest / shellBest);
  state.counters["sort_max_gap_ms"] = sortGap;
  state.counters["max_step_ms"] = steps.worst;
  state.counters["steps_over_16ms"] = double(steps.over);
  state.counters["mean_frame_ms"] = steps.total / double(std::max<int64_t>(1, steps.count));
  CloseWindow();
}

// The found count the counter shows ("3 of 4 (found) / 10 (total)": 4); -1 before a find.
int64_t FoundCount(const Window& w) {
  const std::string text = Utf16ToUtf8(Ui::GetGadgetText(int(w.session->counter_label)));
  const size_t of = text.find(" of "), found = text.find(" (found)");
  if (of == std::string::npos || found == std::string::npos) return -1;
  return std::atoll(text.c_str() + of + 4);
}

void BM_QuickFind(benchmark::State& state) {
  const auto shellCount = [](const std::string& where) {
    return BenchMain::BestOfThree("sqlite3 " + BenchMain::ShellQuoted(g_db) + " \"SELECT count(*) FROM t WHERE " +
                                  where + "\"");
  };
  // The shell's count over the name, and over every column the quick find searches (those whose
  // declared type holds no "INT": name and amount), which is the count the counter must show.
  const BenchMain::ToolRuns shell = shellCount("name LIKE '%4711%'");
  const BenchMain::ToolRuns same = shellCount("name LIKE '%4711%' OR amount LIKE '%4711%'");
  if (!shell.succeeded || !same.succeeded || same.count < 0) return state.SkipWithError("the sqlite3 shell could not count");
  double shellCpu = 1e300;
  for (int run = 0; run < 3; ++run) {
    std::string out;
    const double start = ChildrenCpuMs();
    BenchMain::RunShell("sqlite3 " + BenchMain::ShellQuoted(g_db) + " \"SELECT count(*) FROM t WHERE name LIKE '%4711%'\"",
                        &out);
    shellCpu = std::min(shellCpu, ChildrenCpuMs() - start);
  }
  double best = 1e300, bestCpu = 1e300;
  Steps steps;
  for (auto _ : state) {
    const Window w = OpenWindow(nullptr);
    if (!OnSourceElseSkip(state, w)) return;
    // The open's own count of the table is over first: the find's figures are the find's alone.
    for (const double t = NowMs(); Dbb::DbbTableSource_IsCounting(w.grid()->Source) && NowMs() - t < 60000;) {
      Pump();
      usleep(1000);
    }
    Ui::SetEventClockForTests(EventClock);
    Ui::SetActiveGadget(int(w.session->find_field));
    for (const char16_t c : std::u16string(u"4711")) {
      steps.Run([&] { Key(w, int(c), std::u16string(1, c), int(w.session->find_field)); });
      g_now += 30;
    }
    g_now += 250;  // the pause after the last key: the find's timer is due
    const std::map<int, ThreadCpu> threads0 = ThreadCpuNow();
    const double t0 = NowMs(), cpu0 = OwnCpuMs();
    int64_t shown = -1;
    while (shown != same.count && NowMs() - t0 < 60000) {
      steps.Run([] {});
      shown = FoundCount(w);
      if (shown != same.count) usleep(200);
    }
    const double settled = NowMs() - t0;
    bestCpu = std::min(bestCpu, OwnCpuMs() - cpu0);
    if (std::getenv("BENCH_THREAD_CPU"))
      for (const ThreadCpu& t : ThreadCpuSpent(threads0, ThreadCpuNow())) std::printf("  %s %.1f ms\n", t.name.c_str(), t.ms);
    Ui::SetEventClockForTests(nullptr);
    CloseWindow();
    if (shown != same.count) return state.SkipWithError("the counter never showed the shell's count");
    best = std::min(best, settled);
  }
  state.counters["settled_ms"] = best;
  state.counters["found"] = double(same.count);
  state.counters["shell_best_ms"] = shell.bestMs;
  state.counters["ratio"] = best / shell.bestMs;
  state.counters["shell_same_where_ms"] = same.bestMs;
  state.counters["ratio_same_where"] = best / same.bestMs;
  state.counters["settled_cpu_ms"] = bestCpu;
  state.counters["shell_cpu_ms"] = shellCpu;
  state.counters["cpu_ratio"] = bestCpu / shellCpu;
  std::printf("quick find over %lld rows: the count settled in %.0f ms; sqlite3's count(*) ... LIKE %.0f ms (name), "
              "%.0f ms (every searched column); each best of 3: ratio %.2f, %.2f\n",
              static_cast<long long>(g_rows), best, shell.bestMs, same.bestMs, best / shell.bestMs, best / same.bestMs);
  state.counters["max_step_ms"] = steps.worst;
  state.counters["steps_over_16ms"] = double(steps.over);
}

void BM_DrawingFloor(benchmark::State& state) {
  if (g_sweepFrames.empty()) return state.SkipWithError("the sweep from row 0 laid out no frames");
  const Window w = OpenWindow(nullptr);
  if (!OnSourceElseSkip(state, w)) return;
  const int canvas = w.canvas(), font = int(w.grid()->Font);
  double floor = 1e300;
  for (auto _ : state)
    floor = std::min(floor, ReplayDrawListsMs(g_sweepFrames, 3, canvas, font, [canvas] {
                       Ui::RepaintGadgetNow(canvas);
                       Ui::FlushToolkit();
                     }));
  state.counters["floor_mean_ms"] = floor;
  state.counters["sweep_mean_ms"] = g_sweepMeanMs;
  if (floor > 0) state.counters["ratio"] = g_sweepMeanMs / floor;
  std::printf("Page Down over %lld rows: mean frame %.3f ms, the drawing floor's %.3f ms (each best of 3): ratio %.2f\n",
              static_cast<long long>(g_rows), g_sweepMeanMs, floor, floor > 0 ? g_sweepMeanMs / floor : 0.0);
  CloseWindow();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_dir = MakeTempFolder("quorvex-dbb-grid");
  if (g_dir.empty()) return 1;
  // The windows keep their settings: in a folder of our own, never the user's.
  setenv("XDG_CONFIG_HOME", g_dir.c_str(), 1);
  bool made = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) g_db = argv[i] + 5;
    if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::max<int64_t>(100, std::atoll(argv[i] + 7));
    if (std::strncmp(argv[i], "--count-parts=", 14) == 0) Dbb::G_FoundSetCountParts = std::atoll(argv[i] + 14);
  }
  int code = 0;
  if (g_db.empty()) g_db = g_dir + "/grid.sqlite";
  if (!std::filesystem::exists(g_db)) {
    made = g_db.rfind(g_dir, 0) == 0;
    std::printf("making %lld rows in %s ...\n", static_cast<long long>(g_rows), g_db.c_str());
    if (!MakePagingTable(g_db, g_rows)) code = 1;
  }
  if (code == 0) {
    if (sqlite3* db = nullptr; sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM t", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        g_rows = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
      sqlite3_close(db);
    }
    std::string ignored;
    BenchMain::RunShell("cat " + BenchMain::ShellQuoted(g_db) + " > /dev/null", &ignored);  // into the cache
    if (!Ui::EnsureGuiContext()) {
      std::fprintf(stderr, "bench_dbb_grid: no window runtime\n");
      code = 1;
    } else {
      Dbb::RegisterDbbBoxSlots();
      // A question a box would ask is answered no: nothing is changed, nothing waits.
      Ui::SetRequesterHook([](const Ui::RequesterCall&) { return Ui::RequesterAnswer{}; });
      benchmark::RegisterBenchmark("BM_OpenToFirstPaint", BM_OpenToFirstPaint)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_PageDownSweep", BM_PageDownSweep)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_HeaderSort", BM_HeaderSort)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_QuickFind", BM_QuickFind)->Iterations(3)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_DrawingFloor", BM_DrawingFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
      BenchMain::RunBenchmarks(argc, argv);
      Dbb::CloseAllDbbWindows(0);
      Dbb::CloseDbbSessionDatabase();
      ShutdownWorkers();
      Ui::SetRequesterHook({});
    }
  }
  if (made)
    for (const char* side : {"", "-wal", "-shm", "-journal", ".lock"}) unlink((g_db + side).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return code;
}
