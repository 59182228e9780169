// The pointer and key handling of the designer canvases: hit tests, the eight resize handles,
// moving, resizing, the marquee, hover cursors and Esc.
//
// Gesture states (only one at a time; a mouse move looks at them in this order):
//   idle ──left down on a handle──▶ resizing ──left up / Esc──▶ idle
//   idle ──left down on a widget──▶ moving   ──left up / Esc──▶ idle
//   idle ──left down elsewhere────▶ marquee  ──left up / Esc──▶ idle
// The alignment guides exist only during a drag: every mouse move clears them before snapping
// and every button up clears them. A finished move or resize is recorded ("Move", "Resize") and
// saved when the model is dirty; Esc ends a drag where it is and records nothing.
#pragma once

#include <cstdint>

#include "dbbuilder/forms/designer/designer_model.h"

namespace Dbb {

enum DesignerEventType : int64_t {
  kDesignerKeyDown = 1,
  kDesignerLeftDown = 2,
  kDesignerMouseMove = 3,
  kDesignerLeftUp = 4,
};

inline constexpr int64_t kDesignerShift = 1;
inline constexpr int64_t kDesignerAlt = 2;
inline constexpr int64_t kDesignerCtrl = 4;
inline constexpr int64_t kDesignerKeyEscape = 27;

// One canvas event as values: the gadget that raised it, the event type, the point in device
// pixels of that canvas, the modifier bits and the key code. The window reads them off its canvas.
struct DesignerCanvasEvent {
  int64_t gadget = -1;
  int64_t type = 0;
  int64_t x = 0, y = 0;
  int64_t modifiers = 0;
  int64_t key = 0;
};

// Always 0. Other event types are ignored; so is an event whose canvas does not exist.
int64_t HandleDesignerCanvasEvent(DbbLayoutDesigner* designer, const DesignerCanvasEvent& event);

// The handle 1 to 8 under the device point (1 top-left, then clockwise), or 0. Only with exactly
// one widget selected, of the active band in a list layout; 7 device pixels each way.
int64_t HitTestResizeHandle(const DbbLayoutDesigner* designer, int64_t x, int64_t y);
DesignerCursor ResizeHandleCursor(int64_t handle);

}  // namespace Dbb
