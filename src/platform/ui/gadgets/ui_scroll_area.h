// A scroll area gadget: a container whose inner area (where its child gadgets go) has a size of
// its own and scrolls inside the gadget's box with scroll bars as needed.
#pragma once

#include "platform/ui/gadgets/ui_gadgets.h"

namespace Ui {

// Children are placed with Place::parent = the scroll area. `step` is the scroll bars' single
// step in pixels.
int ScrollAreaGadget(int gadget, const Place& at, int innerWidth, int innerHeight, int step = 10);
void SetScrollAreaInnerSize(int gadget, int innerWidth, int innerHeight);
int ScrollAreaInnerWidth(int gadget);
int ScrollAreaInnerHeight(int gadget);

}  // namespace Ui
