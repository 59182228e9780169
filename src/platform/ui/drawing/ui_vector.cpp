// Fractional drawing with a transform: see ui_vector.h.
#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/drawing/ui_vector.h"

namespace Ui {

using namespace Detail;

namespace {

// Draws shapes, text and images with the painter of the open drawing, and turns encoded or raw
// pixels into numbered images. The path, the font and its size are shared by all targets and
// outlive a drawing, while the transform belongs to the current painter. Path calls only collect
// geometry until VectorStroke draws it. Both image makers end in StoreImage.
QPainterPath& ThePath() {
  static auto* p = new QPainterPath;
  return *p;
}
QFont& TheFont() {
  static auto* f = new QFont;
  return *f;
}
double g_points = 10;

QColor ColorOf(int rgba) { return ColorFromInt(rgba, true); }

int StoreImage(int image, QImage&& img) {
  if (img.isNull() || img.width() > 32768 || img.height() > 32768) return -1;
  // The number is claimed with a 1 x 1 placeholder that the converted pixels then replace; a null
  // or oversized image was turned away before this.
  const int n = CreateImage(image, 1, 1, 0);
  QImage* target = n >= 0 ? ImageOf(n) : nullptr;
  if (!target) return -1;
  *target = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return n;
}

}  // namespace

void VectorResetTransform() {
  if (QPainter* p = CurrentPainter()) p->resetTransform();
}

void VectorTranslate(double dx, double dy) {
  if (QPainter* p = CurrentPainter()) p->translate(dx, dy);
}

void VectorScale(double sx, double sy) {
  if (QPainter* p = CurrentPainter()) p->scale(sx, sy);
}

void VectorMoveTo(double x, double y) { ThePath().moveTo(x, y); }
void VectorLineTo(double x, double y) { ThePath().lineTo(x, y); }
void VectorRect(double x, double y, double width, double height) { ThePath().addRect(x, y, width, height); }

void VectorStroke(double width, int rgba) {
  QPainterPath path;
  // The path is taken before the painter is looked up, so a stroke with no drawing open still
  // empties it and nothing is carried into the next one.
  std::swap(path, ThePath());
  QPainter* p = CurrentPainter();
  if (!p) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ColorOf(rgba));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  p->restore();
}

void VectorFillRect(double x, double y, double width, double height, int rgba) {
  if (QPainter* p = CurrentPainter()) p->fillRect(QRectF(x, y, width, height), ColorOf(rgba));
}

void VectorFont(const std::u16string& face, double points) {
  TheFont().setFamily(ToQ(face));
  g_points = points;
}

void VectorText(double x, double y, const std::u16string& text, int rgba) {
  QPainter* p = CurrentPainter();
  if (!p || text.empty() || g_points <= 0) return;
  // Points on every device: the size is scaled by the device's own dots per inch.
  QFont font = TheFont();
  const int dpi = p->device()->logicalDpiY();
  // At 96 dpi, 10 points become a 7.5 point font, which is 10 device units high, the same as at 72
  // dpi.
  font.setPointSizeF(g_points * 72.0 / (dpi > 0 ? dpi : 72));
  p->save();
  p->setRenderHint(QPainter::TextAntialiasing, true);
  p->setFont(font);
  p->setPen(ColorOf(rgba));
  const QFontMetricsF metrics(font, p->device());
  // drawText places the baseline, so the ascent moves the text down to make y its top.
  p->drawText(QPointF(x, y + metrics.ascent()), ToQ(text));
  p->restore();
}

void VectorImage(int image, double x, double y, double width, double height) {
  QPainter* p = CurrentPainter();
  const QImage* img = ImageOf(image);
  if (!p || !img) return;
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  p->drawImage(QRectF(x, y, width, height), *img);
  p->restore();
}

int CatchImage(int image, std::string_view bytes, long long maxPixels) {
  if (!EnsureGuiContext() || bytes.empty()) return -1;
  // The array only borrows the caller's bytes, which is enough because decoding finishes within
  // this call.
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid() && (long long)size.width() * size.height() > maxPixels) return -1;
  // The limit is in megabytes at 4 bytes a pixel: the default maxPixels gives 257. The added 1
  // keeps a small maxPixels from giving 0, which would switch the limit off.
  reader.setAllocationLimit(int(std::min<long long>(maxPixels * 4 / (1 << 20) + 1, 1024)));
  return StoreImage(image, reader.read());
}

int ImageFromRgba(int image, int width, int height, std::string_view rgba) {
  if (!EnsureGuiContext() || width < 1 || height < 1 || rgba.size() != size_t(width) * size_t(height) * 4) return -1;
  QImage img(reinterpret_cast<const uchar*>(rgba.data()), width, height, width * 4, QImage::Format_RGBA8888);
  // img only wraps the caller's memory, so a copy that owns its pixels is handed on.
  return StoreImage(image, img.copy());
}

}  // namespace Ui
