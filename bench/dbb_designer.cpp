// The layout designer's model on a form layout of 500 widgets with conditional formats and
// action trees, beside python's json module doing the same text round trip.
//
//   bench_dbb_designer [benchmark flags]
//
// BM_PythonRoundTrip: `json.dumps(json.loads(text), indent=2)` on the stored text, run 30 times
// in one interpreter less a run of 0 (the interpreter's start), best of 3, per round trip.
// Every figure is processor time (the machine is shared), best of the runs.
// BM_LoadSave: LoadLayoutJson + SaveLayout of that layout into a real database file; the
// counter ratio_to_python is our best round trip over python's. BM_DragModel: 1,000 mouse moves
// of a 20-widget selection with snapping on, then the button up (which records and saves);
// the counter move_ms is the time of one move.
// BM_DesignerDrag: the window's designer on that layout in a 1024 x 768 window offscreen; a
// selection of 20 dragged over 1,000 mouse moves through the toolkit (each move redraws) and
// released (the undo step; the save is scheduled, as the DB Builder window does) and the save
// then run as its own step: composed on this thread, stored on a worker. Wall-clock counters
// max_step_ms, steps_over_16ms (the release and the save included), mean_frame_ms, release_ms,
// save_ms, and store_wait_ms (the worker's store, waited for outside the steps). BM_DesignerFloor: the same frames
// (the same widget positions) drawn with the drawing calls alone; mean_frame_ms, and
// ratio_to_floor on the drag.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_main.h"
#include "bench_timing.h"
#include "sqlite_fixture.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/designer/designer_events.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/layouts/layout_load.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"
#include "dbbuilder/ui/designer/designer_draw.h"
#include "dbbuilder/ui/designer/designer_window.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kWidgets = 500;
constexpr int kMoves = 1000;
constexpr int kSelected = 20;
constexpr int kPythonRounds = 30;

// A form layout the way a user's grows: fields in a grid, a rule or two each, action trees on
// the buttons, and members the designer does not model.
std::string MakeLayoutText() {
  nlohmann::ordered_json root = {{"version", 1}, {"kind", "form"}, {"width", 2400}, {"height", 4000},
                                 {"on_open", {{{"step", "set_var"}, {"name", "x"}, {"value", "1"}}}}};
  nlohmann::ordered_json& widgets = root["widgets"] = nlohmann::ordered_json::array();
  for (int i = 0; i < kWidgets; ++i) {
    const bool button = i % 10 == 9;
    nlohmann::ordered_json w = {{"id", "w_" + std::to_string(i + 1)},
                                {"type", button ? "button" : "field"},
                                {"field_id", "fld_" + std::to_string(100000 + i)},
                                {"column", "col_" + std::to_string(i)},
                                {"x", 20 + (i % 8) * 290},
                                {"y", (i / 8) * 32},
                                {"width", 265},
                                {"height", 24},
                                {"label_x", 20 + (i % 8) * 290},
                                {"label_y", (i / 8) * 32 + 3},
                                {"label_width", 140},
                                {"label_height", 20},
                                {"hide_when", i % 3 ? "" : "status = \"closed\""},
                                {"tooltip", "Value of {col_" + std::to_string(i) + "}"},
                                {"label", "Column " + std::to_string(i)},
                                {"tab_order", i}};
    w["conditional_format_rules"] = {{{"condition_expr", "col_" + std::to_string(i) + " > 100"},
                                      {"fill_color", 255},
                                      {"text_color", -1},
                                      {"bold", 1},
                                      {"italic", 0}}};
    if (button)
      w["action_tree"] = {{{"step", "if"}, {"condition", "a > 1"}, {"then", {{{"step", "beep"}}, {{"step", "commit"}}}}},
                          {{"step", "goto_layout"}, {"layout", "Orders Form"}}};
    widgets.push_back(std::move(w));
  }
  return root.dump(2);
}

struct Fixture {
  std::string dir, textPath, dbPath;
  sqlite3* db = nullptr;
  std::string text;
  Fixture() {
    dir = MakeTempFolder("quorvex-bench-designer");
    textPath = dir + "/layout.json";
    dbPath = dir + "/designer.sqlite";
    text = MakeLayoutText();
    std::ofstream(textPath, std::ios::binary) << text;
    std::u16string message;
    if (!RunFixtureScript(dbPath, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);") ||
        Dbb::OpenDbbDatabase(Utf8ToUtf16(dbPath), false, &db, 0, &message) != 0 || !Dbb::CreateDbbSchema(db, u"1.0.0")) {
      std::fprintf(stderr, "bench_dbb_designer: cannot make the database: %s\n", Utf16ToUtf8(message).c_str());
      std::exit(1);
    }
    Dbb::SaveDbbLayout(db, u"t", u"t Form", u"form", Utf8ToUtf16(text));
  }
  ~Fixture() {
    Dbb::CloseDbbDatabase(db, Utf8ToUtf16(dbPath));
    ShutdownWorkers();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  void Attach(Dbb::DbbLayoutDesigner* d) const {
    d->db = db;
    d->table_name = u"t";
    d->layout_name = u"t Form";
    d->kind = u"form";
    d->canvas = 1;
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

double g_pythonMs = 0;

// Processor time of python doing `rounds` round trips of the file, in milliseconds (a shared
// machine's load does not count).
double PythonRun(const std::string& path, int rounds) {
  const std::string script =
      "import json,sys\n"
      "t=open(sys.argv[1]).read()\n"
      "for _ in range(int(sys.argv[2])): json.dumps(json.loads(t), indent=2)\n";
  const double start = ChildrenCpuMs();
  const std::string command = "python3 -c " + BenchMain::ShellQuoted(script) + " " + BenchMain::ShellQuoted(path) + " " +
                              std::to_string(rounds);
  if (std::system(command.c_str()) != 0) return -1;
  return ChildrenCpuMs() - start;
}

void BM_PythonRoundTrip(benchmark::State& state) {
  const Fixture& f = Shared();
  for (auto _ : state) {
    double bestFull = 1e300, bestEmpty = 1e300;
    for (int run = 0; run < 3; ++run) {
      bestFull = std::min(bestFull, PythonRun(f.textPath, kPythonRounds));
      bestEmpty = std::min(bestEmpty, PythonRun(f.textPath, 0));
    }
    if (bestFull < 0 || bestEmpty < 0) return state.SkipWithError("python3 did not run the round trips");
    // The best of every repetition is the reference, not the last one's.
    const double ms = std::max(0.001, (bestFull - bestEmpty) / kPythonRounds);
    g_pythonMs = g_pythonMs > 0 ? std::min(g_pythonMs, ms) : ms;
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["round_trip_ms"] = g_pythonMs;
}
BENCHMARK(BM_PythonRoundTrip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadSave(benchmark::State& state) {
  const Fixture& f = Shared();
  Dbb::DbbLayoutDesigner d;
  f.Attach(&d);
  double best = 1e300, bestWall = 1e300;
  for (auto _ : state) {
    const double start = OwnCpuMs(), startWall = NowMs();
    if (!Dbb::LoadLayoutJson(&d) || !Dbb::SaveLayout(&d)) state.SkipWithError("the layout did not load and save");
    best = std::min(best, OwnCpuMs() - start);
    bestWall = std::min(bestWall, NowMs() - startWall);
  }
  state.counters["best_ms"] = best;
  state.counters["best_wall_ms"] = bestWall;
  state.counters["python_ms"] = g_pythonMs;
  if (g_pythonMs > 0) state.counters["ratio_to_python"] = best / g_pythonMs;
  std::printf("BM_LoadSave: ours %.2f ms (wall %.2f ms), python %.2f ms per round trip (processor time), ratio %.2f\n",
              best, bestWall, g_pythonMs,
              g_pythonMs > 0 ? best / g_pythonMs : 0.0);
}
BENCHMARK(BM_LoadSave)->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_DragModel(benchmark::State& state) {
  const Fixture& f = Shared();
  Dbb::DbbLayoutDesigner d;
  f.Attach(&d);
  Dbb::LoadLayoutJson(&d);
  for (int i = 0; i < kSelected; ++i) Dbb::SelectWidget(&d, d.widgets[size_t(i) * 8].id, 1);
  const Dbb::DbbDesignerWidget& first = d.widgets[0];
  double bestMove = 1e300;
  for (auto _ : state) {
    Dbb::DesignerCanvasEvent e;
    e.gadget = 1;
    e.type = Dbb::kDesignerLeftDown;
    e.x = first.x + 5;
    e.y = first.y + 5;
    Dbb::HandleDesignerCanvasEvent(&d, e);
    const double start = OwnCpuMs();
    e.type = Dbb::kDesignerMouseMove;
    for (int m = 0; m < kMoves; ++m) {
      e.x = first.drag_x + 5 + m % 97;
      e.y = first.drag_y + 5 + m % 53;
      Dbb::HandleDesignerCanvasEvent(&d, e);
    }
    bestMove = std::min(bestMove, (OwnCpuMs() - start) / kMoves);
    e.type = Dbb::kDesignerLeftUp;
    Dbb::HandleDesignerCanvasEvent(&d, e);
  }
  state.counters["move_ms"] = bestMove;
  std::printf("BM_DragModel: %.4f ms per move (best)\n", bestMove);
}
BENCHMARK(BM_DragModel)->Iterations(3)->Unit(benchmark::kMillisecond);

// The window's designer over the stored layout with 20 widgets selected, in its own window.
struct WindowDesigner {
  int window = -1;
  Dbb::DbbLayoutDesigner* d = nullptr;
  bool saveAsked = false;
  explicit WindowDesigner(const Fixture& f) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Dbb::SaveDbbLayout(f.db, u"t", u"t Form", u"form", Utf8ToUtf16(f.text));
    window = Ui::OpenWindow(Ui::Any, 0, 0, 1024, 768, u"designer", 0);
    const int container = Ui::ContainerGadget(Ui::Any, Ui::Place{window, -1, 0, 0, 1024, 768});
    d = Dbb::OpenLayoutDesigner(container, window, f.db, u"t", u"form");
    // As the DB Builder window does: the release asks for the save, which runs after it.
    if (d) d->calls.schedule_save = [this](Dbb::DbbLayoutDesigner*) { saveAsked = true; };
    for (int i = 0; d && i < kSelected; ++i) Dbb::SelectWidget(d, d->widgets[size_t(i) * 8].id, 1);
  }
  ~WindowDesigner() {
    Dbb::FreeLayoutDesigner(d);
    if (window >= 0) Ui::CloseWindow(window);
  }
  int MoveX(int m) const { return 10 + m % 97; }
  int MoveY(int m) const { return 10 + m % 53; }
};

double g_floorMeanMs = 0;

void BM_DesignerFloor(benchmark::State& state) {
  WindowDesigner w(Shared());
  if (!w.d) return state.SkipWithError("no designer");
  Dbb::DbbLayoutDesigner* d = w.d;
  std::vector<Dbb::DbbDesignerWidget*> moved;
  for (Dbb::DbbDesignerWidget& widget : d->widgets)
    if (widget.selected) moved.push_back(&widget);
  std::vector<std::pair<int64_t, int64_t>> home;
  for (const Dbb::DbbDesignerWidget* widget : moved) home.emplace_back(widget->x, widget->y);
  double best = 1e300;
  for (auto _ : state) {
    const double start = NowMs();
    for (int m = 0; m < kMoves; ++m) {
      for (size_t i = 0; i < moved.size(); ++i) {
        moved[i]->x = home[i].first + w.MoveX(m) - 5;
        moved[i]->y = home[i].second + w.MoveY(m) - 5;
      }
      Dbb::DrawDesignerCanvas(d, d->canvas, u"form");
    }
    best = std::min(best, (NowMs() - start) / kMoves);
  }
  g_floorMeanMs = best;
  state.counters["mean_frame_ms"] = best;
  std::printf("BM_DesignerFloor: %.3f ms per frame (best)\n", best);
}
BENCHMARK(BM_DesignerFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DesignerDrag(benchmark::State& state) {
  const Fixture& f = Shared();
  double maxStep = 0, bestMean = 1e300, release = 0, save = 0, store = 0;
  int64_t over = 0;
  for (auto _ : state) {
    WindowDesigner w(f);
    if (!w.d) return state.SkipWithError("no designer");
    const int canvas = int(w.d->canvas);
    const Dbb::DbbDesignerWidget& first = w.d->widgets[0];
    const int x0 = int(first.x) + 5, y0 = int(first.y) + 5;
    Ui::SimulateMouse(canvas, Ui::Mouse_Press, x0, y0);
    double total = 0;
    for (int m = 0; m < kMoves; ++m) {
      const double start = NowMs();
      Ui::SimulateMouse(canvas, Ui::Mouse_Move, x0 + w.MoveX(m), y0 + w.MoveY(m));
      const double step = NowMs() - start;
      total += step;
      maxStep = std::max(maxStep, step);
      over += step > 16.0;
    }
    const double start = NowMs();
    Ui::SimulateMouse(canvas, Ui::Mouse_Release, x0 + w.MoveX(kMoves - 1), y0 + w.MoveY(kMoves - 1));
    release = NowMs() - start;
    // As the window's save timer does: the layout is composed here and stored on a worker,
    // whose wait is not a step of this thread.
    const double saveStart = NowMs();
    if (w.saveAsked && !Dbb::StartLayoutStore(w.d)) Dbb::SaveLayout(w.d);
    save = NowMs() - saveStart;
    const double storeStart = NowMs();
    Dbb::SettleLayoutStore(w.d);
    store = NowMs() - storeStart;
    for (const double step : {release, save}) {
      maxStep = std::max(maxStep, step);
      over += step > 16.0;
    }
    if (w.d->undo_steps.size() != 1 || w.d->dirty) state.SkipWithError("the drag was not recorded and saved");
    bestMean = std::min(bestMean, total / kMoves);
  }
  state.counters["max_step_ms"] = maxStep;
  state.counters["steps_over_16ms"] = double(over);
  state.counters["mean_frame_ms"] = bestMean;
  state.counters["release_ms"] = release;
  state.counters["save_ms"] = save;
  state.counters["store_wait_ms"] = store;
  if (g_floorMeanMs > 0) state.counters["ratio_to_floor"] = bestMean / g_floorMeanMs;
  std::printf("BM_DesignerDrag: max step %.2f ms, %lld over 16 ms, mean frame %.3f ms (floor %.3f ms, ratio %.2f), "
              "release %.2f ms, save %.2f ms (the store's own wait on its worker %.2f ms)\n",
              maxStep, static_cast<long long>(over), bestMean, g_floorMeanMs,
              g_floorMeanMs > 0 ? bestMean / g_floorMeanMs : 0.0, release, save, store);
}
BENCHMARK(BM_DesignerDrag)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
