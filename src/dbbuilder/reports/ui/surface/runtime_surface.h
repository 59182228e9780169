// The report drawing surface over the window runtime's open drawing: a canvas (the preview) or
// the printer. The runtime's printer draws from the paper's corner; a printer surface puts its
// origin on the printable area's corner, as the print arithmetic expects of a printer.
#pragma once

#include "dbbuilder/reports/render/report_surface.h"

namespace Dbb {

class RuntimeSurface : public ReportSurface {
 public:
  RuntimeSurface() = default;
  // A printer surface whose printable area starts at (originX, originY) points on the paper.
  RuntimeSurface(double originX, double originY) : printer_(true), originX_(originX), originY_(originY) {}

  void SelectFont(double points) override;
  void SetColor(uint32_t rgba) override { color_ = rgba; }
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void AddRect(double x, double y, double width, double height) override;
  void Stroke(double width) override;
  void DrawText(std::u16string_view text) override;
  int64_t LoadImage(std::string_view bytes, int64_t* width, int64_t* height) override;
  void DrawImage(int64_t image, double width, double height) override;
  void FreeImage(int64_t image) override;
  bool NewPage() override;
  void ResetTransform() override;
  void Translate(double dx, double dy) override;
  void Scale(double sx, double sy) override;

 private:
  bool printer_ = false;
  double originX_ = 0, originY_ = 0;
  double x_ = 0, y_ = 0;
  bool moved_ = false;  // the cursor moved since the last line
  uint32_t color_ = 0xFF000000u;
};

}  // namespace Dbb
