// A scroll area gadget: a container whose inner area (where its child gadgets go) has a size of
// its own and scrolls inside the gadget's box with scroll bars as needed. A scroll sends the
// area's TypeChange, so a view that draws only what shows (a big page) can follow it.
#pragma once

#include "platform/ui/gadgets/ui_gadgets.h"

namespace Ui {

// Children are placed with Place::parent = the scroll area. `step` is the scroll bars' single
// step in pixels.
int ScrollAreaGadget(int gadget, const Place& at, int innerWidth, int innerHeight, int step = 10);
void SetScrollAreaInnerSize(int gadget, int innerWidth, int innerHeight);
int ScrollAreaInnerWidth(int gadget);
int ScrollAreaInnerHeight(int gadget);
// The inner area's point at the view's top left corner, and the view's size (the box less its
// scroll bars), in pixels.
int ScrollAreaScrollX(int gadget);
int ScrollAreaScrollY(int gadget);
int ScrollAreaViewWidth(int gadget);
int ScrollAreaViewHeight(int gadget);
void SetScrollAreaScroll(int gadget, int x, int y);

}  // namespace Ui
