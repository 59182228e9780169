// The runtime drawing surface: see runtime_surface.h.
#include "dbbuilder/reports/ui/surface/runtime_surface.h"

#include "dbbuilder/reports/render/image_bytes.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/drawing/ui_vector.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

// Draws report content through the runtime's vector calls, on whichever drawing is open. A move is
// only remembered: text and images take the position as their place, and the next line takes it as
// its start. The color is remembered too and goes out with each stroke and text.
void RuntimeSurface::SelectFont(double points) { Ui::VectorFont(u"Arial", points); }

// A move only reaches the path when a line starts there: text and images are placed with moves
// too, and those must not pile up in the path.
void RuntimeSurface::MoveTo(double x, double y) {
  x_ = x;
  y_ = y;
  moved_ = true;
}

void RuntimeSurface::LineTo(double x, double y) {
  if (moved_) Ui::VectorMoveTo(x_, y_);
  moved_ = false;
  x_ = x;
  y_ = y;
  Ui::VectorLineTo(x, y);
}

void RuntimeSurface::AddRect(double x, double y, double width, double height) { Ui::VectorRect(x, y, width, height); }

void RuntimeSurface::Stroke(double width) { Ui::VectorStroke(width, int(color_)); }

void RuntimeSurface::DrawText(std::u16string_view text) { Ui::VectorText(x_, y_, std::u16string(text), int(color_)); }

int64_t RuntimeSurface::LoadImage(std::string_view bytes, int64_t* width, int64_t* height) {
  // The runtime's own decoder goes first; the report decoder gets only what that one refuses, and
  // its result must pass the side and pixel limits before an image is made.
  int image = Ui::CatchImage(Ui::Any, bytes, kMaxReportImagePixels);
  if (image < 0) {
    int64_t w = 0, h = 0;
    std::string rgba;
    if (DecodeReportImage(bytes, &w, &h, &rgba) && w > 0 && h > 0 && w <= 32768 && h <= 32768 &&
        !ReportImageTooLarge(w, h))
      image = Ui::ImageFromRgba(Ui::Any, int(w), int(h), rgba);
  }
  if (image < 0) return 0;
  *width = Ui::ImageWidth(image);
  *height = Ui::ImageHeight(image);
  // Handles are one above the runtime's number, so that 0 can mean no image: runtime image 0 is
  // handed out as 1, and DrawImage and FreeImage take the 1 off again.
  return int64_t(image) + 1;
}

void RuntimeSurface::DrawImage(int64_t image, double width, double height) {
  if (image > 0) Ui::VectorImage(int(image - 1), x_, y_, width, height);
}

void RuntimeSurface::FreeImage(int64_t image) {
  if (image > 0) Ui::FreeImage(int(image - 1));
}

// A canvas surface has no further pages and answers false.
bool RuntimeSurface::NewPage() { return printer_ && Ui::NewPrinterPage(); }

void RuntimeSurface::ResetTransform() {
  Ui::VectorResetTransform();
  // The reset also drops the shift to the printable corner, so a printer surface applies it again.
  if (printer_ && (originX_ != 0 || originY_ != 0)) Ui::VectorTranslate(originX_, originY_);
}

void RuntimeSurface::Translate(double dx, double dy) { Ui::VectorTranslate(dx, dy); }
void RuntimeSurface::Scale(double sx, double sy) { Ui::VectorScale(sx, sy); }

}  // namespace Dbb
