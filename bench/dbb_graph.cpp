// The relationship graph editor over a database of 300 tables of 12 columns joined by 299
// foreign keys, beside the sqlite3 shell running the statements of its open.
//
//   bench_dbb_graph [--sql-out=S] [--fk-rows=N] [benchmark flags]
//
// BM_GraphOpen: OpenRelationshipGraph (offscreen) until its first drawing is on the canvas (the
// relationship sync, every table's columns and foreign keys, the relationship rows, the window
// and the drawing), then closed; counter open_ms (processor time, best iteration; every thread
// of the process: open_thread_ms is the opening thread's alone), open_wall_ms (wall clock, best
// iteration), load_ms the tables' load alone (LoadGraphTables, no window). After each open the
// statements of an open (traced on its connection, values written in) are replayed by the
// sqlite3 shell, best of the 3 (shell_ms, ratio_to_shell; in wall-clock time shell_wall_ms and
// wall_ratio_to_shell); S receives them. Each open's faults and switches are printed. shell_ms
// is one replay among five in one run (the later four find the shell's caches warm), while each
// open follows the shell's runs with cold caches: shell_single_ms is one replay in a run of its
// own, as a user would run the statements once (less a run that only opens the file), best of
// the 3, and ratio_to_single_replay the open beside it.
// BM_GraphDrag: a box header pressed and dragged over 1,000 mouse moves through the toolkit and
// the editor's event loop, each move redrawn, then released (undo step and stored arrangement).
// BM_GraphPan: 1,000 moves with the right button held. Wall-clock counters max_step_ms,
// steps_over_16ms and mean_step_ms; a step is a simulated event until the loop has handled it.
// A drag or pan that moved nothing fails.
// BM_GraphForeignKeyAddDrop: a foreign key added and dropped on a child table of --fk-rows rows
// (see there).
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_timing.h"
#include "sqlite_fixture.h"
#include "sqlite_replay.h"
#include "thread_cpu.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/graph/graph_foreign_keys.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/forms/graph/graph_state.h"
#include "dbbuilder/ui/graph/graph_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kTables = 300, kColumns = 12, kMoves = 1000;

std::string MakeSchema() {
  std::string sql = "BEGIN;";
  for (int t = 0; t < kTables; ++t) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d", t);
    sql += std::string("CREATE TABLE ") + name + " (id INTEGER PRIMARY KEY";
    if (t > 0) {
      char parent[16];
      std::snprintf(parent, sizeof parent, "t%03d", t - 1);
      sql += std::string(", parent_id INTEGER REFERENCES ") + parent + "(id)";
    }
    for (int c = t > 0 ? 2 : 1; c < kColumns; ++c) sql += ", c" + std::to_string(c) + (c % 2 ? " TEXT" : " REAL");
    sql += ");";
  }
  return sql + "COMMIT;";
}

struct Fixture {
  std::string dir, path;
  sqlite3* db = nullptr;
  Fixture() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    dir = MakeTempFolder("quorvex-bench-graph");
    path = dir + "/graph.sqlite";
    std::u16string message;
    if (dir.empty() || !RunFixtureScript(path, MakeSchema()) ||
        Dbb::OpenDbbDatabase(Utf8ToUtf16(path), false, &db, 0, &message) != 0 || !Dbb::CreateDbbSchema(db, u"1.0.0")) {
      std::fprintf(stderr, "bench_dbb_graph: cannot make the database: %s\n", Utf16ToUtf8(message).c_str());
      std::exit(1);
    }
  }
  ~Fixture() {
    Dbb::CloseDbbDatabase(db, Utf8ToUtf16(path));
    ShutdownWorkers();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Runs the editor; `each` is called on every empty turn of its loop with the turn's number and
// answers false once it is done (the editor then closes).
void RunEditor(const std::function<bool(int turn)>& each) {
  int turn = 0;
  Ui::SetModalIdleHook([&](int window) {
    if (!each(turn++)) Ui::SimulateCloseRequest(window);
  });
  Dbb::OpenRelationshipGraph(-1, Shared().db, Utf8ToUtf16(Shared().path));
  Ui::SetModalIdleHook({});
}

std::string g_sqlOut;
double g_openMs = 1e300;
std::vector<std::string> g_openStatements;

void BM_GraphOpen(benchmark::State& state) {
  Fixture& f = Shared();
  // The statements of one open as the shell would run them, traced once the file is in the state
  // every later open finds (the first sync writes the relationship rows). Each timed open is
  // followed by the shell's runs, so both sides are measured in the same moments of a shared
  // machine, where a processor's speed changes with what runs beside it.
  const auto loadOnce = [&] {
    Dbb::DbbRelationshipGraph* g = Dbb::NewGraphState(f.db, Utf8ToUtf16(f.path));
    Dbb::LoadGraphTables(g);
    Dbb::FreeGraphState(g);
  };
  loadOnce();
  g_openStatements = SqliteReplay::TraceStatements(f.db, loadOnce);
  if (!g_sqlOut.empty()) {
    std::ofstream out(g_sqlOut);
    for (const std::string& statement : g_openStatements) out << statement << "\n";
  }
  constexpr int kReplays = 5;  // in one shell run, less a run that only opens the file and ends
  const std::string full = SqliteReplay::WriteReplayScript(g_openStatements, f.dir, kReplays, "replay.sql");
  const std::string empty = SqliteReplay::WriteReplayScript({}, f.dir, 0, "empty.sql");
  const std::string single = SqliteReplay::WriteReplayScript(g_openStatements, f.dir, 1, "single.sql");
  double shellFull = 1e300, shellEmpty = 1e300, shellFullWall = 1e300, shellEmptyWall = 1e300, bestWall = 1e300;
  double shellSingle = 1e300;
  bool shellFailed = false;
  std::vector<ThreadCpu> bestSpent;
  double bestThreadMs = 0;
  for (auto _ : state) {
    const std::map<int, ThreadCpu> before = ThreadCpuNow();
    rusage u0{}, u1{};
    getrusage(RUSAGE_THREAD, &u0);
    const double start = OwnCpuMs(), threadStart = ThreadCpuMs(), wallStart = NowMs();
    double opened = 0, threadOpened = 0, wallOpened = 0;
    std::map<int, ThreadCpu> after;
    RunEditor([&](int turn) {
      if (turn == 0) {
        opened = OwnCpuMs() - start;
        wallOpened = NowMs() - wallStart;
        threadOpened = ThreadCpuMs() - threadStart;
        getrusage(RUSAGE_THREAD, &u1);
        after = ThreadCpuNow();
      }
      return false;
    });
    std::printf("  open %.2f ms (wall %.2f ms), its thread %.2f ms, %ld minor faults, %ld waits, %ld preemptions\n", opened,
                wallOpened, threadOpened, u1.ru_minflt - u0.ru_minflt, u1.ru_nvcsw - u0.ru_nvcsw, u1.ru_nivcsw - u0.ru_nivcsw);
    bestWall = std::min(bestWall, wallOpened);
    if (opened < g_openMs) {
      g_openMs = opened;
      bestThreadMs = threadOpened;
      bestSpent = ThreadCpuSpent(before, after);
    }
    state.PauseTiming();
    double fullWall = 0, emptyWall = 0;
    const double fullMs = SqliteReplay::ShellScriptMs(f.path, full, &fullWall),
                 emptyMs = SqliteReplay::ShellScriptMs(f.path, empty, &emptyWall);
    const double singleMs = SqliteReplay::ShellScriptMs(f.path, single);
    shellFailed = shellFailed || fullMs < 0 || emptyMs < 0 || singleMs < 0;
    shellSingle = std::min(shellSingle, std::max(0.0, singleMs - emptyMs));
    shellFull = std::min(shellFull, fullMs);
    shellEmpty = std::min(shellEmpty, emptyMs);
    shellFullWall = std::min(shellFullWall, fullWall);
    shellEmptyWall = std::min(shellEmptyWall, emptyWall);
    state.ResumeTiming();
  }
  std::remove(full.c_str());
  std::remove(empty.c_str());
  std::remove(single.c_str());
  state.counters["open_thread_ms"] = bestThreadMs;
  for (const ThreadCpu& t : bestSpent) std::printf("  during the open, thread %s: %.2f ms\n", t.name.c_str(), t.ms);
  // The tables' load alone (no window).
  double load = 1e300;
  for (int run = 0; run < 3; ++run) {
    Dbb::DbbRelationshipGraph* g = Dbb::NewGraphState(f.db, Utf8ToUtf16(f.path));
    const double start = OwnCpuMs();
    Dbb::LoadGraphTables(g);
    load = std::min(load, OwnCpuMs() - start);
    Dbb::FreeGraphState(g);
  }
  state.counters["load_ms"] = load;
  const double shell = shellFailed ? -1 : std::max(0.0, shellFull - shellEmpty) / kReplays;
  const double shellWall = shellFailed ? -1 : std::max(0.0, shellFullWall - shellEmptyWall) / kReplays;
  state.counters["open_wall_ms"] = bestWall;
  state.counters["shell_wall_ms"] = shellWall;
  state.counters["wall_ratio_to_shell"] = shellWall > 0 ? bestWall / shellWall : 0;
  state.counters["open_ms"] = g_openMs;
  state.counters["shell_ms"] = shell;
  state.counters["ratio_to_shell"] = shell > 0 ? g_openMs / shell : 0;
  state.counters["statements"] = double(g_openStatements.size());
  if (!shellFailed) {
    state.counters["shell_single_ms"] = shellSingle;
    state.counters["ratio_to_single_replay"] = shellSingle > 0 ? g_openMs / shellSingle : 0;
  }
  std::printf("open %.1f ms (processor; the tables' load alone %.1f ms) beside the shell's replay of its %zu "
              "statements %.1f ms, each open followed by the shell's runs: ratio %.2f\n",
              g_openMs, load, g_openStatements.size(), shell, shell > 0 ? g_openMs / shell : 0);
  std::printf("one replay in a shell run of its own (caches cold, as for the open) %.1f ms: ratio %.2f\n",
              shellFailed ? -1.0 : shellSingle, !shellFailed && shellSingle > 0 ? g_openMs / shellSingle : 0);
  std::printf("wall clock: open %.1f ms beside the shell's replay %.1f ms: ratio %.2f\n", bestWall, shellWall,
              shellWall > 0 ? bestWall / shellWall : 0);
}

// Presses at the point `start` gives on the running graph with the button, moves 1,000 times and
// releases, each step timed until the editor's loop handled it. `moved` tells whether the gesture
// did its work (a box dragged, the view panned); a repetition that did none fails.
void Gesture(benchmark::State& state, int button, const std::function<void(Dbb::DbbRelationshipGraph*, int*, int*)>& start,
             const std::function<bool(Dbb::DbbRelationshipGraph*)>& moved) {
  double maxStep = 0, total = 0;
  int64_t over = 0, steps = 0;
  for (auto _ : state) {
    double sent = 0;
    int x = 0, y = 0;
    bool worked = false;
    RunEditor([&](int turn) {
      Dbb::DbbRelationshipGraph* g = Dbb::RunningRelationshipGraph();
      if (turn > 1) {
        const double step = NowMs() - sent;
        maxStep = std::max(maxStep, step);
        total += step;
        over += step > 16.0;
        ++steps;
      }
      if (turn > kMoves + 1) {
        worked = moved(g);
        return false;
      }
      if (turn == 0) start(g, &x, &y);
      sent = NowMs();
      const int canvas = int(g->canvas);
      if (turn == 0)
        Ui::SimulateMouse(canvas, Ui::Mouse_Press, x, y, button);
      else if (turn <= kMoves)
        Ui::SimulateMouse(canvas, Ui::Mouse_Move, x + turn % 211, y + turn % 97, button);
      else
        Ui::SimulateMouse(canvas, Ui::Mouse_Release, x + kMoves % 211, y + kMoves % 97, button);
      return true;
    });
    if (!worked) return state.SkipWithError("the gesture moved nothing");
  }
  state.counters["max_step_ms"] = maxStep;
  state.counters["steps_over_16ms"] = double(over);
  state.counters["mean_step_ms"] = steps ? total / double(steps) : 0;
}

// The header of the second box (t001) at its grid place: each drag is stored, so every
// repetition first puts the boxes back where the first one found them (the arrangement reset,
// before the press) and drags the same box along the same path.
int64_t g_dragStartX = 0;
void BM_GraphDrag(benchmark::State& state) {
  Gesture(
      state, 1,
      [](Dbb::DbbRelationshipGraph* g, int* x, int* y) {
        Dbb::ResetGraphLayout(g);
        const Dbb::GraphTableBox* box = Dbb::FindGraphBox(g, u"t001");
        const double scale = g->display_scale > 0 ? g->display_scale : 1.0;
        g_dragStartX = box ? box->x : -1;
        *x = box ? int((box->x + g->pan_x + 10) * scale) : 0;
        *y = box ? int((box->y + g->pan_y + 5) * scale) : 0;
      },
      [](Dbb::DbbRelationshipGraph* g) {
        const Dbb::GraphTableBox* box = Dbb::FindGraphBox(g, u"t001");
        return box && g_dragStartX >= 0 && box->x != g_dragStartX;
      });
}
int64_t g_panStartX = 0;
void BM_GraphPan(benchmark::State& state) {
  Gesture(
      state, 2,
      [](Dbb::DbbRelationshipGraph* g, int* x, int* y) {
        g_panStartX = g->pan_x;
        *x = 450;
        *y = 300;
      },
      [](Dbb::DbbRelationshipGraph* g) { return g->pan_x != g_panStartX; });
}

// A foreign key added to a child table of N rows (--fk-rows, default 2,000,000) and dropped again
// from the graph, as the user does it: the rebuild runs on its worker while the progress window
// shows. max_gap_ms is the longest the window's loop took between two turns meanwhile (goal 16);
// add_ms and drop_ms the wall times, beside the sqlite3 shell running the same rebuild (create the
// new table, copy the rows, drop, rename, check the keys) on a copy of the file: shell_add_ms, best
// of 3, and add_ratio; shell_bulk_add_ms is the same script under the settings the change runs
// with. Each add prints the time it took to reach each step of the change. A repetition whose key
// did not come and go fails.
int64_t g_fkRows = 2'000'000;

// The steps of the schema change running now, with the time each was reached (on the change's
// worker; read once it ended).
std::mutex g_stepsMutex;
std::vector<std::pair<std::string, double>> g_steps;
void NoteStep(const char* step) {
  std::lock_guard<std::mutex> guard(g_stepsMutex);
  g_steps.push_back({step, NowMs()});
}
// "step +ms" for each step after the first, from the time the change was asked for.
std::string StepTimes(double start) {
  std::lock_guard<std::mutex> guard(g_stepsMutex);
  std::string line;
  double previous = start;
  for (const auto& [name, at] : g_steps) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.0f", line.empty() ? "" : ", ", name.c_str(), at - previous);
    line += part;
    previous = at;
  }
  return line;
}

struct FkFixture {
  std::string dir, path;
  sqlite3* db = nullptr;
  bool ok = false;
  FkFixture() {
    dir = MakeTempFolder("quorvex-bench-graph-fk");
    path = dir + "/fk.sqlite";
    const std::string rows = std::to_string(g_fkRows);
    std::u16string message;
    ok = !dir.empty() &&
         RunFixtureScript(path, "BEGIN; CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                "INSERT INTO p SELECT i, 'p' || i FROM n;"
                                "CREATE TABLE c (id INTEGER PRIMARY KEY, p_id INTEGER, note TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows + ") "
                                "INSERT INTO c SELECT i, 1 + i % 10000, 'line ' || i FROM n; COMMIT;") &&
         Dbb::OpenDbbDatabase(Utf8ToUtf16(path), false, &db, 0, &message) == 0 && Dbb::CreateDbbSchema(db, u"1.0.0");
  }
  ~FkFixture() {
    if (db) Dbb::CloseDbbDatabase(db, Utf8ToUtf16(path));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void BM_GraphForeignKeyAddDrop(benchmark::State& state) {
  FkFixture f;
  if (!f.ok) return state.SkipWithError("cannot make the foreign-key database");
  double worstGap = 0, bestAdd = 1e300, bestDrop = 1e300;
  for (auto _ : state) {
    int graphWindow = -1;
    double last = 0, gap = 0, add = -1, drop = -1;
    bool added = false, dropped = false;
    Ui::SetModalIdleHook([&](int window) {
      const double now = NowMs();
      if (graphWindow < 0) graphWindow = window;
      if (window != graphWindow) {  // the progress window's loop: the window answers meanwhile
        if (last > 0) gap = std::max(gap, now - last);
        last = now;
        return;
      }
      Dbb::DbbRelationshipGraph* g = Dbb::RunningRelationshipGraph();
      if (add < 0) {
        {
          std::lock_guard<std::mutex> guard(g_stepsMutex);
          g_steps.clear();
        }
        Dbb::SetSchemaStepHookForTest(NoteStep);
        const double t0 = NowMs();
        added = Dbb::AddForeignKey(g, u"c", u"p_id", u"p", u"id", u"NO ACTION", u"NO ACTION") == 1;
        add = NowMs() - t0;
        Dbb::SetSchemaStepHookForTest(nullptr);
        std::printf("  add %.0f ms; ms to each step: %s, the rest %.0f\n", add, StepTimes(t0).c_str(),
                    g_steps.empty() ? 0.0 : t0 + add - g_steps.back().second);
        last = 0;
        return;
      }
      if (drop < 0) {
        std::u16string id;
        for (const Dbb::GraphRelationship& r : g->relationships)
          if (r.from_table == u"c") id = r.rel_id;
        const double t0 = NowMs();
        dropped = !id.empty() && Dbb::DropRelationship(g, id) == 1;
        drop = NowMs() - t0;
        for (const Dbb::GraphRelationship& r : g->relationships) dropped = dropped && r.from_table != u"c";
        return;
      }
      Ui::SimulateCloseRequest(window);
    });
    Dbb::OpenRelationshipGraph(-1, f.db, Utf8ToUtf16(f.path));
    Ui::SetModalIdleHook({});
    if (!added || !dropped) return state.SkipWithError("the foreign key did not come and go");
    worstGap = std::max(worstGap, gap);
    bestAdd = std::min(bestAdd, add);
    bestDrop = std::min(bestDrop, drop);
  }
  // The shell's rebuild of the same table on a copy of the file (the log folded in first, so that
  // the main file holds every commit).
  Dbb::DbWalCheckpoint(f.db, 3);
  const std::string copy = f.dir + "/shell.sqlite";
  const std::string script =
      "PRAGMA foreign_keys=OFF; BEGIN; CREATE TABLE c2 (id INTEGER PRIMARY KEY, p_id INTEGER REFERENCES p(id), note "
      "TEXT); INSERT INTO c2 SELECT id, p_id, note FROM c; DROP TABLE c; ALTER TABLE c2 RENAME TO c; PRAGMA "
      "foreign_key_check; COMMIT;";
  // The same script under the settings the change itself runs with (the pages of the dropped
  // table not overwritten, the rebuilt table's pages kept in the cache), for comparison.
  const std::string bulk = "PRAGMA secure_delete=FAST; PRAGMA cache_size=-131072; PRAGMA synchronous=NORMAL; " + script;
  const auto shellBest = [&](const std::string& text) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
      std::filesystem::copy_file(f.path, copy, std::filesystem::copy_options::overwrite_existing);
      const double t0 = NowMs();
      const std::string command =
          "sqlite3 " + BenchMain::ShellQuoted(copy) + " " + BenchMain::ShellQuoted(text) + " | cat";
      if (std::system(command.c_str()) != 0) best = -1;
      if (best >= 0) best = std::min(best, NowMs() - t0);
    }
    return best;
  };
  const double shell = shellBest(script), shellBulk = shellBest(bulk);
  state.counters["max_gap_ms"] = worstGap;
  state.counters["add_ms"] = bestAdd;
  state.counters["drop_ms"] = bestDrop;
  state.counters["rows"] = double(g_fkRows);
  if (shell > 0) {
    state.counters["shell_add_ms"] = shell;
    state.counters["add_ratio"] = bestAdd / shell;
  }
  if (shellBulk > 0) state.counters["shell_bulk_add_ms"] = shellBulk;
  std::printf("foreign key on %lld rows: add %.0f ms, drop %.0f ms, longest gap of the window %.1f ms; the shell's "
              "rebuild %.0f ms: ratio %.2f; the shell's rebuild under the change's settings %.0f ms: ratio %.2f\n",
              static_cast<long long>(g_fkRows), bestAdd, bestDrop, worstGap, shell, shell > 0 ? bestAdd / shell : 0,
              shellBulk, shellBulk > 0 ? bestAdd / shellBulk : 0);
}

}  // namespace

BENCHMARK(BM_GraphOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GraphDrag)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GraphPan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GraphForeignKeyAddDrop)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::strncmp(argv[i], "--sql-out=", 10) == 0)
      g_sqlOut = argv[i] + 10;
    else if (std::strncmp(argv[i], "--fk-rows=", 10) == 0)
      g_fkRows = std::max<int64_t>(1000, std::atoll(argv[i] + 10));
    else
      args.push_back(argv[i]);
  int benchArgc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
