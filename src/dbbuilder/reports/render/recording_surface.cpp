// The recording surface: see recording_surface.h.
#include "dbbuilder/reports/render/recording_surface.h"

#include "dbbuilder/reports/render/image_bytes.h"

namespace Dbb {

// Records drawing calls as a list of operations instead of painting them. Font size, colour and
// position are current state, copied into the operations that use them, so they must be set before
// the drawing call. Lines and rectangles gather in a path that becomes one operation when Stroke
// is called. Of an image only the pixel size is kept.
void RecordingSurface::MoveTo(double x, double y) {
  x_ = x;
  y_ = y;
}

void RecordingSurface::LineTo(double x, double y) {
  // Each segment carries its own start, so a move between two lines needs no entry.
  path_.insert(path_.end(), {x_, y_, x, y});
  MoveTo(x, y);
}

void RecordingSurface::AddRect(double x, double y, double w, double h) {
  path_.insert(path_.end(), {x, y, x + w, y, x + w, y, x + w, y + h, x + w, y + h, x, y + h, x, y + h, x, y});
  MoveTo(x, y);
}

void RecordingSurface::Stroke(double width) {
  RecordedOp op;
  op.kind = RecordedOp::Stroke;
  op.width = width;
  op.color = color_;
  op.segments = std::move(path_);
  // A moved-from vector has unspecified contents; clearing it makes the next path start empty.
  path_.clear();
  ops.push_back(std::move(op));
}

void RecordingSurface::DrawText(std::u16string_view text) {
  RecordedOp op;
  op.kind = RecordedOp::Text;
  op.x = x_;
  op.y = y_;
  op.points = points_;
  op.color = color_;
  op.text = text;
  ops.push_back(std::move(op));
}

int64_t RecordingSurface::LoadImage(std::string_view bytes, int64_t* width, int64_t* height) {
  ++imagesLoaded;
  int64_t w = 0, h = 0;
  // Unknown is 0, so the full decoder runs only when the header gave no size.
  if (!SniffImageBytes(bytes, &w, &h)) {
    std::string rgba;
    if (!DecodeReportImage(bytes, &w, &h, &rgba) || w < 1 || h < 1) return 0;
  }
  if (ReportImageTooLarge(w, h)) return 0;
  images_.emplace_back(w, h);
  *width = w;
  *height = h;
  // Handles are the index plus one, which leaves 0 for failure.
  return int64_t(images_.size());
}

void RecordingSurface::DrawImage(int64_t image, double width, double height) {
  if (image < 1 || size_t(image) > images_.size()) return;
  RecordedOp op;
  op.kind = RecordedOp::Image;
  op.x = x_;
  op.y = y_;
  op.width = width;
  op.height = height;
  op.imageWidth = images_[size_t(image - 1)].first;
  op.imageHeight = images_[size_t(image - 1)].second;
  ops.push_back(std::move(op));
}

bool RecordingSurface::NewPage() {
  ++pages;
  return true;
}

std::vector<std::u16string> RecordingSurface::Texts() const {
  std::vector<std::u16string> out;
  for (const RecordedOp& op : ops) {
    if (op.kind == RecordedOp::Text) out.push_back(op.text);
  }
  return out;
}

}  // namespace Dbb
