// Split panes and pane geometry; see split_panes.h.
#include "view/rows/split_panes.h"

#include <algorithm>
#include <cmath>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/rows/display_rows.h"
#include "view/rows/session_view_layout.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "search/state/line_filter_state.h"
#include "view/state/pane_state.h"

namespace {

// 0 means the canvas size is not known; GetSplitPaneWidth and GetPaneVisibleRows test for it and
// use a fallback.
int64_t CanvasWidth() { return G_ViewWindowSlots.editorCanvasWidth ? G_ViewWindowSlots.editorCanvasWidth() : 0; }
int64_t CanvasHeight() { return G_ViewWindowSlots.editorCanvasHeight ? G_ViewWindowSlots.editorCanvasHeight() : 0; }

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int64_t RoundHalfAway(double v) { return int64_t(std::llround(v)); }

// A logical width in device pixels: by the display's scale (scale <= 0) or the given one.
int64_t Scaled(int64_t value, float scale) {
  return RoundHalfAway(double(value) * (scale > 0.0f ? double(scale) : ViewDisplayScale()));
}

struct VerticalSplit {
  int64_t w0 = 0, w1 = 0, gap = 6;
};

// Shared by the pane widths and the hit test, so both agree on the boundary. Pane 1 gets what is
// left but never less than the least width, so on a very narrow canvas the two panes and the gap
// can exceed the canvas.
VerticalSplit VerticalGeometry(EditorSession* s) {
  VerticalSplit g;
  const int64_t width = CanvasWidth();
  const int64_t least = GetSplitPaneLeastWidth(s);
  g.gap = GetSplitGapWidth(s);
  g.w0 = SplitLeftPaneWidth(width, g.gap, least, GetSplitRatio(s));
  g.w1 = std::max(least, width - g.w0 - g.gap);
  return g;
}

// Where pane 1 starts in a horizontal split.
int64_t HorizontalBoundary(EditorSession* s) {
  // Built from whole rows of pane 0, not from its share of the height, so the boundary falls on a
  // row edge: 10 rows of 20 pixels give 206, or 220 with the horizontal scroll bar.
  return GetPaneVisibleRows(0, s) * std::max<int64_t>(1, G_LineHeight) + 6 + (G_HScrollBarShown ? 14 : 0);
}

bool SideBySideDiffActive() {
  const auto& hook = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return hook && hook();
}

// An empty slot is skipped silently, and whatever a filled one returns is dropped.
template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}

}  // namespace

double ViewDisplayScale() {
  const double scale = G_ViewWindowSlots.displayScale ? G_ViewWindowSlots.displayScale() : 1.0;
  return scale > 0.0 ? scale : 1.0;
}

int64_t GetGutterWidthPx(EditorSession* s) {
  return s && ViewLayoutOf(s).gutterWidthPx > 0 ? ViewLayoutOf(s).gutterWidthPx : 60;
}

// Pane 0 takes its share first and gives some back if pane 1 would fall below `least`. For width
// 1006, gap 6, least 68 and ratio 0.95, the share is 950, pane 1 would get 50, so pane 0 is cut to
// 932. If both cannot fit, pane 0 keeps `least`.
int64_t SplitLeftPaneWidth(int64_t width, int64_t gap, int64_t least, float ratio) {
  const int64_t usable = width - gap;
  int64_t w0 = std::max(least, RoundHalfAway(double(usable) * double(ratio)));
  if (width - w0 - gap < least) w0 = std::max(least, usable - least);
  return w0;
}

int64_t GetSplitPaneLeastWidth(EditorSession* s) { return GetGutterWidthPx(s) + 8; }

// Exactly 0 means unset. Other values are limited on reading, so a stored ratio outside the range
// cannot squeeze a pane away.
float GetSplitRatio(EditorSession* s) {
  if (!s || ViewLayoutOf(s).splitRatio == 0.0f) return 0.5f;
  return std::clamp(ViewLayoutOf(s).splitRatio, 0.05f, 0.95f);
}

// The gap of a vertical split has to hold pane 0's scroll bar too, so it widens from 6 to 26 while
// that bar is shown. Widths and hit tests both read it from here.
int64_t GetSplitGapWidth(EditorSession* s) {
  return s && PaneStateOf(s).splitMode == 1 && G_VScrollBarShown[0] ? 26 : 6;
}

int64_t GetSplitPaneWidth(EditorSession* s, int64_t pane) {
  const int64_t width = CanvasWidth();
  if (width <= 0) return 1;
  if (!s || PaneStateOf(s).splitMode != 1) return width;
  const VerticalSplit g = VerticalGeometry(s);
  return pane == 1 ? g.w1 : g.w0;
}

int64_t GetEditorTextAreaWidthPx(EditorSession* s, int64_t pane, float scale) {
  const int64_t canvas = CanvasWidth();
  int64_t w = 1;
  if (canvas > 0) {
    if (SideBySideDiffActive()) {
      // Both halves of the diff share the canvas evenly after the 6 pixel gap. A given scale is
      // rounded once at the end; with the display's scale, canvas and gap are rounded separately
      // before halving.
      w = scale > 0.0f ? RoundHalfAway(double(canvas - 6) * double(scale) / 2.0) : (Scaled(canvas, 0) - Scaled(6, 0)) / 2;
    } else if (s && PaneStateOf(s).splitMode == 1) {
      w = Scaled(GetSplitPaneWidth(s, pane), scale);
    } else {
      w = Scaled(canvas, scale);
    }
  }
  // The floor keeps a pane narrower than its gutter from getting a zero or negative text width.
  return std::max<int64_t>(1, w - GetGutterWidthPx(s) - 2);
}

int64_t ComputeEditSplitPaneRows(int64_t paneHeight, int64_t lineHeight) {
  if (paneHeight < 1 || lineHeight < 1) return 1;
  // Rounds up, so a partly visible last row counts: 45 pixels at 20 per row are 3 rows.
  // ComputeVisibleRows rounds down and would give 2 at scale 1.
  return std::max<int64_t>(1, (paneHeight + lineHeight - 1) / lineHeight);
}

int64_t ComputeVisibleRows(int64_t height, int64_t lineHeight, float scale) {
  if (height < 1 || lineHeight < 1) return 1;
  // The height is scaled before the division while the line height is used as given: 400 at scale
  // 1.5 with rows of 30 makes 600 / 30 = 20 rows.
  const int64_t device = std::max<int64_t>(1, Scaled(height, scale));
  return std::max<int64_t>(1, device / lineHeight);
}

void GetMainWindowClientSize(int64_t* width, int64_t* height) {
  int64_t w = 0, h = 0;
  if (G_ViewWindowSlots.mainWindowClientSize) G_ViewWindowSlots.mainWindowClientSize(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

// Only a horizontal split divides the height; in the other modes each pane has the full row count.
// A height of 606 with ratio 0.5 leaves 300 for each pane after the 6 pixel gap, which is 15 rows
// of 20 at scale 1.
int64_t GetPaneVisibleRows(int64_t pane, EditorSession* s) {
  const int64_t single = std::max<int64_t>(1, G_VisibleRows);
  if (!s || PaneStateOf(s).splitMode != 2) return single;
  const int64_t lh = std::max<int64_t>(1, G_LineHeight);
  int64_t height = CanvasHeight();
  if (height <= 0) height = std::max(lh, single * lh);
  // The lower limit still leaves one row for each pane and the gap between them.
  if (G_HScrollBarShown) height = std::max(height - 28, 2 * lh + 6);
  int64_t upper = std::max(lh, RoundHalfAway(double(height - 6) * double(GetSplitRatio(s))));
  int64_t lower = height - upper - 6;
  // Pane 1 is kept at one row at least, and pane 0 gives up the height for it.
  if (lower < lh) {
    lower = lh;
    upper = std::max(lh, height - lh - 6);
  }
  return ComputeVisibleRows(pane == 1 ? lower : upper, G_LineHeight, 0.0f);
}

int64_t GetActivePaneVisibleRows(EditorSession* s) {
  if (s && PaneStateOf(s).splitMode != 0) return GetPaneVisibleRows(PaneStateOf(s).activePane == 1 ? 1 : 0, s);
  return std::max<int64_t>(1, G_VisibleRows);
}

// Limits the stored row on reading without writing it back, so the result stays in range even if
// the document shrank since the last clamp. Without a split it is the single pane's top row.
int64_t GetSecondaryPaneTopLine(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  if (PaneStateOf(s).splitMode == 0) return PaneStateOf(s).TopLineValue;
  const int64_t highest =
      std::max<int64_t>(0, std::max<int64_t>(1, GetDisplayLineCount(s, 0)) - GetPaneVisibleRows(1, s));
  return std::clamp<int64_t>(PaneStateOf(s).topLinePane1, 0, highest);
}

// Each pane is limited by its own row count and height, as panes of different widths can wrap into
// different numbers of rows. With 100 rows and 30 visible, the highest top row is 70.
void ClampSplitPaneTopLines(EditorSession* s) {
  if (!s || PaneStateOf(s).splitMode == 0) return;
  for (int64_t pane : {0, 1}) {
    const int64_t highest =
        std::max<int64_t>(0, std::max<int64_t>(1, GetDisplayLineCount(s, pane)) - GetPaneVisibleRows(pane, s));
    int64_t& top = pane == 1 ? PaneStateOf(s).topLinePane1 : PaneStateOf(s).TopLineValue;
    top = std::clamp<int64_t>(top, 0, highest);
  }
}

int64_t SetPaneTopLine(int64_t pane, int64_t row, EditorSession* s) {
  if (!s) return 0;
  if (PaneStateOf(s).splitMode == 0) {
    // Without a split only negative rows are corrected here; no upper limit is applied.
    PaneStateOf(s).TopLineValue = std::max<int64_t>(0, row);
    return row;
  }
  if (pane != 1) pane = 0;
  const int64_t highest =
      std::max<int64_t>(0, std::max<int64_t>(1, GetDisplayLineCount(s, 0)) - GetPaneVisibleRows(pane, s));
  (pane == 1 ? PaneStateOf(s).topLinePane1 : PaneStateOf(s).TopLineValue) = std::clamp<int64_t>(row, 0, highest);
  // Brings the other pane's top row back into range as well.
  ClampSplitPaneTopLines(s);
  return 0;
}

// Translates a point into pane coordinates. The gap counts as pane 0: with a width of 500 and a
// gap of 6, x = 503 stays in pane 0, while x = 510 is x = 4 in pane 1. `hit` may be null, and only
// a null session gives 0.
int HitTestSplitPane(EditorSession* s, int64_t x, int64_t y, SplitPaneHit* hit) {
  if (!s) return 0;
  SplitPaneHit h;
  h.x = x;
  h.y = y;
  if (PaneStateOf(s).splitMode == 1) {
    const VerticalSplit g = VerticalGeometry(s);
    const int64_t boundary = g.w0 + g.gap;
    if (x >= boundary) {
      h.pane = 1;
      h.x = x - boundary;
    }
  } else if (PaneStateOf(s).splitMode == 2) {
    const int64_t boundary = HorizontalBoundary(s);
    if (y >= boundary) {
      h.pane = 1;
      h.y = y - boundary;
    }
  }
  h.x = std::max<int64_t>(0, h.x);
  h.y = std::max<int64_t>(0, h.y);
  if (PaneStateOf(s).splitMode == 0) {
    h.topRow = PaneStateOf(s).TopLineValue;
    h.visibleRows = std::max<int64_t>(1, G_VisibleRows);
  } else {
    h.visibleRows = std::max<int64_t>(1, GetPaneVisibleRows(h.pane, s));
    h.topRow = h.pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue;
  }
  if (hit) *hit = h;
  return 1;
}

int ToggleSplitView(EditorSession* s, int64_t mode, int showStatus) {
  if (mode < 0 || mode > 2) mode = 0;
  if (!s) {
    if (showStatus && mode != 0) Document_Core::ShowStatusText(u"No document to split.");
    return 0;
  }
  SessionPaneState& panes = PaneStateOf(s);
  const int64_t oldMode = panes.splitMode;
  // Choosing the mode that is already on switches the split off.
  if (mode == oldMode) mode = 0;
  if (mode == 0) {
    int64_t top = panes.TopLineValue, column = panes.firstColumnPane0;
    if (oldMode != 0 && panes.activePane == 1) {
      // Closing a split keeps what the active pane was showing. This must be read before splitMode
      // is cleared, because afterwards GetSecondaryPaneTopLine answers with pane 0's top row.
      top = GetSecondaryPaneTopLine(s);
      if (oldMode == 2) column = panes.firstColumnPane1;
    }
    panes.splitMode = 0;
    panes.activePane = 0;
    panes.topLinePane1 = 0;
    panes.TopLineValue = top;
    panes.firstColumnPane0 = column;
    panes.firstColumnPane1 = 0;
  } else {
    // Refused before anything changes, so the filter, the table mode and the panes stay as they
    // were.
    if (SideBySideDiffActive()) {
      if (showStatus) Document_Core::ShowStatusText(u"Split view is unavailable while side-by-side diff is active.");
      return 0;
    }
    // The line filter and the CSV table mode are switched off before the split mode is stored, so
    // those slots still run with the old pane layout.
    if (LineFilterOf(s).filterAsYouType) Call(G_ViewSearchSlots.setFilterAsYouType, s, 0);
    if (TableModeOf(s).CsvTableMode) Call(G_ViewTabularSlots.leaveCsvTableMode, s);
    panes.splitMode = mode;
    // Only a split made from a single pane starts afresh. Going from vertical to horizontal or
    // back keeps the ratio, the active pane and both top rows.
    if (oldMode == 0) {
      panes.activePane = 0;
      panes.topLinePane1 = panes.TopLineValue;
      ViewLayoutOf(s).splitRatio = 0.5f;
      ViewLayoutOf(s).splitterDragActive = 0;
    }
    if (mode == 2 && oldMode != 2) panes.firstColumnPane1 = panes.firstColumnPane0;
    // Has to follow the mode change, since the clamp does nothing while splitMode is 0 and takes
    // the pane heights from the new mode.
    ClampSplitPaneTopLines(s);
  }
  // From here on both paths share the same steps: the cached rows are dropped first, then the
  // caret is brought into view, and the window is laid out last, once the panes' state is final.
  InvalidateViewportCache(s);
  Call(G_SessionHooks.ensureCaretVisible, s);
  if (showStatus) {
    const char16_t* said = panes.splitMode == 1   ? u"Split view: vertical."
                           : panes.splitMode == 2 ? u"Split view: horizontal."
                                                  : u"Split view: off.";
    Document_Core::ShowStatusText(said);
  }
  Call(G_ViewShellSlots.updateModeMenuChecks);
  Call(G_ViewShellSlots.updateMainWindowTitle, s);
  Call(G_ViewShellSlots.updateCommandStates);
  G_SplitterHover = 0;
  Call(G_ViewShellSlots.layoutMainWindow, s);
  return 1;
}
