// The split painter's layout; see split_paint_layout.h.
#include "view/paint/split_paint_layout.h"

#include <algorithm>
#include <cmath>

#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

// Turns the split geometry and the canvas size into a pixel rectangle for each pane plus three
// draw lists. PlanSplitPaint checks its input, resets the plan and hands it to SideBySide for
// split mode 1 or to Stacked for any other nonzero mode. Both take the gap colours from Colors and
// end by framing the active pane.
int64_t Px(int64_t units) { return int64_t(std::llround(double(units) * ViewDisplayScale())); }

void Frame(DrawList& list, int64_t x, int64_t y, int64_t w, int64_t h, int64_t color) {
  list.Box(x, y, w, 1, color);
  list.Box(x, y + h - 1, w, 1, color);
  list.Box(x, y, 1, h, color);
  list.Box(x + w - 1, y, 1, h, color);
}

struct GapColors {
  int64_t gap = 0, grip = 0;
};
GapColors Colors() {
  const ThemeConfig& t = AppConfig.Theme;
  GapColors c;
  const int64_t grip = MixColors(t.LineNumberColor, 3, t.TextColor, 1);
  c.gap = G_SplitterHover ? MixColors(t.DiffPaneGapColor, 3, t.LineNumberColor, 2) : t.DiffPaneGapColor;
  c.grip = G_SplitterHover ? MixColors(grip, 1, t.CaretColor, 1) : grip;
  return c;
}

void SideBySide(EditorSession* s, int64_t W, int64_t H, SplitPaintPlan& p) {
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t w0 = Px(GetSplitPaneWidth(s, 0)), g = Px(GetSplitGapWidth(s));
  int64_t w1 = std::max<int64_t>(1, Px(GetSplitPaneWidth(s, 1)));
  // The gap strip starts right of pane 0's vertical scroll bar: at scale 1.5 the inset is 30
  // pixels, and a gap no wider than that gets no strip.
  const int64_t inset = G_VScrollBarShown[0] ? Px(20) : 0;
  const int64_t stripX = w0 + inset, stripW = std::max<int64_t>(0, g - inset);
  const int64_t x1 = w0 + g;
  // Pane 1 is cut at the canvas edge but keeps a width of 1 even when x1 already lies beyond it.
  if (x1 + w1 > W) w1 = std::max<int64_t>(1, W - x1);
  p.x[0] = 0;
  p.width[0] = std::max<int64_t>(1, w0);
  p.x[1] = x1;
  p.width[1] = w1;
  p.height[0] = p.height[1] = H;
  p.background.Box(0, 0, p.width[0], H, t.BgColor);
  p.background.Box(x1, 0, w1, H, t.BgColor);
  if (stripW > 0) {
    const GapColors c = Colors();
    p.gap.Box(stripX, 0, stripW, H, c.gap);
    const int64_t cx = stripX + stripW / 2, cy = H / 2;
    for (const int64_t dy : {cy - 6, cy, cy + 6})
      if (dy >= 0 && dy < H) p.gap.Box(cx - 1, dy - 1, 2, 2, c.grip);
  }
  const int pane = PaneStateOf(s).activePane == 1 ? 1 : 0;
  Frame(p.frame, p.x[pane], 0, p.width[pane], H, t.DiffPaneBorderColor);
}

void Stacked(EditorSession* s, int64_t W, int64_t H, SplitPaintPlan& p) {
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t lh = std::max<int64_t>(1, G_LineHeight);
  const int64_t bar = G_HScrollBarShown ? Px(14) : 0, splitter = Px(6);
  int64_t h0 = std::max(lh, GetPaneVisibleRows(0, s) * lh);
  int64_t topBlock = h0 + bar, y1 = topBlock + splitter, h1 = H - y1 - bar;
  // With less than one row left below, the bottom pane gets one row and the top pane gives up
  // height. For H 100, rows of 20, bar 14, splitter 6 and three top rows, h1 is 6, so h0 becomes
  // 46 and y1 66; 66 + 20 + 14 fills the canvas.
  if (h1 < lh) {
    h1 = lh;
    h0 = std::max(lh, H - splitter - h1 - 2 * bar);
    topBlock = h0 + bar;
    y1 = topBlock + splitter;
  }
  // On a canvas too short even for that, pane 1 is left with the last pixel row.
  if (y1 >= H) {
    y1 = H - 1;
    h1 = 1;
  }
  const int64_t gapHeight = std::max<int64_t>(1, splitter);
  p.width[0] = p.width[1] = W;
  p.height[0] = h0;
  p.y[1] = y1;
  p.height[1] = h1;
  p.background.Box(0, 0, W, H, t.BgColor);
  const GapColors c = Colors();
  p.gap.Box(0, topBlock, W, gapHeight, c.gap);
  const int64_t cx = W / 2, cy = topBlock + gapHeight / 2;
  for (const int64_t dx : {cx - 6, cx, cx + 6})
    if (dx >= 0 && dx < W) p.gap.Box(dx - 1, cy - 1, 2, 2, c.grip);
  const int pane = PaneStateOf(s).activePane == 1 ? 1 : 0;
  Frame(p.frame, 0, p.y[pane], W, p.height[pane], t.DiffPaneBorderColor);
}

}  // namespace

int PlanSplitPaint(EditorSession* s, int64_t W, int64_t H, SplitPaintPlan* plan) {
  if (!s || !plan || PaneStateOf(s).splitMode == 0 || W < 1 || H < 1) return 0;
  *plan = SplitPaintPlan{};
  // SideBySide leaves y unset and Stacked leaves x unset, so both rely on the zeros of the fresh
  // plan.
  plan->top[0] = PaneStateOf(s).TopLineValue;
  plan->top[1] = GetSecondaryPaneTopLine(s);
  if (PaneStateOf(s).splitMode == 1) SideBySide(s, W, H, *plan);
  else Stacked(s, W, H, *plan);
  return 1;
}
