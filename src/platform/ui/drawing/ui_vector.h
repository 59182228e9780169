// Drawing in fractional coordinates with a transform, on the open drawing target (a canvas, an
// image or the printer; ui_drawing.h opens it). Units are the target's own (logical pixels on a
// canvas, points on the printer) before the transform; text sizes are points of 1/72 inch on
// every target, so a page laid out in points draws alike on a canvas scaled by a zoom and on the
// printer. Shapes and text are smoothed. Nothing happens while no drawing is open.
//
// Paths: VectorMoveTo starts a subpath, VectorLineTo and VectorRect add to the current path,
// VectorStroke draws it and clears it. Colours are Rgba (ui_drawing.h) with their alpha.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>

namespace Ui {

void VectorResetTransform();
void VectorTranslate(double dx, double dy);
void VectorScale(double sx, double sy);

void VectorMoveTo(double x, double y);
void VectorLineTo(double x, double y);
void VectorRect(double x, double y, double width, double height);
void VectorStroke(double width, int rgba);
void VectorFillRect(double x, double y, double width, double height, int rgba);

// The face (a family name; the system's substitute when not installed) and size for VectorText.
void VectorFont(const std::u16string& face, double points);
// Text with its top-left corner at (x, y).
void VectorText(double x, double y, const std::u16string& text, int rgba);
// An image scaled into the box (smoothly).
void VectorImage(int image, double x, double y, double width, double height);

// A new image decoded from encoded bytes (any format the toolkit reads), or -1; at most
// `maxPixels` pixels, so a hostile header cannot make it allocate more.
int CatchImage(int image, std::string_view bytes, long long maxPixels = 64LL << 20);
// A new image from RGBA pixels, 4 bytes a pixel, rows top down; -1 when the sizes disagree.
int ImageFromRgba(int image, int width, int height, std::string_view rgba);

}  // namespace Ui
