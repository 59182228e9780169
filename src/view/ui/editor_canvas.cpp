// The editor canvas; see editor_canvas.h.
#include "view/ui/editor_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"
#include "view/paint/canvas_rows.h"
#include "view/grid/csv_row_layout.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/paint/split_paint_layout.h"
#include "view/rows/display_columns.h"
#include "view/rows/split_panes.h"
#include "view/open/time_sliced_open.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/paint/viewport_lines.h"
#include "view/ui/draw_list_painter.h"
#include "view/paint/session_viewport.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

namespace {

// Draws the active session on the canvas and remembers what the image holds, so that a short
// scroll can reuse its pixels. PaintActiveEditor marks the visible rows dirty and calls
// PaintEditorCanvas, which takes the dirty rows and follows one path: the head of an opening file,
// the welcome page, the split panes or the single pane. The single-pane path compares the present
// state with g_kept, moves the old pixels when it may, paints the remaining rows and stores the
// new state. Split panes go through RenderPaneImage into two images, which are then copied to the
// canvas.
int64_t Lh() { return std::max<int64_t>(1, G_LineHeight); }

// True leaves the canvas open, and the caller must end the drawing with StopDrawing; after false
// there is nothing to stop.
bool BeginCanvas() {
  if (!Ui::StartDrawingCanvas(kEditorCanvasGadget)) return false;
  ++G_RowLayoutPass;
  if (G_EditorFont >= 0) Ui::DrawingFont(G_EditorFont);
  return true;
}

// One display row on the open target: the row renderer's list, or the diff's own painter.
void PaintRow(EditorSession* s, int64_t row, int64_t y, int64_t width, DrawList& list) {
  list.Clear();
  // A diff row is left to the slot, which gets the same row, position and width; without the slot
  // nothing is drawn for it.
  if (LayoutTextRow(s, row, y, width, list) == kRowIsDiffRow) {
    if (G_ViewSearchSlots.drawSideBySideRow) G_ViewSearchSlots.drawSideBySideRow(row, y, width);
    return;
  }
  PaintDrawList(list);
}

// The head of a file still opening: its first rows, from the top, without a caret.
void PaintOpenHead(EditorSession* head, int64_t width, int64_t height) {
  if (!BeginCanvas()) return;
  DrawList list;
  G_PaneBeingDrawn = 0;
  // Rounds up so that a partly visible last row is painted too: 100 pixels at a row height of 18
  // give 117 / 18 = 6 rows, or fewer when the head has fewer lines.
  const int64_t rows = std::min<int64_t>(Document_Core::GetLineCount(head->text), (height + Lh() - 1) / Lh());
  for (int64_t row = 0; row < rows; ++row) PaintRow(head, row, row * Lh(), width, list);
  if (rows * Lh() < height) Ui::Box(0, int(rows * Lh()), int(width), int(height - rows * Lh()), int(AppConfig.Theme.BgColor));
  Ui::StopDrawing();
  FlushEditorCanvas();
  ++G_OpenHeadPaints;
}

// What the canvas's image holds from the last single-pane paint: a view moved by fewer rows than
// it shows moves those pixels with it and paints only the rows it uncovered and the dirty ones.
// Kept while nothing else drew on the canvas and the rows look as they did (the same session, size,
// row height, horizontal scroll and gutter).
struct KeptPaint {
  EditorSession* session = nullptr;
  int64_t top = -1, width = 0, height = 0, lineHeight = 0, rows = 0, column = 0, gutter = 0;
  // The canvas's draw count as the kept paint ended; a different count now means that something
  // else has drawn since. -1 stands for no image to reuse.
  int64_t drawCount = -1;
  // Leaves out the top row, which a scroll is expected to change, and the draw count, which the
  // callers compare themselves.
  bool SameRowsAs(const KeptPaint& o) const {
    return session == o.session && width == o.width && height == o.height && lineHeight == o.lineHeight &&
           rows == o.rows && column == o.column && gutter == o.gutter;
  }
};
KeptPaint g_kept;

// The draw count stays at -1 here; PaintEditorCanvas fills it in when the paint is done.
KeptPaint PaintStateOf(EditorSession* s, int64_t width, int64_t height) {
  KeptPaint k;
  k.session = s;
  k.top = PaneStateOf(s).TopLineValue;
  k.width = width;
  k.height = height;
  k.lineHeight = Lh();
  k.rows = std::max<int64_t>(1, G_VisibleRows);
  k.column = GetActivePaneScrollColumn(s);
  k.gutter = GetGutterWidthPx(s);
  return k;
}

// The rows the view moved since the kept paint when its pixels can move with it (0: paint as
// usual): fewer than it shows, and not every row it keeps is dirty anyway.
int64_t RowsToMoveKeptPaint(EditorSession* s, const KeptPaint& now, int64_t dirtyFirst, int64_t dirtyLast) {
  // The session's last painted top must agree with the kept one as well, since the distance moved
  // is counted from the kept top.
  if (g_kept.drawCount != Ui::CanvasDrawCount(kEditorCanvasGadget) || !g_kept.SameRowsAs(now) ||
      PaneStateOf(s).topLineAtLastPaint != g_kept.top)
    return 0;
  const int64_t moved = now.top - g_kept.top;
  if (moved == 0 || std::abs(moved) >= now.rows) return 0;
  // The kept rows are those that both views show. With 40 rows and the top going from 100 to 103,
  // rows 103 to 139 stay; going from 100 to 97, rows 100 to 136 stay.
  const int64_t keptFirst = moved > 0 ? now.top : now.top - moved;
  const int64_t keptLast = keptFirst + now.rows - std::abs(moved) - 1;
  return dirtyFirst <= keptFirst && dirtyLast >= keptLast ? 0 : moved;
}

// Needs both hooks, one to say that the page is due and one to paint it; otherwise the editor is
// painted as usual.
bool WelcomeDue() {
  const auto& due = Document_Core::G_DocumentHooks.shouldShowWelcomePage;
  return due && due() && G_ViewShellSlots.showWelcomePage;
}

}  // namespace

bool EditorCanvasExists() { return Ui::HasGuiContext() && Ui::IsGadget(kEditorCanvasGadget); }

void FlushEditorCanvas() {
  if (EditorCanvasExists()) Ui::RepaintGadgetNow(kEditorCanvasGadget);
}

namespace {
int64_t g_editorCanvasPaints = 0;
int64_t g_activeEditorPaints = 0;
}  // namespace

void PaintEditorCanvas() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  if (!EditorCanvasExists()) {
    SessionViewportOf(s).firstDirtyRow = SessionViewportOf(s).lastDirtyRow = -1;
    return;
  }
  int64_t first = 0, last = 0;
  // Asked before a path is chosen: when it yields no rows, nothing is painted or counted,
  // whichever view is showing.
  if (!TakeDirtyRows(s, &first, &last)) return;
  ++g_editorCanvasPaints;
  const int64_t W = Ui::GadgetWidth(kEditorCanvasGadget), H = Ui::GadgetHeight(kEditorCanvasGadget);
  if (EditorSession* head = TimeSlicedOpenHead(s)) {
    PaintOpenHead(head, W, H);
    return;
  }
  if (WelcomeDue()) {
    if (!BeginCanvas()) return;
    G_ViewShellSlots.showWelcomePage(s, W, H);
    Ui::StopDrawing();
    FlushEditorCanvas();
    return;
  }
  if (IsSplitViewActive(s)) {
    DrawSplitPanes();
    FlushEditorCanvas();
    return;
  }
  const bool grid = IsCsvGridActive(s) != 0;
  const KeptPaint now = PaintStateOf(s, W, H);
  // Something else drew on the canvas since the kept paint: the image is the painter's own again
  // only once every row has been painted.
  const bool untouched = g_kept.drawCount == Ui::CanvasDrawCount(kEditorCanvasGadget);
  // The grid's frozen header is drawn over its rows: it never moves with them.
  const int64_t moved = grid ? 0 : RowsToMoveKeptPaint(s, now, first, last);
  CanvasRowRange ranges[2];
  // The pixels move against the view: a top 3 rows further down shifts the image up by 3 row
  // heights. If the image cannot be scrolled, the other branch paints the dirty rows in place.
  if (moved != 0 && Ui::ScrollCanvasImage(kEditorCanvasGadget, int(-moved * Lh()))) {
    const MovedPaneRows plan = MovedPaneRowsToPaint(s, first, last, moved, H, Lh());
    ranges[0] = plan.uncovered;
    ranges[1] = plan.dirty;
    ranges[0].reachesBottom = true;  // the band below the last row holds moved pixels too
  } else {
    ranges[0] = SinglePaneRowsToPaint(s, first, last);
    // Nothing has been drawn yet, so g_kept still describes the canvas and stays as it is.
    if (ranges[0].first > ranges[0].last) return;
  }
  TrimViewportCache(s);
  if (grid && G_ViewTabularSlots.updateCsvGridColumnCount) G_ViewTabularSlots.updateCsvGridColumnCount(s);
  if (!BeginCanvas()) return;
  DrawList list;
  const int64_t top = PaneStateOf(s).TopLineValue;
  G_PaneBeingDrawn = 0;
  bool fillBelow = false;
  for (const CanvasRowRange& range : ranges) {
    // Either range may be empty: a negative first row, or a first row past the last, paints
    // nothing.
    if (range.first < 0 || range.first > range.last) continue;
    for (int64_t row = range.first; row <= range.last; ++row) PaintRow(s, row, (row - top) * Lh(), W, list);
    fillBelow = fillBelow || range.reachesBottom;
  }
  if (fillBelow) {
    // The strip under the last row: 40 rows of 18 pixels end at 720, so a canvas 730 high gets a
    // fill of 10 pixels.
    const int64_t below = now.rows * Lh();
    if (below < H) Ui::Box(0, int(below), int(W), int(H - below), int(AppConfig.Theme.BgColor));
  }
  // Has to follow the row loop, which would otherwise paint over the header.
  if (grid && TableModeOf(s).CsvFreezeHeader) {
    list.Clear();
    LayoutFrozenCsvHeader(s, W, list);
    PaintDrawList(list);
  }
  Ui::StopDrawing();
  // Checking the first range is enough: an ordinary paint fills only that one, and a moved paint
  // happens only when the image was untouched.
  const bool everyRow = ranges[0].first <= top && ranges[0].last >= top + now.rows - 1;
  g_kept = now;
  // Read after the drawing, so that this paint's own drawing is counted in. Storing -1 keeps the
  // next scroll from moving an image that still has rows drawn by something else.
  g_kept.drawCount = untouched || everyRow ? Ui::CanvasDrawCount(kEditorCanvasGadget) : -1;
  FlushEditorCanvas();
  NoteCanvasPainted(s);
}

int64_t EditorCanvasPaintCount() { return g_editorCanvasPaints; }

void PaintActiveEditor() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || !EditorCanvasExists()) return;
  const int64_t top = PaneStateOf(s).TopLineValue;
  // Both ends are included: a top of 100 with 40 rows marks 100 to 139.
  MarkRowsDirty(s, top, top + std::max<int64_t>(1, G_VisibleRows) - 1);
  PaintEditorCanvas();
  UpdateScrollBars(s, 0);
  ++g_activeEditorPaints;
}

int64_t ActiveEditorPaintCount() { return g_activeEditorPaints; }

int RenderPaneImage(int64_t width, int64_t height, int64_t topRow, int64_t pane) {
  if (width < 1 || height < 1) return -1;
  const int image = Ui::CreateImage(Ui::Any, int(width), int(height), Ui::Rgba(0, 0, 0, 255));
  if (image < 0) return -1;
  if (!Ui::StartDrawingImage(image)) {
    // The caller gets only -1 on this path and could not free the image itself.
    Ui::FreeImage(image);
    return -1;
  }
  if (G_EditorFont >= 0) Ui::DrawingFont(G_EditorFont);
  // The pane number is program-wide, so the earlier value is put back once the rows are drawn.
  const int64_t previous = G_PaneBeingDrawn;
  G_PaneBeingDrawn = pane;
  EditorSession* s = GetSessionOrActive(nullptr);
  DrawList list;
  const int64_t rows = ComputeEditSplitPaneRows(height, Lh());
  // Stops at the pane's row count or at the image's bottom edge, whichever comes first; a last row
  // that starts inside the image may be cut off.
  for (int64_t r = 0; r < rows && r * Lh() < height; ++r) PaintRow(s, topRow + r, r * Lh(), width, list);
  G_PaneBeingDrawn = previous;
  Ui::StopDrawing();
  return image;
}

int DrawSplitPanes() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || PaneStateOf(s).splitMode == 0 || !EditorCanvasExists()) return 0;
  const int64_t W = Ui::GadgetWidth(kEditorCanvasGadget), H = Ui::GadgetHeight(kEditorCanvasGadget);
  SplitPaintPlan plan;
  if (!PlanSplitPaint(s, W, H, &plan)) return 0;
  TrimViewportCache(s);
  int images[2] = {-1, -1};
  // Both images are finished before the canvas is opened, so one drawing target is open at a time.
  for (int pane = 0; pane < 2; ++pane)
    images[pane] = RenderPaneImage(plan.width[pane], plan.height[pane], plan.top[pane], pane);
  if (BeginCanvas()) {
    PaintDrawList(plan.background);
    // An image that could not be made is skipped, and the background, the gap and the other pane
    // are still painted.
    if (images[0] >= 0) Ui::DrawImage(images[0], int(plan.x[0]), int(plan.y[0]));
    PaintDrawList(plan.gap);
    if (images[1] >= 0) Ui::DrawImage(images[1], int(plan.x[1]), int(plan.y[1]));
    PaintDrawList(plan.frame);
    Ui::StopDrawing();
  }
  // Outside the block above, so the images are freed even when the canvas could not be opened.
  for (const int image : images)
    if (image >= 0) Ui::FreeImage(image);
  G_PaneBeingDrawn = 0;
  return 0;
}

void MeasureEditorFontMetrics() {
  const bool loaded = G_EditorFont >= 0 && Ui::IsFont(G_EditorFont);
  if (!loaded && !(G_ViewShellSlots.loadEditorFont && G_ViewShellSlots.loadEditorFont(G_EditorFontSize))) return;
  // The number is checked again because the slot's success alone does not show that G_EditorFont
  // now names a font.
  if (G_EditorFont < 0 || !Ui::IsFont(G_EditorFont)) return;
  // A scratch image gives the font a drawing target to be measured on, so the canvas need not
  // exist.
  const int image = Ui::CreateImage(Ui::Any, 128, 64);
  if (image < 0) return;
  int64_t charWidth = 0, textHeight = 0;
  if (Ui::StartDrawingImage(image)) {
    Ui::DrawingFont(G_EditorFont);
    charWidth = Ui::TextWidth(u"M");
    textHeight = Ui::TextHeight(u"Mg");
    Ui::StopDrawing();
  }
  Ui::FreeImage(image);
  // A measure of 0, as when drawing on the image could not start, keeps the earlier value. A text
  // height of 16 gives rows of 18.
  if (charWidth > 0) G_CharWidth = charWidth;
  if (textHeight > 0) G_LineHeight = textHeight + 2;
}

int FillCanvasColor(int gadget, int64_t color) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(gadget) || !Ui::StartDrawingCanvas(gadget)) return 0;
  Ui::Box(0, 0, Ui::GadgetWidth(gadget), Ui::GadgetHeight(gadget), int(color));
  Ui::StopDrawing();
  return 0;
}

int UpdateHoverTarget(EditorSession* s, int64_t x, int64_t y, int suppress) {
  const int hovered = suppress || !G_IsPointOnSplitGap ? 0 : (G_IsPointOnSplitGap(x, y, s) ? 1 : 0);
  // The cursor is set on each call in a split view, whether or not the hover changed, and is left
  // alone while the splitter is dragged.
  if (s && PaneStateOf(s).splitMode != 0 && !ViewLayoutOf(s).splitterDragActive && Ui::HasGuiContext()) {
    const int cursor = !hovered                        ? Ui::Cursor_Arrow
                       : PaneStateOf(s).splitMode == 1 ? Ui::Cursor_SizeWE
                                                       : Ui::Cursor_SizeNS;
    Ui::SetGadgetCursor(kEditorCanvasGadget, cursor);
  }
  // Mouse moves that stay on the gap, or stay off it, end here, so only a change repaints the
  // editor.
  if (hovered == G_SplitterHover) return 0;
  G_SplitterHover = hovered;
  PaintActiveEditor();
  return 1;
}

void EndSplitterDrag(EditorSession* s) {
  if (!s || !ViewLayoutOf(s).splitterDragActive) return;
  // Cleared before the check for a GUI, so that the drag ends in a headless run too; a second call
  // then returns above without releasing the capture again.
  ViewLayoutOf(s).splitterDragActive = 0;
  if (!Ui::HasGuiContext()) return;
  Platform_Input::ReleaseMouseCapture();
  Ui::SetCurrentCursor(Ui::Cursor_Arrow);
}

int OpenHiddenEditorCanvasWindow(const std::u16string& title) {
  if (!Ui::EnsureGuiContext()) return -1;
  int opened = 0;
  if (!Ui::IsWindow(kEditorMainWindow)) {
    if (Ui::OpenWindow(kEditorMainWindow, 0, 0, 1000, 700, title, Ui::Window_Invisible) != kEditorMainWindow) return -1;
    opened = 1;
  }
  // Checked apart from the window: a window that was already open without the canvas gets one, and
  // the result is still 0.
  if (!Ui::IsGadget(kEditorCanvasGadget) &&
      Ui::CanvasGadget(kEditorCanvasGadget, Ui::Place{kEditorMainWindow, -1, 0, 0, 1000, 700}) != kEditorCanvasGadget)
    return -1;
  return opened;
}

// Closes the main window whoever opened it, so it belongs after an opening call that returned 1.
void CloseHiddenEditorCanvasWindow() {
  if (Ui::HasGuiContext() && Ui::IsWindow(kEditorMainWindow)) Ui::CloseWindow(kEditorMainWindow);
}
