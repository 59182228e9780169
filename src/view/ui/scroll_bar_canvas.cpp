// The custom scroll bars; see scroll_bar_canvas.h.
#include "view/ui/scroll_bar_canvas.h"

#include <algorithm>
#include <cmath>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/paint/draw_list.h"
#include "view/grid/grid_columns.h"
#include "view/chrome/scroll_bar_geometry.h"
#include "view/chrome/scroll_overview.h"
#include "view/rows/split_panes.h"
#include "view/carets/live_tail_follow.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/ui/editor_canvas.h"
#include "logs/state/live_tail_state.h"
#include "view/state/pane_state.h"

namespace {

// Turns the panes' scroll state into thumb geometry, and presses and drags back into scroll state.
// A refresh compares which bars are needed with the shown flags: a difference is stored and handed
// to the main window's layout, while an unchanged state goes on to clamp, show and paint. A press
// on a thumb opens a drag record, later events move it on with newly computed geometry, and the
// end functions clear it. Vertical moves go through ScrollSessionFromBar, horizontal ones through
// SetHorizontalPosition.
int64_t g_barValue[2] = {0, 0};  // the stored positions of bars 20 and 21

bool Exists(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }
// Any number but 1 means pane 0, so the result can index the two-element arrays.
int Pane(int64_t pane) { return pane == 1 ? 1 : 0; }

int64_t VisibleRowsFor(EditorSession* s) {
  return std::max<int64_t>(1, IsSplitViewActive(s) ? GetActivePaneVisibleRows(s) : G_VisibleRows);
}

int64_t TopOf(EditorSession* s, int pane) { return pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue; }

ScrollThumb VerticalThumb(EditorSession* s, int pane) {
  const int gadget = kVScrollGadget[pane];
  // The last field, the largest position, is 0 here, and the press handlers return on that before
  // they change anything.
  if (!s || !Exists(gadget)) return ScrollThumb{0, 1, 0, 1, 0};
  return ComputeScrollThumb(Ui::GadgetHeight(gadget), GetDisplayLineCount(s, 0), VisibleRowsFor(s), TopOf(s, pane));
}

// A split view takes the character path even while the grid is active, so each pane then scrolls
// by its own first column.
bool GridView(EditorSession* s) { return IsCsvGridActive(s) && !IsSplitViewActive(s); }

ScrollThumb HorizontalThumb(EditorSession* s, int pane) {
  const int gadget = kHScrollGadget[pane];
  if (!s || !Exists(gadget)) return ScrollThumb{0, 1, 0, 1, 0};
  int64_t perPage = 0, total = 0, position = 0;
  if (GridView(s)) {
    perPage = GetCsvColumnsPerPage(s);
    total = GetVisibleCsvColumnCount(s);
    position = TableModeOf(s).CsvScrollColumn;
  } else {
    const int64_t cw = std::max<int64_t>(1, G_CharWidth);
    // A text area of 805 pixels with characters 8 wide holds 100 whole columns. Raising the width
    // to at least one character keeps the page from becoming 0 in a very narrow pane.
    perPage = std::max<int64_t>(1, std::max(GetEditorTextAreaWidthPx(s, pane, 0.0f), cw) / cw);
    total = GetLongestLineLength(s);
    position = GetPaneScrollColumn(s, pane);
  }
  return ComputeScrollThumb(Ui::GadgetWidth(gadget), total, perPage, position, 1);
}

void Out(int64_t* p, int64_t v) {
  if (p) *p = v;
}

void ShowBar(int gadget, bool show) {
  if (Exists(gadget)) Ui::HideGadget(gadget, !show);
}

// The slot may be empty, and the request is then dropped. Callers return right after it, so
// painting is left to the layout.
void RelayOut(EditorSession* s) {
  if (G_ViewShellSlots.layoutMainWindow) G_ViewShellSlots.layoutMainWindow(s);
}

// The main window paints the horizontal bars from the geometry here.
void PaintHorizontalBar(EditorSession* s, int pane) {
  if (G_ViewShellSlots.drawPaneScrollBar) G_ViewShellSlots.drawPaneScrollBar(s, pane);
}

// The marker colour of an overview bucket (search first), -1 for none.
int64_t MarkerColor(size_t bucket) {
  const ThemeConfig& t = AppConfig.Theme;
  const ScrollOverview& o = G_ScrollOverview;
  // Each list is checked against its own size, so an empty or shorter one simply gives no mark for
  // the bucket.
  if (bucket < o.search.size() && o.search[bucket]) return t.ScrollOverviewSearchMarkerColor;
  if (bucket < o.diff.size() && o.diff[bucket]) return t.ScrollOverviewDiffMarkerColor;
  if (bucket < o.activeDiff.size() && o.activeDiff[bucket]) return t.ScrollOverviewActiveDiffMarkerColor;
  return -1;
}

// The pane's first column (the grid's first visible column in the grid view) becomes `value`;
// the bar and the editor are painted when it changed.
void SetHorizontalPosition(EditorSession* s, int pane, int64_t value) {
  if (GridView(s)) {
    // A drag step that lands on the same column ends here, so a pointer held still causes no
    // repaint.
    if (value == TableModeOf(s).CsvScrollColumn) return;
    TableModeOf(s).CsvScrollColumn = value;
  } else {
    if (value == GetPaneScrollColumn(s, pane)) return;
    SetPaneScrollColumn(s, pane, value);
  }
  PaintHorizontalBar(s, pane);
  PaintActiveEditor();
}

}  // namespace

int64_t GetPaneScrollGadget(EditorSession*, int64_t pane) { return kVScrollGadget[Pane(pane)]; }

int GetScrollBarThumbGeometry(EditorSession* s, int64_t* trackTop, int64_t* trackHeight, int64_t* thumbTop,
                              int64_t* thumbHeight, int64_t* largestTop, int64_t pane) {
  const ScrollThumb t = VerticalThumb(s, Pane(pane));
  Out(trackTop, t.trackStart);
  Out(trackHeight, t.trackLength);
  Out(thumbTop, t.thumbStart);
  Out(thumbHeight, t.thumbLength);
  Out(largestTop, t.largest);
  return 0;
}

int GetHScrollBarThumbGeometry(EditorSession* s, int64_t* trackLeft, int64_t* trackWidth, int64_t* thumbLeft,
                               int64_t* thumbWidth, int64_t* largestFirst, int64_t pane) {
  const ScrollThumb t = HorizontalThumb(s, Pane(pane));
  Out(trackLeft, t.trackStart);
  Out(trackWidth, t.trackLength);
  Out(thumbLeft, t.thumbStart);
  Out(thumbWidth, t.thumbLength);
  Out(largestFirst, t.largest);
  return 0;
}

void RefreshVerticalScrollBarCanvases() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || !Exists(kVScrollGadget[0])) return;
  const bool split = IsSplitViewActive(s) != 0;
  const int64_t total = std::max<int64_t>(1, GetDisplayLineCount(s, 0));
  const int64_t rows0 = std::max<int64_t>(1, split ? GetPaneVisibleRows(0, s) : G_VisibleRows);
  const int64_t rows1 = std::max<int64_t>(1, split ? GetPaneVisibleRows(1, s) : G_VisibleRows);
  // Each pane is judged by its own rows: with 30 lines, 40 rows in pane 0 and 20 in pane 1, only
  // pane 1 needs a bar. Pane 1 can need one only while the view is split.
  const int need0 = total > rows0 ? 1 : 0, need1 = split && total > rows1 ? 1 : 0;
  if (need0 != G_VScrollBarShown[0] || need1 != G_VScrollBarShown[1]) {
    // The flags are stored before the layout is asked for. A refresh reached from that layout
    // would otherwise find the same difference and ask for it again.
    G_VScrollBarShown[0] = need0;
    G_VScrollBarShown[1] = need1;
    RelayOut(s);
    return;
  }
  if (!need0 && !need1) {
    // Everything fits, so a top row left from a longer document or a smaller window goes back to
    // 0.
    PaneStateOf(s).TopLineValue = 0;
    if (split) PaneStateOf(s).topLinePane1 = 0;
    ShowBar(kVScrollGadget[0], false);
    ShowBar(kVScrollGadget[1], false);
    UpdatePaneHScrollBars(s);
    RefreshScrollBarCanvases(s, 1);
    return;
  }
  if (need0) {
    // With 100 lines and 40 rows the last possible top row is 60; in an unsplit view a stored top
    // of 75 is pulled back to 60.
    const int64_t largest = std::max<int64_t>(0, total - rows0);
    if (split) SetPaneTopLine(0, PaneStateOf(s).TopLineValue, s);
    else PaneStateOf(s).TopLineValue = std::clamp<int64_t>(PaneStateOf(s).TopLineValue, 0, largest);
    ShowBar(kVScrollGadget[0], true);
    DrawScrollBarCanvas(s, 0);
  } else {
    PaneStateOf(s).TopLineValue = 0;
    ShowBar(kVScrollGadget[0], false);
  }
  if (need1 && Exists(kVScrollGadget[1])) {
    const int64_t largest = std::max<int64_t>(0, total - rows1);
    SetPaneTopLine(1, std::clamp<int64_t>(GetSecondaryPaneTopLine(s), 0, largest), s);
    ShowBar(kVScrollGadget[1], true);
    DrawScrollBarCanvas(s, 1);
  } else if (Exists(kVScrollGadget[1])) {
    // The top row of pane 1 is reset only while split; an unsplit view keeps the stored one.
    if (split) PaneStateOf(s).topLinePane1 = 0;
    ShowBar(kVScrollGadget[1], false);
  }
  UpdatePaneHScrollBars(s);
  RefreshScrollBarCanvases(s, 0);
}

void DrawScrollBarCanvas(EditorSession* s, int64_t pane) {
  const int p = Pane(pane), gadget = kVScrollGadget[p];
  if (!s || !Exists(gadget)) return;
  const int64_t w = Ui::GadgetWidth(gadget), h = Ui::GadgetHeight(gadget);
  if (w < 1 || h < 1) return;
  const ScrollThumb t = VerticalThumb(s, p);
  // The strip is 10 pixels wide and centred: a bar of 16 gives x = 3. At a width of 11 the result
  // is first raised from 0 to 1, and the next line takes it back to 0, which leaves the last pixel
  // free.
  int64_t x = std::max<int64_t>(1, (w - 10) / 2);
  if (x + 10 > w - 1) x = w - 11;
  const ThemeConfig& theme = AppConfig.Theme;
  // The boxes are collected first and painted in list order at the end, so later ones cover
  // earlier ones: background, track, marks, thumb. The canvas is open only while the finished list
  // is copied to it.
  DrawList list;
  list.Box(0, 0, w, h, theme.BgColor != 0 ? theme.BgColor : theme.HScrollFaceColor);
  list.Box(x, t.trackStart, 10, t.trackLength, theme.HScrollTrackColor);
  const ScrollOverview& o = G_ScrollOverview;
  const int64_t buckets = int64_t(o.search.size());
  const int64_t thumbEnd = t.thumbStart + t.thumbLength;
  if (buckets > 0 && t.trackLength > 0) {
    for (int64_t i = 0; i < buckets; ++i) {
      const int64_t color = MarkerColor(size_t(i));
      // Maps a bucket to a row of the track: with 400 buckets on 200 rows, bucket 101 lands on row
      // 50. Buckets that share a row paint over each other, the last one winning.
      const int64_t y = t.trackStart + int64_t(double(i) * double(t.trackLength) / double(buckets));
      // Marks under a movable thumb are left out here because the thumb's own loop blends them in.
      if (color < 0 || (t.largest > 0 && y >= t.thumbStart && y < thumbEnd)) continue;
      list.Box(x, y, 10, 1, color);
    }
  }
  if (t.largest > 0) {
    const bool dragged = G_ScrollBarDrag.active && G_ScrollBarDrag.pane == p;
    const int64_t thumb = dragged ? theme.HScrollThumbActiveColor : theme.HScrollThumbColor;
    // The thumb is drawn row by row, since each row may carry a different mark.
    for (int64_t y = t.thumbStart; y < thumbEnd; ++y) {
      int64_t color = thumb;
      if (buckets > 0) {
        // This is the mapping above turned round: with 400 buckets on 200 rows, row 50 of the
        // track reads bucket 100. The range check on the next line covers rows that fall outside
        // the buckets.
        const int64_t bucket = int64_t(double(y - t.trackStart) * double(buckets) / double(t.trackLength));
        const int64_t marker = bucket >= 0 && bucket < buckets ? MarkerColor(size_t(bucket)) : -1;
        if (marker >= 0) color = MixColors(thumb, 1, marker, 1);
      }
      list.Box(x, y, 10, 1, color);
    }
  } else {
    list.Box(x, t.thumbStart, 10, t.thumbLength, theme.HScrollTrackColor);
  }
  // When the canvas cannot be opened nothing is painted, and StopDrawing is not called, as it
  // belongs to a successful start.
  if (!Ui::StartDrawingCanvas(gadget)) return;
  for (const DrawItem& item : list.items) Ui::Box(item.x, item.y, item.width, item.height, item.color);
  Ui::StopDrawing();
}

void UpdatePaneHScrollBars(EditorSession* s) {
  if (!Exists(kHScrollGadget[0]) && !Exists(kHScrollGadget[1])) return;
  const auto hideBoth = [] {
    ShowBar(kHScrollGadget[0], false);
    ShowBar(kHScrollGadget[1], false);
  };
  if (!s) {
    hideBoth();
    return;
  }
  // The drag is dropped together with the position, because its grab offset belongs to a thumb
  // that is going away. In the grid view only the grid's column is reset; the panes' character
  // columns stay.
  const auto reset = [&] {
    G_HScrollBarDrag = ScrollBarDrag{};
    if (GridView(s)) TableModeOf(s).CsvScrollColumn = 0;
    else PaneStateOf(s).firstColumnPane0 = PaneStateOf(s).firstColumnPane1 = 0;
  };
  // Wrapped text has no horizontal range, so this case is settled before any thumb is computed:
  // drag, flag and both first columns are cleared.
  if (IsWordWrapActive(s)) {
    G_HScrollBarDrag = ScrollBarDrag{};
    G_HScrollBarShown = 0;
    PaneStateOf(s).firstColumnPane0 = PaneStateOf(s).firstColumnPane1 = 0;
    hideBoth();
    return;
  }
  // The thumb of pane 0 decides for both bars, as G_HScrollBarShown is a single flag for the two.
  const ScrollThumb t = HorizontalThumb(s, 0);
  const int needed = t.largest > 0 ? 1 : 0;
  if (needed != G_HScrollBarShown) {
    // As with the vertical bars, the flag is stored before the layout call. The reset also comes
    // first, so the layout already finds the first column at 0.
    G_HScrollBarShown = needed;
    if (!needed) reset();
    RelayOut(s);
    return;
  }
  if (!needed) {
    reset();
    hideBoth();
    return;
  }
  if (GridView(s)) {
    TableModeOf(s).CsvScrollColumn = std::clamp<int64_t>(TableModeOf(s).CsvScrollColumn, 0, t.largest);
  } else {
    PaneStateOf(s).firstColumnPane0 = std::clamp<int64_t>(PaneStateOf(s).firstColumnPane0, 0, t.largest);
    if (PaneStateOf(s).splitMode == 1 || PaneStateOf(s).splitMode == 2)
      PaneStateOf(s).firstColumnPane1 = std::clamp<int64_t>(PaneStateOf(s).firstColumnPane1, 0, t.largest);
    else PaneStateOf(s).firstColumnPane1 = 0;
  }
  // Split modes 1 and 2 are the ones in which pane 1 has a horizontal bar; in any other mode its
  // bar is hidden.
  const bool second = PaneStateOf(s).splitMode == 1 || PaneStateOf(s).splitMode == 2;
  ShowBar(kHScrollGadget[0], true);
  ShowBar(kHScrollGadget[1], second);
  PaintHorizontalBar(s, 0);
  if (second) PaintHorizontalBar(s, 1);
}

// A bar 400 logical pixels high at a screen scale of 1.5 asks for 600 buckets; without bar 20 the
// height is 128.
void RefreshScrollBarCanvases(EditorSession* s, int force) {
  // One bucket per device pixel row of the bar: the painter maps them onto its logical rows.
  const int64_t height =
      Exists(kVScrollGadget[0])
          ? std::max<int64_t>(1, std::llround(Ui::GadgetHeight(kVScrollGadget[0]) * Ui::ScreenPixelScale()))
          : 128;
  UpdateScrollOverview(s, force, height);
}

void HandleVScrollBarPress(EditorSession* s, int64_t pane, int64_t y, int jump) {
  const int p = Pane(pane);
  if (!s) return;
  const ScrollThumb t = VerticalThumb(s, p);
  if (t.largest <= 0) return;
  int64_t top = TopOf(s, p);
  if (jump) {
    // A jump is tested first, so it applies on the thumb as well and starts no drag.
    top = ScrollPositionForJump(t, y);
  } else if (y >= t.thumbStart && y < t.thumbStart + t.thumbLength) {
    // The grab keeps the thumb from leaping under the pointer: with the thumb at 50, a press at 58
    // stores 8, and a pointer at 70 later puts the thumb at 62. The press itself scrolls nothing;
    // the redraw only shows the thumb in its active colour.
    G_ScrollBarDrag = {1, p, y - t.thumbStart, y};
    DrawScrollBarCanvas(s, p);
    return;
  } else {
    // A page is the pane's visible rows, limited at both ends: with 40 rows, top 10 pages up to 0,
    // and top 90 with a largest top of 100 pages down to 100.
    const int64_t page = std::max<int64_t>(1, IsSplitViewActive(s) ? GetPaneVisibleRows(p, s) : G_VisibleRows);
    top = y < t.thumbStart ? std::max<int64_t>(0, top - page) : std::min(t.largest, top + page);
  }
  // The road of the wheel: Live Tail freezes or follows, an open cell edit is committed.
  ScrollSessionFromBar(s, kVScrollGadget[p], p, top);
}

void EndVScrollBarDrag() {
  if (!G_ScrollBarDrag.active) return;
  // The pane is copied because clearing the record loses it. The clearing has to come before the
  // redraw, or the thumb would be painted in its active colour again.
  const int pane = G_ScrollBarDrag.pane;
  G_ScrollBarDrag = ScrollBarDrag{};
  DrawScrollBarCanvas(GetSessionOrActive(nullptr), pane);
}

void HandleScrollbarGadgetEvent(EditorSession* s) {
  ScrollBarDrag& d = G_ScrollBarDrag;
  if (!d.active) return;
  const int gadget = kVScrollGadget[d.pane];
  // A drag whose session or bar has gone is dropped without a repaint.
  if (!s || (!G_VScrollBarShown[0] && !G_VScrollBarShown[1]) || !Exists(gadget)) {
    d = ScrollBarDrag{};
    return;
  }
  // The button's state is read directly, so the drag ends even when no release event reached the
  // bar.
  if (!Ui::IsLeftButtonDown()) {
    EndVScrollBarDrag();
    return;
  }
  // The geometry is computed again at each step, because the document may have grown or shrunk
  // since the press.
  const ScrollThumb t = VerticalThumb(s, d.pane);
  const int64_t top = ScrollPositionForThumb(t, d.pointer - d.grab);
  // A drag to the end also follows a frozen Live Tail whose top is already there.
  if (top == TopOf(s, d.pane) && !LiveTailOf(s).LiveTailEnabledState) return;
  ScrollSessionFromBar(s, gadget, d.pane, top);
}

void SetScrollBarValue(int bar, int64_t value) {
  if (!Exists(bar) || (bar != kVScrollGadget[0] && bar != kVScrollGadget[1])) return;
  const int pane = bar == kVScrollGadget[1] ? 1 : 0;
  g_barValue[pane] = value;
  EditorSession* s = GetSessionOrActive(nullptr);
  if (s) DrawScrollBarCanvas(s, pane);
}

// Any bar number but 21 reads the value stored for bar 20.
int64_t GetScrollBarValue(int bar) { return bar == kVScrollGadget[1] ? g_barValue[1] : g_barValue[0]; }

void ScrollSessionFromBar(EditorSession* s, int bar, int64_t pane, int64_t position) {
  if (!s || !Exists(bar) || (pane == 1 && !IsSplitViewActive(s))) return;
  const int p = Pane(pane);
  // A negative position moves nothing; it refreshes the overview, and only if the pane's top row
  // differs from the stored value.
  if (position < 0) {
    // A canvas bar has no state of its own: its stored value is what it shows.
    if (TopOf(s, p) != g_barValue[p]) RefreshScrollBarCanvases(s, 0);
    return;
  }
  SetScrollBarValue(bar, position);
  ScrollSessionToTop(s, p, position);
  // The scroll may end on another row than the one asked for, so the stored value is read back
  // from the pane afterwards.
  g_barValue[p] = TopOf(s, p);
}

void ScrollActiveSessionFromBar(int bar, int64_t pane, int64_t position) {
  ScrollSessionFromBar(GetSessionOrActive(nullptr), bar, pane, position);
}

void HandleHScrollBarPress(EditorSession* s, int64_t pane, int64_t x) {
  const int p = Pane(pane);
  if (!s || IsWordWrapActive(s)) return;
  const ScrollThumb t = HorizontalThumb(s, p);
  if (t.largest <= 0) return;
  const bool onThumb = x >= t.thumbStart && x < t.thumbStart + t.thumbLength;
  // A press beside the thumb takes it by its middle: with a thumb 40 long, a press at 200 stores a
  // grab of 20 and asks for a thumb start of 180. On the thumb the true offset is kept, so it
  // stays where it is.
  G_HScrollBarDrag = {1, p, onThumb ? x - t.thumbStart : t.thumbLength / 2, x};
  // The press itself moves the thumb, also when the release is already queued behind it.
  SetHorizontalPosition(s, p, ScrollPositionForThumb(t, x - G_HScrollBarDrag.grab));
}

void EndHScrollBarDrag() {
  if (!G_HScrollBarDrag.active) return;
  const int pane = G_HScrollBarDrag.pane;
  // Cleared before the painting, so the painter finds no active drag.
  G_HScrollBarDrag = ScrollBarDrag{};
  PaintHorizontalBar(GetSessionOrActive(nullptr), pane);
}

void HandleHScrollBarEvent(EditorSession* s) {
  ScrollBarDrag& d = G_HScrollBarDrag;
  if (!d.active) return;
  if (!s || !G_HScrollBarShown || IsWordWrapActive(s) || !Exists(kHScrollGadget[d.pane])) {
    d = ScrollBarDrag{};
    return;
  }
  if (!Ui::IsLeftButtonDown()) {
    // Only the active flag is cleared, because d refers to the global record and the next line
    // still needs its pane.
    d.active = 0;
    PaintHorizontalBar(s, d.pane);
    return;
  }
  SetHorizontalPosition(s, d.pane, ScrollPositionForThumb(HorizontalThumb(s, d.pane), d.pointer - d.grab));
}

void ScrollHScrollBarBy(EditorSession* s, int64_t pane, int64_t columns) {
  const int p = Pane(pane);
  if (!s || IsWordWrapActive(s) || !G_HScrollBarShown) return;
  const ScrollThumb t = HorizontalThumb(s, p);
  if (t.largest <= 0) return;
  const int64_t now = GridView(s) ? TableModeOf(s).CsvScrollColumn : GetPaneScrollColumn(s, p);
  // The sum is limited to the range: from column 5, a step of -9 ends at 0, and a step past the
  // end stops at the largest position.
  SetHorizontalPosition(s, p, std::clamp<int64_t>(now + columns, 0, t.largest));
}
