// The toolbar's icon images: their size, the colours of the four button states, the icon of each
// command and the normal-state image table.
//
// Button states: 0 normal, 1 hot, 2 pressed or checked, 3 disabled. The base colour is the
// theme's background (unset = 43,43,43); hot and pressed are lighter on a dark base and darker
// on a light one. Images are 32-bit, opaque, size by size pixels, painted by PaintToolbarIcon.
// GUI thread only.
#pragma once

#include <cstdint>

// The icon size for a display scale (dots per inch / 96): 16 up to scale 1 (and for NaN), else
// scale * 16 rounded half up.
int ToolbarIconSizeForScale(double scale);
// The icon size of this display (its scale is read once, on first use).
int ToolbarIconSize();

// The face colour of a button state (states other than 1 and 2 give the base colour).
int64_t ToolbarIconStateColor(int state);
// The colour the icons of a state are drawn in: the contrast colour of the face, and for the
// disabled state the channel-wise mean of face and contrast colour.
int64_t ToolbarIconStateForeground(int state);

// The icon of a command id (-1: none), and the command of an icon index (0: none).
int ToolbarIconForCommand(int command);
int ToolbarIconCommand(int index);

// Paints icon `index` of a state into a new image (a foreground of -1: the state's own).
// Answers the image number, or -1 for an index outside 0..34 or when no image could be made.
int PaintToolbarIconImage(int index, int state, int64_t foreground);

// The normal-state table: the image of each icon, -1 while empty.
int ToolbarIconImage(int index);
// Builds the normal-state image of one icon into the table: 1 when an image was stored, 0 for an
// index outside 0..34 or when no image could be made (the old image then stays).
int BuildToolbarIconImage(int index, int64_t foreground);
// Rebuilds all 35 normal-state images.
void RebuildToolbarIcons();
// Frees the images of the table (at shutdown and in tests).
void FreeToolbarIcons();
