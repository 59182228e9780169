// The drawing floor of the canvas benchmarks: frames laid out beforehand, replayed on a canvas
// (the editor's, canvas 17, unless told otherwise) with Box, DrawText and LineXY alone (no row
// lookup, no text read, no highlighting). Header-only: each benchmark is one program.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "bench_timing.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "view/paint/draw_list.h"
#include "view/wiring/view_settings.h"
#include "view/ui/editor_canvas.h"

// The best of `passes` replays of every frame: milliseconds per frame. Another canvas than the
// editor's names its font (the editor's is font -1) and is shown by `show` after each frame.
inline double ReplayDrawListsMs(const std::vector<DrawList>& frames, int passes, int canvas = 17, int font = -1,
                                const std::function<void()>& show = {}) {
  double best = 1e300;
  for (int pass = 0; pass < passes; ++pass) {
    const double t0 = NowMs();
    for (const DrawList& frame : frames) {
      Ui::StartDrawingCanvas(canvas);
      Ui::DrawingFont(font < 0 ? G_EditorFont : font);
      for (const DrawItem& item : frame.items) {
        if (item.kind == DrawItem::kBox) Ui::Box(item.x, item.y, item.width, item.height, item.color);
        else if (item.kind == DrawItem::kText) Ui::DrawText(item.x, item.y, item.text, item.color);
        else Ui::LineXY(item.x, item.y, item.width, item.height, item.color);
      }
      Ui::StopDrawing();
      if (font < 0) FlushEditorCanvas();
      else if (show) show();
    }
    best = std::min(best, (NowMs() - t0) / double(std::max<size_t>(1, frames.size())));
  }
  return best;
}
