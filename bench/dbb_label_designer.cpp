// The Label Designer canvas during a drag: 50 widgets in an avery_5160 cell at zoom 5.0 and a
// 2x display scale, the selected widget dragged over 500 pointer moves, every move redrawing
// the whole canvas offscreen, beside the same frames drawn by the drawing calls alone (no sheet
// state, no hit tests, no clamping: boxes and texts at fixed places).
//
//   bench_dbb_label_designer [benchmark flags]
//
// BM_LabelDrag: wall-clock counters mean_frame_ms and max_frame_ms per pointer move (the target
// is at most 16 ms a frame), best of 3. BM_LabelFloor: mean_frame_ms of the bare frames;
// BM_LabelDrag's ratio_to_floor is its mean over the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_main.h"
#include "bench_timing.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/reports/ui/labels/label_designer_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kWidgets = 50;
constexpr int kMoves = 500;
double g_floorMeanMs = 0;

// A designer's canvas and sheet without its loop: 50 widgets, the last one selected.
struct CanvasDesigner {
  Dbb::LabelDesignerWindow d;
  CanvasDesigner() {
    Ui::SetDisplayScaleForTests(2.0);
    d.window = Ui::OpenWindow(Ui::Any, 0, 0, 1000, 700, u"Label Designer", 0);
    d.c = Dbb::DBB_LabelDesigner_New(-1, d.window, nullptr, u"orders", u"");
    d.c->scale = 2.0;
    d.c->fit_to_window = 0;
    d.c->canvas = Ui::CanvasGadget(Ui::Any, Ui::Place{d.window, -1, 0, 0, 980, 600});
    d.c->canvas_width = 980;
    d.c->canvas_height = 600;
    const char16_t* kinds[] = {u"static_text", u"field", u"rect", u"line", u"image"};
    for (int i = 0; i < kWidgets; ++i)
      Dbb::DBB_LabelDesigner_AddWidget(d.c, kinds[i % 5], (i % 10) * 17.0, (i / 10) * 13.0, 30, 12, u"Column1");
    d.c->redraw = [this] { Dbb::DBB_LabelDesigner_Draw(&d); };
    Dbb::DBB_LabelDesigner_SetZoom(d.c, 5.0);
  }
  ~CanvasDesigner() {
    Dbb::DBB_LabelDesigner_Free(d.c);
    Ui::CloseWindow(d.window);
    Ui::SetDisplayScaleForTests(0);
  }
};

void BM_LabelFloor(benchmark::State& state) {
  CanvasDesigner f;
  double best = 1e300;
  for (auto _ : state) {
    const double start = NowMs();
    for (int m = 0; m < kMoves; ++m) {
      Ui::StartDrawingCanvas(f.d.c->canvas);
      Ui::Box(0, 0, 980, 600, Ui::Rgb(43, 48, 59));
      Ui::Box(24, 24, 945, 360, Ui::Rgb(255, 255, 255));
      for (int i = 0; i < kWidgets; ++i) {
        const int x = 24 + (i % 10) * 85 + (m % 7), y = 24 + (i / 10) * 65;
        Ui::Box(x, y, 150, 60, Ui::Rgb(248, 249, 250));
        Ui::DrawText(x + 4, y + 2, u"[Column1]", Ui::Rgb(40, 40, 40));
      }
      Ui::StopDrawing();
    }
    best = std::min(best, (NowMs() - start) / kMoves);
  }
  g_floorMeanMs = best;
  state.counters["mean_frame_ms"] = best;
}
BENCHMARK(BM_LabelFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LabelDrag(benchmark::State& state) {
  CanvasDesigner f;
  Dbb::LabelDesignerContext* c = f.d.c;
  double bestMean = 1e300, maxFrame = 0;
  for (auto _ : state) {
    const Dbb::ReportWidget& w = c->definition.detail_band.widgets.back();
    Dbb::DBB_LabelDesigner_Select(c, w.id);
    int x, y, width, height;
    Dbb::DBB_LabelDesigner_PixelBox(c, w, &x, &y, &width, &height);
    const int px = x + width / 2, py = y + height / 2;
    Dbb::DBB_LabelDesigner_PointerPressed(c, px, py);
    double total = 0;
    for (int m = 0; m < kMoves; ++m) {
      const double start = NowMs();
      Dbb::DBB_LabelDesigner_PointerMoved(c, px - 300 + m, py - 100 + (m % 200));
      const double frame = NowMs() - start;
      total += frame;
      maxFrame = std::max(maxFrame, frame);
    }
    Dbb::DBB_LabelDesigner_PointerReleased(c);
    bestMean = std::min(bestMean, total / kMoves);
  }
  state.counters["mean_frame_ms"] = bestMean;
  state.counters["max_frame_ms"] = maxFrame;
  if (g_floorMeanMs > 0) state.counters["ratio_to_floor"] = bestMean / g_floorMeanMs;
  std::printf("BM_LabelDrag: mean frame %.3f ms, max %.3f ms (target 16 ms); floor %.3f ms, ratio %.2f\n", bestMean,
              maxFrame, g_floorMeanMs, g_floorMeanMs > 0 ? bestMean / g_floorMeanMs : 0.0);
}
BENCHMARK(BM_LabelDrag)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Dbb::RegisterPaperSizes();
  Dbb::RegisterLabelTemplates();
  return BenchMain::RunBenchmarks(argc, argv);
}
