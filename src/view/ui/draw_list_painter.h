// Hands a draw list of the view's painters (view/paint/draw_list.h) to the window runtime's drawing
// calls on the target that is open (a canvas or an image), in order. GUI thread only.
#pragma once

struct DrawList;

void PaintDrawList(const DrawList& list);
