// The pictures of the toolbar icons: for each icon index the primitives it draws, in order, in
// design units (sixteenths of the icon size).
#pragma once

class IconPainter;

inline constexpr int kToolbarIconCount = 35;

// The kinds of primitive an icon is made of.
enum class IconShape : char { Line, Disk, Ring, Box };

// How many primitives of a kind the 35 pictures hold (the rows icon 29 draws in a loop count).
int CountIconShapes(IconShape kind);

// Draws the primitives of icon `index` (0..34) with the painter.
void DrawIconShape(IconPainter& painter, int index);
