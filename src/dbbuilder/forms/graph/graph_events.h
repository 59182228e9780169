// The relationship graph's mouse: pans (middle or right drag, or a left drag with Space held),
// box drags by the header with snapping and a history step per move, selection of a box or of the
// nearest line, and the wheel; and the status line that follows the selection.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

enum GraphEventType : int {
  kGraphLeftDown,
  kGraphLeftUp,
  kGraphRightDown,
  kGraphRightUp,
  kGraphMiddleDown,
  kGraphMiddleUp,
  kGraphMouseMove,
  kGraphWheel,
};

struct GraphCanvasEvent {
  int type = kGraphMouseMove;
  int64_t x = 0, y = 0;  // device pixels of the canvas
  int64_t wheel_notches = 0;
  bool shift = false;
  bool space = false;  // the Space bar is held
};

inline constexpr char16_t kGraphReadyStatus[] =
    u"Ready. Drag table headers to move | Middle/Right-drag or Space+drag to pan | Click relationship line to "
    u"inspect.";

// 1 when the event was one of the graph's.
int HandleGraphCanvasEvent(DbbRelationshipGraph* g, const GraphCanvasEvent& e);
// The status text for the selection, and whether "Delete Relationship" is enabled.
std::u16string GraphStatusText(const DbbRelationshipGraph* g, bool* deleteEnabled);
// Shows GraphStatusText through the record's calls.
void UpdateGraphStatus(DbbRelationshipGraph* g);

}  // namespace Dbb
