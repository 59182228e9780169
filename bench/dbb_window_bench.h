// What the DB Builder window benchmarks share: a program frame (offscreen, settings and the DB
// Builder log in a temporary folder of its own, --db=F and --rows=N, the database made when it is
// missing and removed at the end when it was made, the window runtime with every box answered
// no), the event pump of DB Builder mode, and the drawing floor replayed on a window's canvas.
// Header-only: each benchmark is one program.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_timing.h"
#include "draw_list_replay.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace DbbWindowBench {

struct Program {
  std::string name;  // the program's name, for its messages
  std::string dir;   // the temporary folder
  std::string db;    // --db, else a file in dir
  int64_t rows = 0;  // --rows (at least 100), else the default
};

// Every waiting event, routed as DB Builder mode's loop routes it.
inline void Pump() {
  Ui::FlushToolkit();
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
  Ui::FlushToolkit();
}

// A big table is counted on its own thread and a view draws no rows until the count's event
// was handled: pumps until the source holds its rows (false when they did not come within the
// limit; the benchmarks' tables are never empty).
inline bool PumpUntilCounted(Dbb::DbbTableSource* source, double limitMs = 120000) {
  for (const double t = NowMs(); Dbb::DbbTableSource_IsCounting(source) || Dbb::DbbTableSource_RowCount(source) == 0;) {
    if (NowMs() - t > limitMs) return false;
    usleep(1000);
    Pump();
  }
  Pump();
  return true;
}

inline void CloseWindows() {
  Dbb::CloseAllDbbWindows(0);
  Dbb::CloseDbbSessionDatabase();
  Pump();
}

// The best of 3 replays of the frames on the canvas in its font: milliseconds per frame.
inline double FloorMs(const std::vector<DrawList>& frames, int canvas, int font) {
  return ReplayDrawListsMs(frames, 3, canvas, font, [canvas] {
    Ui::RepaintGadgetNow(canvas);
    Ui::FlushToolkit();
  });
}

// The whole program over *program (its name and default rows set; dir, db and rows filled here):
// `make` (path, rows) makes the database when it is missing; `run` registers the benchmarks (and
// fills what slots they need) once the runtime is up. The exit code.
inline int Main(int argc, char** argv, Program* program,
                const std::function<bool(const std::string&, int64_t)>& make, const std::function<void()>& run) {
  Program& p = *program;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  p.dir = MakeTempFolder("quorvex-" + p.name);
  if (p.dir.empty()) return 1;
  setenv("XDG_CONFIG_HOME", p.dir.c_str(), 1);
  setenv("XDG_STATE_HOME", p.dir.c_str(), 1);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) p.db = argv[i] + 5;
    if (std::strncmp(argv[i], "--rows=", 7) == 0) p.rows = std::max<int64_t>(100, std::atoll(argv[i] + 7));
  }
  bool made = false;
  int code = 0;
  if (p.db.empty()) p.db = p.dir + "/bench.sqlite";
  if (!std::filesystem::exists(p.db)) {
    made = p.db.rfind(p.dir, 0) == 0;
    std::printf("making %lld rows in %s ...\n", static_cast<long long>(p.rows), p.db.c_str());
    if (!make(p.db, p.rows)) code = 1;
  }
  if (code == 0) {
    std::string ignored;
    BenchMain::RunShell("cat " + BenchMain::ShellQuoted(p.db) + " > /dev/null", &ignored);  // into the cache
    if (!Ui::EnsureGuiContext()) {
      std::fprintf(stderr, "bench_%s: no window runtime\n", p.name.c_str());
      code = 1;
    } else {
      Dbb::RegisterDbbBoxSlots();
      // A question a box would ask is answered no: nothing is changed, nothing waits.
      Ui::SetRequesterHook([](const Ui::RequesterCall&) { return Ui::RequesterAnswer{}; });
      run();
      BenchMain::RunBenchmarks(argc, argv);
      Dbb::CloseAllDbbWindows(0);
      Dbb::CloseDbbSessionDatabase();
      ShutdownWorkers();
      Ui::SetRequesterHook({});
    }
  }
  if (made)
    for (const char* side : {"", "-wal", "-shm", "-journal", ".lock"}) unlink((p.db + side).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(p.dir, ignored);
  return code;
}

}  // namespace DbbWindowBench
