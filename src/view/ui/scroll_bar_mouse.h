// The mouse on the custom scroll bars (gadgets 20 and 21 vertical, 23 and 24 horizontal, see
// scroll_bar_canvas.h): the press that grabs the thumb, pages or jumps, the moves of a thumb
// drag, the release, and the wheel. GUI thread only.
#pragma once

#include "platform/ui/input/ui_events.h"

struct EditorSession;

// 1 for a scroll bar gadget.
int IsScrollBarGadget(int gadget);
// A mouse event of a scroll bar gadget (window coordinates of the bar, as the runtime reports
// them) acts on the session's pane of that bar. Other event types and gadgets do nothing.
//   vertical:   left press: on the thumb the drag starts, above or below it one page, with Ctrl
//               a jump that centres the thumb on the pointer; middle press: the jump; moves
//               with the left button held follow the drag; release or focus loss ends it.
//   horizontal: left press starts the drag (off the thumb the thumb centres on the pointer);
//               moves follow it; release or focus loss ends it.
//   wheel:      3 rows (vertical) or 3 columns (horizontal) per notch, away from the user = up
//               or left.
void HandleScrollBarMouseEvent(EditorSession* session, const Ui::UiEvent& event);
