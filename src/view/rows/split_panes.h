// Split panes: one document in two panes on the one editor canvas, side by side (split mode 1)
// or one above the other (2), each with its own top row and first visible column; and the pane
// geometry that the wrap width, horizontal scrolling and the grid use.
//
// Geometry, in the canvas's logical pixels:
//   gap       26 in a vertical split while pane 0's vertical scroll bar is shown (it stands in
//             the gap), else 6
//   vertical  usable = canvas width - gap; w0 = round(usable * ratio), at least gutter + 8;
//             w1 = canvas width - w0 - gap, raised to gutter + 8 (w0 then usable - w1); pane 1
//             starts at x = w0 + gap
//   horizontal both panes are the canvas's width; pane 1 starts at y = pane 0's rows * line
//             height + 6 (+ 14 while the horizontal scroll bar is shown)
// The ratio is the session's, 0 meaning unset (0.5), read within 0.05 .. 0.95.
#pragma once

#include <cstdint>

struct EditorSession;

// 1 when applied, 0 when refused (no session; the side-by-side diff is on). The mode in force
// asked again turns the split off. With showStatus the outcome is said in the status bar.
int ToggleSplitView(EditorSession* session, int64_t mode, int showStatus);

struct SplitPaneHit {
  int64_t pane = 0;
  int64_t x = 0, y = 0;     // within the pane
  int64_t topRow = 0;
  int64_t visibleRows = 1;
};
int HitTestSplitPane(EditorSession* session, int64_t x, int64_t y, SplitPaneHit* hit);

void ClampSplitPaneTopLines(EditorSession* session);
int64_t GetSecondaryPaneTopLine(EditorSession* session);
int64_t GetSplitGapWidth(EditorSession* session);
int64_t GetSplitPaneWidth(EditorSession* session, int64_t pane);
float GetSplitRatio(EditorSession* session);
// Pane 0's width in a vertical split `width` pixels wide with `gap` pixels between the panes: the
// ratio of what the gap leaves, rounded, each pane at least `least` wide (pane 0 gives way first).
// The painter and the main window's layout both place the panes by it.
int64_t SplitLeftPaneWidth(int64_t width, int64_t gap, int64_t least, float ratio);
// The narrowest a pane of a vertical split is drawn: its gutter and 8 pixels.
int64_t GetSplitPaneLeastWidth(EditorSession* session);
// The text area of a pane in pixels, at least 1. A scale of 0 or less means the display's.
int64_t GetEditorTextAreaWidthPx(EditorSession* session, int64_t pane, float scale);
// Ceiling of height / line height, at least 1; 1 when either is below 1.
int64_t ComputeEditSplitPaneRows(int64_t paneHeight, int64_t lineHeight);
// Height / line height in device pixels, truncated, at least 1 (scale 0: the display's).
int64_t ComputeVisibleRows(int64_t height, int64_t lineHeight, float scale);
void GetMainWindowClientSize(int64_t* width, int64_t* height);

// The rows that fit in a pane (G_VisibleRows outside a horizontal split), at least 1.
int64_t GetPaneVisibleRows(int64_t pane, EditorSession* session);
int64_t GetActivePaneVisibleRows(EditorSession* session);
// In split view: clamps the top to the pane's range and stores it (0 is returned); without a
// split the top row of pane 0 (negatives as 0) and the given row are returned.
int64_t SetPaneTopLine(int64_t pane, int64_t row, EditorSession* session);
// The session's gutter width, or 60 when it has none.
int64_t GetGutterWidthPx(EditorSession* session);
// The display's scale (dots per inch / 96), 1 while the window runtime does not say.
double ViewDisplayScale();
