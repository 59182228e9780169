// A drawing surface that keeps what was drawn, for tests and for measuring the renderer alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/reports/render/report_surface.h"

namespace Dbb {

struct RecordedOp {
  enum Kind { Text, Stroke, Image } kind = Text;
  double x = 0, y = 0;           // text and image: the top-left corner
  double width = 0, height = 0;  // image: the drawn size; stroke: the line width in width
  double points = 0;             // text: the font size
  uint32_t color = 0;
  std::u16string text;
  // Stroke: the path as segments (x1, y1, x2, y2); a rectangle gives its four sides.
  std::vector<double> segments;
  int64_t imageWidth = 0, imageHeight = 0;  // image: the decoded pixel size
};

class RecordingSurface : public ReportSurface {
 public:
  std::vector<RecordedOp> ops;
  int64_t pages = 1;
  int64_t imagesLoaded = 0;  // decodes asked for (a page's cache asks once per distinct image)

  void SelectFont(double points) override { points_ = points; }
  void SetColor(uint32_t rgba) override { color_ = rgba; }
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void AddRect(double x, double y, double width, double height) override;
  void Stroke(double width) override;
  void DrawText(std::u16string_view text) override;
  // PNG and JPEG by their headers; other bytes through the image module's decoder.
  int64_t LoadImage(std::string_view bytes, int64_t* width, int64_t* height) override;
  void DrawImage(int64_t image, double width, double height) override;
  void FreeImage(int64_t) override {}
  bool NewPage() override;

  // The texts drawn, in order.
  std::vector<std::u16string> Texts() const;

 private:
  double points_ = 0, x_ = 0, y_ = 0;
  uint32_t color_ = 0;
  std::vector<double> path_;
  std::vector<std::pair<int64_t, int64_t>> images_;
};

}  // namespace Dbb
