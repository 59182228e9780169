// The DB Builder list-layout view over a big table in a 1024 x 768 window offscreen, beside the
// sqlite3 shell and the runtime's drawing floor.
//
//   bench_dbb_list_layout [--db=F] [--rows=N] [benchmark flags]
//
// Table t of bench_dbb_paging (id, k, name, amount). Without --db, or when F is not there, N rows
// are made (default 1,000,000) in the temporary folder and removed at the end; a named file is
// kept, and its _dbb_layouts gains the list layout "bench list" of t.
// The layout: a header and a footer band (a template in the footer), and a body of 10 widgets
// (two templates, a Hide-When and a conditional format on each, a checkbox, a button); one rule
// of one widget does not compile.
// BM_ListScroll: 2,000 Page Down presses and 2,000 wheel notches, each to its painted frame:
//   max_frame_ms, frames_over_16ms, mean_frame_ms, and log_lines (lines the DB Builder log
//   gained from the window's opening to the sweep's end: 1, the broken rule once). Beside it the page statements of one frame: the
//   view's page read with an empty cache (page_ms, best of 20) and the sqlite3 shell replaying
//   the same statements (shell_page_ms, processor time, best of 3): page_ratio.
// BM_ListFloor: frames of the sweep laid out beforehand (boxes, outlines, the texts the widgets
//   showed) and replayed with Box, DrawText and LineXY alone: floor_mean_ms and ratio (the
//   sweep's mean frame / floor).
// Goals: no frame over 16 ms, mean frame <= 2 x the floor, page_ratio <= 1.0, log_lines 1.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbb_window_bench.h"
#include "sqlite_fixture.h"
#include "sqlite_replay.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/ui/list/list_layout_geometry.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"

namespace {

constexpr int kPresses = 2000, kNotches = 2000;
DbbWindowBench::Program g_program;
double g_sweepMeanMs = 0;
std::vector<DrawList> g_frames;

constexpr char kLayout[] = R"({
  "header_band": {"height": 36, "widgets": [
    {"type": "static_text", "x": 10, "y": 8, "width": 200, "height": 20, "label_text": "Name"},
    {"type": "static_text", "x": 220, "y": 8, "width": 200, "height": 20, "label_text": "Key and amount"}]},
  "body_band": {"height": 34, "action_tree": "[]", "widgets": [
    {"id": "name", "type": "text", "column_name": "name", "x": 8, "y": 5, "width": 200, "height": 24,
     "hide_when": "id < 0", "conditional_format_rules": [{"condition": "amount > 900", "fill_color": "#402020"}]},
    {"id": "sum", "type": "text", "x": 216, "y": 5, "width": 160, "height": 24, "raw_template": "<<k>> / <<amount>>",
     "hide_when": "k < 0", "conditional_format_rules": [{"condition": "k % 2 = 0", "text_color": "#A0C0FF"}]},
    {"id": "id", "type": "static_text", "x": 384, "y": 5, "width": 90, "height": 24, "raw_template": "#<<id>>",
     "hide_when": "id < 0", "conditional_format_rules": [{"condition": "id % 3 = 0", "text_color": "#FFD080"}]},
    {"id": "k", "type": "field", "column_name": "t.k", "x": 480, "y": 5, "width": 80, "height": 24,
     "hide_when": "k < 0", "conditional_format_rules": [{"condition": "k >", "fill_color": "#FF0000"}]},
    {"id": "amount", "type": "field", "column_name": "amount", "x": 566, "y": 5, "width": 90, "height": 24,
     "hide_when": "amount < 0", "conditional_format_rules": [{"condition": "amount < 100", "fill_color": "#203040"}]},
    {"id": "flag", "type": "checkbox", "column_name": "k", "x": 662, "y": 5, "width": 60, "height": 24,
     "label_text": "k=1", "hide_when": "id < 0", "conditional_format_rules": [{"condition": "k = 1", "fill_color": 255}]},
    {"id": "pick", "type": "dropdown", "column_name": "name", "x": 728, "y": 5, "width": 120, "height": 24,
     "hide_when": "id < 0", "conditional_format_rules": [{"condition": "id % 5 = 0", "fill_color": "#304030"}]},
    {"id": "go", "type": "button", "x": 854, "y": 5, "width": 70, "height": 24, "label_text": "Open",
     "action_tree": "[]", "hide_when": "id < 0", "conditional_format_rules": [{"condition": "id = 1"}]},
    {"id": "box", "type": "static_rect", "x": 930, "y": 3, "width": 80, "height": 28,
     "hide_when": "id < 0", "conditional_format_rules": [{"condition": "id = 2"}]},
    {"id": "line", "type": "static_line", "x": 4, "y": 32, "width": 1000, "height": 1,
     "hide_when": "id < 0", "conditional_format_rules": [{"condition": "id = 3"}]}]},
  "footer_band": {"height": 36, "widgets": [
    {"type": "static_text", "x": 10, "y": 8, "width": 400, "height": 20, "raw_template": "Table <<UPPER('t')>>"}]}
})";

using DbbWindowBench::Pump;

struct Window {
  int64_t window = 0;
  Dbb::DbbSession* session = nullptr;
  Dbb::DbbListLayoutView* list() const { return session ? session->list_view : nullptr; }
  int canvas() const { return int(session->canvas); }
};

// The window on the database in the form view, which shows t's list; no session when it failed.
Window OpenWindow() {
  Window w;
  sqlite3* conn = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_program.db), false, &conn, 0, &message) != 0) {
    std::fprintf(stderr, "bench_dbb_list_layout: %s\n", Utf16ToUtf8(message).c_str());
    return w;
  }
  if (!Dbb::CreateDbbSchema(conn, u"1.0.0") || !Dbb::SaveDbbLayout(conn, u"t", u"bench list", u"list", Utf8ToUtf16(kLayout)))
    std::fprintf(stderr, "bench_dbb_list_layout: could not store the list layout\n");
  w.window = Dbb::ShowDbbWindow(u"", 1024, 768);
  if (w.window <= 0) return w;
  Dbb::SetCurrentDbbDatabase(conn);
  w.session = Dbb::DbbSessionByWindow(w.window);
  Pump();
  Dbb::SetDbbViewMode(1, w.session);
  Pump();
  if (w.list()) DbbWindowBench::PumpUntilCounted(w.list()->Source);
  return w;
}

void CloseWindow() { DbbWindowBench::CloseWindows(); }

bool ShowsList(const Window& w) {
  return w.list() && w.list()->Loaded && w.list()->Source && Dbb::DbbTableSource_RowCount(w.list()->Source) > 0;
}

int64_t LogLines() {
  std::ifstream in(Dbb::DbbLogPath(), std::ios::binary);
  int64_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// The frame as the painter draws it, with the texts it showed: background, bands, each visible
// widget's boxes, outlines and text.
DrawList LayoutFrame(Dbb::DbbListLayoutView* v) {
  DrawList list;
  const int W = Ui::GadgetWidth(int(v->Canvas)), H = Ui::GadgetHeight(int(v->Canvas));
  const Dbb::ListGeometry g = Dbb::ListGeometryOf(v, H);
  const auto& k = v->Colors;
  auto outline = [&](int x, int y, int w, int h, int c) {
    list.Line(x, y, x + w - 1, y, c);
    list.Line(x, y + h - 1, x + w - 1, y + h - 1, c);
    list.Line(x, y, x, y + h - 1, c);
    list.Line(x + w - 1, y, x + w - 1, y + h - 1, c);
  };
  Dbb::ExprContext c;
  auto widgets = [&](std::vector<Dbb::DbbListWidget>& ws, int top, int64_t row) {
    for (const Dbb::DbbListWidget& w : ws) {
      const int x = int(w.X), y = top + int(w.Y), ww = int(w.Width), h = int(w.Height);
      if (w.Type != u"static_text" && w.Type != u"static_line") list.Box(x, y, ww, h, Ui::Rgb(38, 38, 38));
      if (w.Type != u"static_text") outline(x, y, ww, h, Ui::Rgb(65, 70, 80));
      std::u16string text = w.Type == u"button" ? w.Label : Dbb::DBB_ListFieldText(v, w, row, row >= 0 ? &c : nullptr);
      list.Text(x + 6, y + 5, Dbb::DBB_ListCutText(text, ww - 12), k.TextColor);
    }
  };
  list.Box(0, 0, W, H, k.Background);
  list.Box(0, 0, W, g.hh, k.BandBack);
  widgets(v->HeaderWidgets, 0, -1);
  list.Line(0, g.hh - 1, W, g.hh - 1, k.BandLine);
  const int64_t rows = Dbb::DbbTableSource_RowCount(v->Source), vis = Dbb::DBB_ListVisibleRowCount(v);
  for (int64_t i = 0; i <= vis && v->TopRow + i < rows; ++i) {
    const int y = int(g.hh + i * g.bh);
    if (y + g.bh > H - g.fh && i > 0) break;
    list.Box(0, y, W, g.bh, (v->TopRow + i) & 1 ? k.OddRowBack : k.Background);
    Dbb::ExprContextSetRecord(&c, v->Source, v->TopRow + i);
    widgets(v->BodyWidgets, y, v->TopRow + i);
    list.Line(0, y + g.bh - 1, W, y + g.bh - 1, k.BandLine);
  }
  list.Box(0, H - g.fh, W, g.fh, k.BandBack);
  list.Line(0, H - g.fh, W, H - g.fh, k.BandLine);
  widgets(v->FooterWidgets, H - g.fh, -1);
  return list;
}

void BM_ListScroll(benchmark::State& state) {
  const int64_t before = LogLines();  // the layout is read and first painted as the window opens
  const Window w = OpenWindow();
  if (!ShowsList(w)) {
    CloseWindow();
    return state.SkipWithError("the form view did not show t's list layout");
  }
  Dbb::DbbListLayoutView* v = w.list();
  double worst = 0, total = 0;
  int64_t frames = 0, over = 0, logLines = 0;
  auto step = [&](auto&& act) {
    const double t0 = NowMs();
    act();
    Pump();
    const double ms = NowMs() - t0;
    worst = std::max(worst, ms);
    total += ms;
    over += ms > 16.0;
    ++frames;
  };
  for (auto _ : state) {
    v->SelectedRow = v->TopRow = 0;
    Dbb::DBB_DrawLayout(v);
    Pump();
    for (int i = 0; i < kPresses; ++i) {
      step([&] { Ui::SimulateKey(int(w.window), w.canvas(), Ui::VK_Next); });
      if (g_frames.size() < 300) g_frames.push_back(LayoutFrame(v));
    }
    for (int i = 0; i < kNotches; ++i) step([&] { Ui::SimulateWheel(w.canvas(), 300, 300, i % 2 ? 120 : -240); });
    logLines = LogLines() - before;
  }
  if (v->TopRow == 0) {
    CloseWindow();
    return state.SkipWithError("the list did not scroll");
  }
  state.counters["max_frame_ms"] = worst;
  state.counters["frames_over_16ms"] = double(over);
  state.counters["mean_frame_ms"] = g_sweepMeanMs = total / double(std::max<int64_t>(frames, 1));
  state.counters["log_lines"] = double(logLines);
  // One frame's page statements: ours with an empty cache, and the shell replaying them.
  const int64_t first = std::max<int64_t>(v->TopRow - 32, 0), count = Dbb::DBB_ListVisibleRowCount(v) + 64;
  const std::vector<std::string> statements = SqliteReplay::TraceStatements(Dbb::G_DbbDatabase, [&] {
    Dbb::DbbTableSource_InvalidateCache(v->Source);
    Dbb::DbbTableSource_FetchPage(v->Source, first, count);
  });
  double page = 1e300;
  for (int i = 0; i < 20; ++i) {
    Dbb::DbbTableSource_InvalidateCache(v->Source);
    const double t0 = NowMs();
    Dbb::DbbTableSource_FetchPage(v->Source, first, count);
    page = std::min(page, NowMs() - t0);
  }
  const double shell = statements.empty() ? -1 : SqliteReplay::ShellMs(g_program.db, statements, g_program.dir, 100);
  state.counters["page_ms"] = page;
  state.counters["shell_page_ms"] = shell;
  state.counters["statements"] = double(statements.size());
  if (shell > 0) state.counters["page_ratio"] = page / shell;
  CloseWindow();
}

void BM_ListFloor(benchmark::State& state) {
  if (g_frames.empty()) return state.SkipWithError("the sweep laid out no frames");
  const Window w = OpenWindow();
  if (!ShowsList(w)) {
    CloseWindow();
    return state.SkipWithError("the form view did not show t's list layout");
  }
  const int canvas = w.canvas(), font = int(w.list()->Font);
  double floor = 1e300;
  for (auto _ : state) floor = std::min(floor, DbbWindowBench::FloorMs(g_frames, canvas, font));
  state.counters["floor_mean_ms"] = floor;
  state.counters["sweep_mean_ms"] = g_sweepMeanMs;
  if (floor > 0) state.counters["ratio"] = g_sweepMeanMs / floor;
  CloseWindow();
}

}  // namespace

int main(int argc, char** argv) {
  g_program.name = "dbb_list_layout";
  g_program.rows = 1'000'000;
  return DbbWindowBench::Main(argc, argv, &g_program, MakePagingTable, [] {
    // Actions compile to a script of their own text; the runner is empty, so clicks only select.
    Dbb::G_DbbScriptSlots.compileActionTreeToJS = [](const std::u16string& json, std::u16string* js, std::u16string*,
                                                     int64_t, int64_t*) {
      *js = json;
      return int64_t(1);
    };
    benchmark::RegisterBenchmark("BM_ListScroll", BM_ListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ListFloor", BM_ListFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
  });
}
