// Drawing, images and fonts.
//
// Drawing goes to one target at a time: a canvas gadget's image, an image, or the printer
// (ui_printer.h). StartDrawing* opens the target, StopDrawing closes it (a canvas then shows
// what was drawn). Coordinates are pixels of the target (points on the printer).
//
// Colours are red + 256 * green + 65536 * blue; in the alpha modes (Draw_AlphaBlend,
// Draw_AllChannels) bits 24..31 are the alpha (Rgba). Without an alpha mode colours are opaque.
// Text is drawn with its top-left corner at (x, y) on a transparent background.
//
// Images are 32-bit with alpha, by number (Ui::Any lets the runtime choose). A canvas's image
// has device pixels (its logical size times the screen's device pixel ratio, 1 on ordinary
// screens): drawing on it uses logical coordinates, a grabbed copy and its pixels are in device
// pixels.
// Fonts are loaded by face and size; a face that is not installed falls back to the system's
// monospace font (Font_Monospace) or its UI font, and FontIsSubstitute says so. A monospace font
// advances by whole pixels (letter spacing makes up a fractional advance).
//
// Everything here needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ui {

constexpr int Rgb(int r, int g, int b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }
constexpr int Rgba(int r, int g, int b, int a) {
  return static_cast<int>(static_cast<unsigned>(Rgb(r, g, b)) | (static_cast<unsigned>(a & 255) << 24));
}
constexpr int RedOf(int c) { return c & 255; }
constexpr int GreenOf(int c) { return (c >> 8) & 255; }
constexpr int BlueOf(int c) { return (c >> 16) & 255; }
constexpr int AlphaOf(int c) { return static_cast<int>((static_cast<unsigned>(c) >> 24) & 255); }

// ---- images
// A new image filled with background (Rgba; 0 = fully transparent). Answers its number or -1.
int CreateImage(int image, int width, int height, int background = 0);
int LoadImageFile(int image, const std::u16string& path);   // -1 when the file does not decode
bool SaveImagePng(int image, const std::u16string& path);
// Saves in the format the extension names (png, jpg/jpeg, bmp); quality 0..100 for JPEG.
bool SaveImageFile(int image, const std::u16string& path, int quality = 90);
// Scales the image to a new size, smoothly or by nearest pixels.
bool ResizeImage(int image, int width, int height, bool smooth = true);
// A copy of an image under another number (Any: a new one).
int CopyImage(int source, int image);
void FreeImage(int image);
bool IsImage(int image);
int ImageWidth(int image);
int ImageHeight(int image);
// Copies what a gadget shows into an image (a canvas: its image; other gadgets: a rendering).
int GrabGadgetImage(int gadget, int image);
// Copies what a window shows, menu bar and toolbar included.
int GrabWindowImage(int window, int image);
// The pixel as Rgba (not premultiplied); 0 outside the image.
int GetImagePixel(int image, int x, int y);
// The desktop's small icon for folders (folder true) or for files with the extension key (".pdf")
// as a new image of size x size pixels, from the icon theme, else the style's generic folder or
// file icon; -1 when there is none.
int ShellIconImage(int image, const std::u16string& extensionKey, bool folder, int size);

// ---- fonts
enum FontFlags : int { Font_Bold = 1, Font_Italic = 2, Font_Underline = 4, Font_HighQuality = 8, Font_Monospace = 16 };
int LoadFont(int font, const std::u16string& face, double points, int flags = 0);
bool IsFont(int font);
void FreeFont(int font);
std::u16string FontFamily(int font);   // the family actually used
bool FontIsSubstitute(int font);       // the requested face was not installed
// The installed fixed-pitch families, in the font database's order (asks the system each time).
std::vector<std::u16string> FixedPitchFontFamilies();

// ---- drawing
// coversAll: the drawing paints every pixel of the canvas first, so an image made for it (the
// first, or one of a new size) is not filled white and the old pixels are not copied into it.
bool StartDrawingCanvas(int gadget, bool coversAll = false);
bool StartDrawingImage(int image);
void StopDrawing();
bool IsDrawing();
// How many times a canvas's image was drawn on or made anew: a painter that keeps what it drew
// can tell that nothing else drew over it since (0 for no canvas).
int64_t CanvasDrawCount(int gadget);
// Moves what a canvas's image shows by dy (logical pixels, negative: up), as a view that scrolled
// by whole rows does; the band the move uncovered keeps its old pixels until the caller draws it.
// False (nothing moved) with no image, or when dy is not a whole number of device pixels.
bool ScrollCanvasImage(int gadget, int dy);

enum DrawingModes : int {
  Draw_Default = 0,       // filled shapes, opaque colours
  Draw_Outlined = 1,      // shapes as outlines with the pen width
  Draw_AlphaBlend = 2,    // colours carry alpha and blend
  Draw_AllChannels = 4,   // colours carry alpha and replace the target's pixels, alpha included
  Draw_Antialias = 8,     // smooth edges of shapes
};
void SetDrawingMode(int modes);
int DrawingMode();
void SetPenWidth(int width);
// Clip to a rectangle (until StopDrawing or ClearClip).
void ClipDrawing(int x, int y, int width, int height);
void ClearClip();

void Box(int x, int y, int width, int height, int color);
void RoundBox(int x, int y, int width, int height, int radiusX, int radiusY, int color);
void LineXY(int x1, int y1, int x2, int y2, int color);
void Circle(int x, int y, int radius, int color);
void Ellipse(int x, int y, int radiusX, int radiusY, int color);
// An arc of the ellipse in the box, from startDegrees counter-clockwise over spanDegrees (3 o'clock is 0).
void Arc(int x, int y, int width, int height, double startDegrees, double spanDegrees, int color);
void Plot(int x, int y, int color);
// Plot at every (int(x), int(y)) for x = startX, startX + step, ... below width and y likewise
// below height (each sum taken in that order): a dotted grid in one call, not one per dot. A step
// under one pixel plots nothing.
void PlotGrid(double startX, double startY, double step, int width, int height, int color);
int Point(int x, int y);   // Rgba of the target's pixel (0 on the printer)
void MoveTo(int x, int y);
void LineTo(int x, int y, int color);

void DrawingFont(int font);   // -1 = the default UI font
// Draws text with its top-left corner at (x, y); answers the x after the text.
int DrawText(int x, int y, const std::u16string& text, int color);
int TextWidth(const std::u16string& text);
// True when the text is surely no wider than `width` in the drawing's font, known without
// measuring it: printable ASCII alone, and its width in a fixed-pitch font (the glyphs' one
// advance times its length), or in another font as many of the widest glyph as it has
// characters, fit. False means only that it has to be measured (TextWidth). Outside a drawing:
// false.
bool TextFitsWithin(const std::u16string& text, int width);
int TextHeight(const std::u16string& text);
void DrawImage(int image, int x, int y);
void DrawImageScaled(int image, int x, int y, int width, int height);

// ---- display scale: device pixels per logical pixel for the program's own sizes (dots per inch
// / 96). Tests may force it; 0 restores the display's value.
double DisplayScale();
void SetDisplayScaleForTests(double scale);
// Device pixels per logical pixel of pictures made for the screen: the primary screen's device
// pixel ratio times its logical dots per inch / 96 (1 without a screen).
double ScreenPixelScale();

}  // namespace Ui
