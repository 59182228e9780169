// The drawing surface a report page is drawn on: the preview's canvas, the printer, a PDF file,
// or a recording for tests. Units are points from the sheet's top-left corner, y downwards,
// before the surface's own transform (a canvas scales by the zoom, the printer fits the sheet
// into its printable area).
//
// Paths work like a pen: MoveTo sets the cursor, LineTo and AddRect add to the current path,
// Stroke draws it with a width and clears it. Text and images are placed with their top-left
// corner at the cursor. Colours are red + 256 green + 65536 blue + 2^24 alpha.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

class ReportSurface {
 public:
  virtual ~ReportSurface() = default;

  // The text face at a size in points (the report's one face).
  virtual void SelectFont(double points) = 0;
  virtual void SetColor(uint32_t rgba) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void AddRect(double x, double y, double width, double height) = 0;
  virtual void Stroke(double width) = 0;
  virtual void DrawText(std::u16string_view text) = 0;

  // Decodes encoded image bytes (PNG, JPEG, or what the surface's decoder knows) into an image
  // of the surface; answers a handle above 0 with its pixel size, or 0 when it does not decode.
  virtual int64_t LoadImage(std::string_view bytes, int64_t* width, int64_t* height) = 0;
  // Draws a loaded image with its top-left corner at the cursor, scaled to width x height.
  virtual void DrawImage(int64_t image, double width, double height) = 0;
  virtual void FreeImage(int64_t image) = 0;

  // Page and transform control for the outputs with pages (PDF, printer); a canvas has one page.
  virtual bool NewPage() { return false; }
  virtual void ResetTransform() {}
  virtual void Translate(double, double) {}
  virtual void Scale(double, double) {}
};

constexpr uint32_t ReportRgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16) | (255u << 24);
}

}  // namespace Dbb
