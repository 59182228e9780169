// The CSV grid benchmarks' window: a 1000 x 700 offscreen canvas over one tab with the
// program's slots filled, and one tick of the 16 ms timer. Header-only: each benchmark is one
// program.
#pragma once

#include <algorithm>

#include "app/program_slots.h"
#include "canvas_session.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/open/time_sliced_open.h"
#include "view/paint/row_renderer.h"
#include "view/state/view_metrics.h"
#include "view/ui/editor_canvas.h"
#include "view/wiring/view_settings.h"

struct Harness : CanvasSession {
  Harness() {
    FillProgramSlots();
    if (!Ui::EnsureGuiContext()) return;
    if (Ui::OpenWindow(1, 0, 0, 1000, 700, u"Grid", Ui::Window_Invisible) != 1) return;
    if (Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 1000, 700}) != 17) return;
    ConfigSetDefaults();
    G_ActiveTab = &tab;
    MeasureEditorFontMetrics();
    G_VisibleRows = 700 / std::max<int64_t>(1, G_LineHeight);
    ready = true;
  }
};

inline Harness& H() {
  static Harness harness;
  return harness;
}

// The open is done and, for the mapped view, its index thread has reported the whole index and
// the window has taken that report.
inline bool IndexComplete(EditorSession* s) {
  if (IsBackgroundOpRunning()) return false;
  return !IsMappedLargeFile(s) || (LargeFile_Buffer::IsIndexComplete(s->largeIndex) && !s->largeIndex.indexingThread);
}

// One pass of the window's loop: the open's step when it runs (the 16 ms timer's), the workers'
// reports (the mapped view's index thread posts its progress and its end), then the paint of what
// changed (as the timer does: a pass that changed nothing on screen paints nothing).
inline void Tick(EditorSession* s) {
  if (G_AsyncOpen.session == s && IsBackgroundOpRunning()) RunAsyncOpenStep(s);
  DispatchPendingEvents();
  PaintEditorCanvas();
}

// Ticks until the open and the line index are done. Bounded by time, not by a tick count: on a
// busy machine a tick can return before the scanning threads moved, and a sort or a filter
// started while the open still runs is refused.
inline bool TickUntilIndexed(EditorSession* s, double limitMs = 600000) {
  const double t0 = NowMs();
  while (!IndexComplete(s)) {
    if (NowMs() - t0 > limitMs) return false;
    Tick(s);
  }
  return true;
}

