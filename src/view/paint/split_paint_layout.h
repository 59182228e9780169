// Where the split-view painter puts both panes of the active session on the editor canvas, and
// what it draws around them: the background of each pane, the gap strip with its three grip
// dots (in the hover colours while the pointer is on the gap), and a 1-pixel frame around the
// active pane. The sizes of the split geometry (split_panes.h) and the fixed 6, 14 and 20 are
// window units turned into pixels by the display scale; the line height is in pixels already;
// the grip's dots (2) and their spacing (6) are pixels. GUI thread only.
#pragma once

#include <cstdint>

#include "view/paint/draw_list.h"

struct EditorSession;

struct SplitPaintPlan {
  int64_t x[2] = {0, 0}, y[2] = {0, 0}, width[2] = {1, 1}, height[2] = {1, 1};  // pane images
  int64_t top[2] = {0, 0};                                                       // their top rows
  DrawList background;  // before pane 0's image
  DrawList gap;         // after pane 0's image, before pane 1's
  DrawList frame;       // after pane 1's image
};

// 0 when the session shows no split or the canvas is smaller than 1 pixel.
int PlanSplitPaint(EditorSession* session, int64_t canvasWidth, int64_t canvasHeight, SplitPaintPlan* plan);
