// Drawing the panel views, the function-key bar and the window's plain canvases (status line,
// information lines, divider). The views lay out in device pixels; the canvases draw in logical
// units, so every position is divided by the display scale on the way out. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/view/fm_panel_view.h"

// A view drawing on `canvas` of `window`, its heights measured in the panel font; null when the
// canvas does not exist.
FmPanelView* CreateFilePanel(int canvas, int window);
void FreeFilePanel(FmPanelView* view);
// Reads the canvas size into the view.
void SyncFilePanelSize(FmPanelView& view);
void DrawFilePanel(FmPanelView& view);
// Fills a canvas and draws one line of text at unscaled (x, y); colour -1 draws no text.
void DrawCanvasLine(int canvas, int64_t back, const std::u16string& text, int64_t x, int64_t y, int64_t color,
                    int font, bool topLine, int64_t lineColor);
// The label of key k (1 to 10) and whether it is enabled.
std::u16string FunctionKeyLabel(int key, bool* enabled);
void DrawFunctionKeyBarOn(int canvas, int font);
