// The editor canvas (gadget 17): painting the active session's dirty rows (all visible rows
// after a scroll), the full refresh, split view with both panes painted into images first, the
// welcome page, the measuring of the editor font, and the hover of the split gap. The row
// decisions are the view's (view/paint/row_renderer.h, view/paint/canvas_rows.h, view/paint/split_paint_layout.h);
// this module draws them with the window runtime. Every painter does nothing while the canvas
// does not exist (headless runs, the checks before the window). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int kEditorCanvasGadget = 17;
inline constexpr int kEditorMainWindow = 1;

bool EditorCanvasExists();
// Paints what is dirty on the active session; pushes the canvas to the screen at once. (Named
// apart from the view's RedrawEditorCanvas and RefreshActiveEditor, view/wiring/view_calls.h, which
// reach these through their slots: one global name in two libraries leaves the loader to pick.)
void PaintEditorCanvas();
// Marks every visible row of the active session dirty, repaints, and updates its scroll state.
void PaintActiveEditor();
// How many times PaintActiveEditor has painted (a caller that lays the window out and then
// paints can tell whether the layout already painted).
int64_t ActiveEditorPaintCount();
// How many times PaintEditorCanvas has drawn dirty rows, all or some of them.
int64_t EditorCanvasPaintCount();
// The rows from `topRow` of the active session for `pane` on a new image of width x height;
// the image's number, or -1 (the caller frees it).
int RenderPaneImage(int64_t width, int64_t height, int64_t topRow, int64_t pane);
// Both panes of the active session's split view, the gap and the frame; 0.
int DrawSplitPanes();
// The canvas on the screen now.
void FlushEditorCanvas();
// G_CharWidth = the width of "M", G_LineHeight = the height of "Mg" + 2, in the editor font.
void MeasureEditorFontMetrics();
// Fills a canvas with one colour; 0.
int FillCanvasColor(int gadget, int64_t color);
// The gap-hover state for a canvas point (suppress: not hovered); 1 when it changed.
int UpdateHoverTarget(EditorSession* session, int64_t x, int64_t y, int suppress);
void EndSplitterDrag(EditorSession* session);
// For checks run before the main window: a hidden main window (1000 x 700) with the editor canvas
// when there is none; 1 when it opened one (0: there was one already, -1: no window runtime).
int OpenHiddenEditorCanvasWindow(const std::u16string& title);
void CloseHiddenEditorCanvasWindow();
// Whether a canvas point lies on the gap of the session's split view (the shell's layout
// knows the gap; filled at start-up).
inline int (*G_IsPointOnSplitGap)(int64_t x, int64_t y, EditorSession* session) = nullptr;
