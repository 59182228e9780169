// Images, fonts and the drawing context (see ui_drawing.h). One drawing is open at a time; it
// holds a painter on the target. Shapes are drawn without smoothing unless asked, so pixels land
// where the coordinates say (the icons and the editor rely on exact pixels).
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/text/ui_text_cache.h"
#include "platform/ui/ui_private.h"

namespace Ui {

using namespace Detail;

namespace {

// The font kept here is the final one after LoadFont's fallback and spacing changes; substitute
// records that the fallback was taken.
struct FontRec {
  QFont font;
  bool substitute = false;
};

// The map is allocated once and not deleted, so no QImage is destroyed during static teardown,
// when Qt may already be gone. Inserting into an unordered_map does not move its elements, so a
// QImage pointer from ImageOf stays good until that number is erased.
std::unordered_map<int, QImage>& Images() {
  static auto* m = new std::unordered_map<int, QImage>;
  return *m;
}
std::unordered_map<int, FontRec>& Fonts() {
  static auto* m = new std::unordered_map<int, FontRec>;
  return *m;
}

// Images and fonts have separate counters that start at the same value, so an automatic number is
// checked against both tables. If the first image took 1048576, the first font finds it in use and
// gets 1048577. Any is tested before the sign, so its own value is not rejected as negative.
// Callers that pass taken as false get an occupied number back and replace what it holds.
int ClaimNumber(int requested, bool taken, int& next) {
  if (requested == Any) {
    while (true) {
      const int n = next++;
      if (!Images().count(n) && !Fonts().count(n)) return n;
    }
  }
  return requested < 0 || taken ? -1 : requested;
}
int g_nextImage = 1 << 20;
int g_nextFont = 1 << 20;

struct Drawing {
  std::unique_ptr<QPainter> painter;
  int canvas = -1;            // the canvas to repaint afterwards
  // Borrowed, not owned: the drawing has to be closed before this image is replaced, resized or
  // erased.
  QImage* image = nullptr;    // the target image (canvas or image), null on the printer
  int modes = Draw_Default;
  int penWidth = 1;
  QPoint cursor;
  // A copy of the font, handed to the text cache with each call. Freeing or reloading the font's
  // number does not change a drawing already using it.
  QFont font;
};
std::unique_ptr<Drawing> g_drawing;
double g_scaleOverride = 0.0;

// Stores an image under a number; a drawing open on the image it replaces is closed first.
void StoreImage(int n, QImage&& img) {
  auto it = Images().find(n);
  if (it != Images().end() && g_drawing && g_drawing->image == &it->second) {
    // The painter ends while the old pixels still exist, since the assignment below releases the
    // buffer it paints on.
    g_drawing->painter->end();
    const int canvas = g_drawing->canvas;
    g_drawing.reset();
    if (canvas >= 0) CanvasImageChanged(canvas);
  }
  Images()[n] = std::move(img);
}

// Stores the image under `image`, or under a new number when that is Any or names no image;
// answers the number, -1 when none is free.
int StoreUnderNumber(int image, QImage&& img) {
  // An occupied number is reused as it is. A free one such as 7 goes through ClaimNumber and comes
  // back as 7, while a negative number other than Any gives -1 and nothing is stored.
  const int n = image == Any || !ImageOf(image) ? ClaimNumber(image, false, g_nextImage) : image;
  if (n < 0) return -1;
  StoreImage(n, std::move(img));
  return n;
}

// The top byte counts as alpha only in the two alpha modes. Rgb(255, 0, 0) has a zero top byte, so
// reading it as alpha in the default mode would make plain red invisible.
QColor ColorFor(int color) {
  const bool alpha = g_drawing && (g_drawing->modes & (Draw_AlphaBlend | Draw_AllChannels));
  return ColorFromInt(color, alpha);
}

// Null when no drawing is open; a non-null result therefore also means that g_drawing can be
// dereferenced.
QPainter* P() { return g_drawing ? g_drawing->painter.get() : nullptr; }

// Must run after each change of modes, because the painter keeps its own composition mode and
// hints. Source overwrites the target pixel with its alpha, SourceOver blends onto it.
// Draw_Outlined is absent here because the shape functions read it on each call.
void ApplyModes() {
  QPainter* p = P();
  if (!p) return;
  p->setCompositionMode((g_drawing->modes & Draw_AllChannels) ? QPainter::CompositionMode_Source
                                                               : QPainter::CompositionMode_SourceOver);
  p->setRenderHint(QPainter::Antialiasing, (g_drawing->modes & Draw_Antialias) != 0);
  p->setRenderHint(QPainter::TextAntialiasing, true);
}

// Fill or outline, by the drawing mode.
void ShapePen(int color) {
  // Needs an open drawing; the shape functions test P() before they call this.
  QPainter* p = P();
  if (g_drawing->modes & Draw_Outlined) {
    QPen pen(ColorFor(color));
    pen.setWidth(g_drawing->penWidth);
    // Mitred joins keep the corners of thick outlines square.
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
  } else {
    // Without a pen a filled shape gets no border stroke that would enlarge it.
    p->setPen(Qt::NoPen);
    p->setBrush(ColorFor(color));
  }
}

// An open drawing is closed first, which also reports its canvas as changed. If the painter cannot
// start on the new device, the result is false and no drawing is open, not even the previous one.
bool Begin(QPaintDevice* device, int canvas, QImage* image) {
  if (g_drawing) StopDrawing();
  auto d = std::make_unique<Drawing>();
  d->painter = std::make_unique<QPainter>();
  if (!d->painter->begin(device)) return false;
  d->canvas = canvas;
  d->image = image;
  d->font = QGuiApplication::font();
  d->painter->setFont(d->font);
  // Published before ApplyModes, which reaches the painter through g_drawing.
  g_drawing = std::move(d);
  ApplyModes();
  return true;
}

}  // namespace

namespace Detail {

const QFont* FontOf(int font) {
  auto it = Fonts().find(font);
  return it == Fonts().end() ? nullptr : &it->second.font;
}

// There is no canvas to notify and no image to reach, so Point answers 0 and Plot goes through the
// painter.
bool StartDrawingDevice(QPaintDevice* device) { return EnsureGuiContext() && Begin(device, -1, nullptr); }

QPainter* CurrentPainter() { return P(); }

QImage* ImageOf(int image) {
  auto it = Images().find(image);
  return it == Images().end() ? nullptr : &it->second;
}

}  // namespace Detail

// ---- images

int CreateImage(int image, int width, int height, int background) {
  // The size is checked before a number is claimed, so a bad size uses none up.
  if (!EnsureGuiContext() || width < 1 || height < 1 || width > 32768 || height > 32768) return -1;
  const int n = ClaimNumber(image, false, g_nextImage);
  if (n < 0) return -1;
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  // A failed allocation shows up as a null image. Returning here leaves an existing image under
  // this number untouched.
  if (img.isNull()) return -1;
  // The background's alpha is read whatever mode an open drawing has, unlike ColorFor.
  img.fill(ColorFromInt(background, true));
  StoreImage(n, std::move(img));
  return n;
}

int LoadImageFile(int image, const std::u16string& path) {
  if (!EnsureGuiContext()) return -1;
  QImageReader reader(ToQ(path));
  // The limit is a static setting of QImageReader, so it applies to the other readers in the
  // process too.
  reader.setAllocationLimit(256);   // MB: a hostile file cannot make us allocate more
  QImage img = reader.read();
  if (img.isNull()) return -1;
  const int n = ClaimNumber(image, false, g_nextImage);
  if (n < 0) return -1;
  // Conversion gives loaded files the same format as created images, one that WordTarget accepts
  // for direct pixel writes. Storing comes last, so a file that does not decode leaves the old
  // image in place.
  StoreImage(n, img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return n;
}

bool SaveImagePng(int image, const std::u16string& path) {
  QImage* img = ImageOf(image);
  return img && img->save(ToQ(path), "PNG");
}

bool SaveImageFile(int image, const std::u16string& path, int quality) {
  QImage* img = ImageOf(image);
  if (!img) return false;
  const QString p = ToQ(path);
  // Takes what follows the last dot, in lower case: "photo.JPG" gives "jpg" and is saved as JPEG.
  // A name without a dot yields the whole name, which matches none of these and is saved as PNG.
  const QString ext = p.section(QLatin1Char('.'), -1).toLower();
  const char* format = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ? "JPEG"
                       : ext == QLatin1String("bmp")                                ? "BMP"
                                                                                    : "PNG";
  // JPEG and BMP have no alpha: flatten on white.
  if (std::strcmp(format, "PNG") != 0) {
    // Painting over white mixes by alpha, so black at half alpha comes out as mid grey.
    QImage flat(img->size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, *img);
    painter.end();
    return flat.save(p, format, std::clamp(quality, 0, 100));
  }
  return img->save(p, format);
}

bool ResizeImage(int image, int width, int height, bool smooth) {
  QImage* img = ImageOf(image);
  if (!img || width < 1 || height < 1 || width > 32768 || height > 32768) return false;
  // Scaling replaces the pixel buffer, so a painter still working on the old one has to end first.
  if (g_drawing && g_drawing->image == img) StopDrawing();
  *img = img->scaled(width, height, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  return !img->isNull();
}

int CopyImage(int source, int image) {
  QImage* src = ImageOf(source);
  if (!src) return -1;
  // The copy is made before StoreUnderNumber touches the table, so source and target may be the
  // same number. QImage shares pixels until one side is written, which keeps the copy cheap.
  return StoreUnderNumber(image, QImage(*src));
}

void FreeImage(int image) {
  if (g_drawing && g_drawing->image == ImageOf(image)) StopDrawing();
  Images().erase(image);
}

bool IsImage(int image) { return ImageOf(image) != nullptr; }

int ImageWidth(int image) {
  QImage* img = ImageOf(image);
  return img ? img->width() : 0;
}

int ImageHeight(int image) {
  QImage* img = ImageOf(image);
  return img ? img->height() : 0;
}

int GrabGadgetImage(int gadget, int image) {
  GadgetRec* g = FindGadget(gadget);
  if (!g) return -1;
  QImage grabbed;
  // A canvas is copied from its own image, not rendered through its widget. If it has no image,
  // grabbed stays null and the result is -1.
  if (g->kind == Gadget_Canvas) {
    if (QImage* c = CanvasImage(gadget)) grabbed = *c;
  } else {
    // The grab is in device pixels and keeps the screen's device pixel ratio. On a screen with
    // ratio 2 the stored image also has ratio 2, so Plot on it takes the painter path.
    grabbed = g->widget->grab().toImage();
  }
  if (grabbed.isNull()) return -1;
  return StoreUnderNumber(image, grabbed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int GrabWindowImage(int window, int image) {
  QWidget* frame = WindowFrameWidget(window);
  if (!frame) return -1;
  const QImage grabbed = frame->grab().toImage();
  if (grabbed.isNull()) return -1;
  return StoreUnderNumber(image, grabbed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int GetImagePixel(int image, int x, int y) {
  QImage* img = ImageOf(image);
  if (!img || !img->valid(x, y)) return 0;
  // pixelColor undoes the premultiplication, so at low alpha the colour can differ slightly from
  // the one drawn, through rounding.
  return IntFromColor(img->pixelColor(x, y), true);
}

// ---- fonts

int LoadFont(int font, const std::u16string& face, double points, int flags) {
  if (!EnsureGuiContext() || points <= 0 || points > 1000) return -1;
  const int n = ClaimNumber(font, false, g_nextFont);
  if (n < 0) return -1;
  FontRec rec;
  QFont f(ToQ(face));
  f.setPointSizeF(points);
  f.setBold((flags & Font_Bold) != 0);
  f.setItalic((flags & Font_Italic) != 0);
  f.setUnderline((flags & Font_Underline) != 0);
  if (flags & Font_HighQuality) f.setStyleStrategy(QFont::PreferQuality);
  // QFont accepts a face that is not installed and silently matches another, so the family
  // actually resolved is compared with the request. Letter case is ignored: "arial" still counts
  // as Arial.
  if (QFontInfo(f).family().compare(ToQ(face), Qt::CaseInsensitive) != 0) {
    // The system font brings its own size and style, so the requested ones are set on it again.
    QFont fallback = QFontDatabase::systemFont((flags & Font_Monospace) ? QFontDatabase::FixedFont
                                                                         : QFontDatabase::GeneralFont);
    fallback.setPointSizeF(points);
    fallback.setBold(f.bold());
    fallback.setItalic(f.italic());
    fallback.setUnderline(f.underline());
    f = fallback;
    rec.substitute = true;
  }
  if (flags & Font_Monospace) {
    // Cells are whole pixels: a fractional advance (7.8 pixels) would let a long line's glyphs
    // drift away from the columns the caret and the selection are placed on.
    const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
    // Runs after the fallback so that the font really used is measured. An advance of 7.8 rounds
    // to 8 and gets 0.2 extra spacing; 7.4 rounds to 7 and gets -0.4. An advance already whole
    // within 0.001 is left alone.
    const qreal whole = std::round(advance);
    if (whole >= 1 && std::abs(whole - advance) > 0.001) f.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
  }
  rec.font = f;
  Fonts()[n] = std::move(rec);
  return n;
}

bool IsFont(int font) { return Fonts().count(font) != 0; }

std::vector<std::u16string> FixedPitchFontFamilies() {
  std::vector<std::u16string> out;
  if (!EnsureGuiContext()) return out;
  for (const QString& family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) out.push_back(family.toStdU16String());
  return out;
}
// The prepared texts stay: they belong to the font itself, not to its number, so a window that
// loads the same font again (the next one of its kind) draws them without shaping them anew.
void FreeFont(int font) { Fonts().erase(font); }

std::u16string FontFamily(int font) {
  auto it = Fonts().find(font);
  return it == Fonts().end() ? std::u16string() : FromQ(QFontInfo(it->second.font).family());
}

bool FontIsSubstitute(int font) {
  auto it = Fonts().find(font);
  return it != Fonts().end() && it->second.substitute;
}

// ---- drawing

bool StartDrawingCanvas(int gadget, bool coversAll) {
  if (!EnsureGuiContext()) return false;
  QImage* img = CanvasImage(gadget, coversAll);
  // Noted before Begin, so it happens even when the painter then fails to start.
  if (img) NoteCanvasDrawing(gadget);
  return img && Begin(img, gadget, img);
}

bool StartDrawingImage(int image) {
  if (!EnsureGuiContext()) return false;
  QImage* img = ImageOf(image);
  return img && Begin(img, -1, img);
}

void StopDrawing() {
  if (!g_drawing) return;
  g_drawing->painter->end();
  // The canvas number is saved before reset destroys the record. The notification comes last, so
  // CanvasImageChanged runs with no drawing open and the pixels finished.
  const int canvas = g_drawing->canvas;
  g_drawing.reset();
  if (canvas >= 0) CanvasImageChanged(canvas);
}

bool IsDrawing() { return g_drawing != nullptr; }

void SetDrawingMode(int modes) {
  if (!g_drawing) return;
  // Replaces the whole set of modes; flags from an earlier call are not kept.
  g_drawing->modes = modes;
  ApplyModes();
}

int DrawingMode() { return g_drawing ? g_drawing->modes : Draw_Default; }

void SetPenWidth(int width) {
  // At least 1, because Qt treats a pen of width 0 as a special cosmetic pen that ignores scaling.
  if (g_drawing) g_drawing->penWidth = std::max(1, width);
}

void ClipDrawing(int x, int y, int width, int height) {
  // Replaces the previous clip, not intersecting with it. A negative size becomes 0, which lets
  // nothing through. While a clip is set, Plot and PlotGrid leave their direct writes and go
  // through the painter.
  if (QPainter* p = P()) p->setClipRect(x, y, std::max(0, width), std::max(0, height));
}

void ClearClip() {
  if (QPainter* p = P()) p->setClipping(false);
}

void Box(int x, int y, int width, int height, int color) {
  QPainter* p = P();
  if (!p || width <= 0 || height <= 0) return;
  if (g_drawing->modes & Draw_Outlined) {
    ShapePen(color);
    // A stroke is centred on its path, so the path moves in by half the pen. For a box 20 wide at
    // x = 10 with pen 4, the path runs from 12 to 28 and the stroke covers 10 to 30.
    const int pw = g_drawing->penWidth;
    // The outline lies inside the box, as a filled box of the same size would.
    p->drawRect(QRectF(x + pw / 2.0, y + pw / 2.0, width - pw, height - pw));
  } else {
    p->fillRect(x, y, width, height, ColorFor(color));
  }
}

void RoundBox(int x, int y, int width, int height, int radiusX, int radiusY, int color) {
  QPainter* p = P();
  if (!p || width <= 0 || height <= 0) return;
  ShapePen(color);
  // Same inset as in Box: pen 3 on a width of 20 gives a path 17 wide, and the stroke brings it
  // back to 20. Filled shapes have no stroke and need no inset.
  const double inset = (g_drawing->modes & Draw_Outlined) ? g_drawing->penWidth / 2.0 : 0.0;
  p->drawRoundedRect(QRectF(x + inset, y + inset, width - 2 * inset, height - 2 * inset), radiusX, radiusY);
}

void LineXY(int x1, int y1, int x2, int y2, int color) {
  QPainter* p = P();
  if (!p) return;
  QPen pen(ColorFor(color));
  pen.setWidth(g_drawing->penWidth);
  // A square cap extends half the pen width past each end, so thick lines chained by LineTo meet
  // at right angles without a notch in the corner.
  pen.setCapStyle(Qt::SquareCap);
  p->setPen(pen);
  p->drawLine(x1, y1, x2, y2);
}

void Circle(int x, int y, int radius, int color) { Ellipse(x, y, radius, radius, color); }

void Ellipse(int x, int y, int radiusX, int radiusY, int color) {
  QPainter* p = P();
  if (!p || radiusX <= 0 || radiusY <= 0) return;
  ShapePen(color);
  // The radii describe the path, with no inset as in Box: an outline with radius 10 and pen 4
  // reaches 12 from the centre.
  p->drawEllipse(QPointF(x, y), radiusX, radiusY);
}

void Arc(int x, int y, int width, int height, double startDegrees, double spanDegrees, int color) {
  QPainter* p = P();
  if (!p || width <= 0 || height <= 0) return;
  QPen pen(ColorFor(color));
  pen.setWidth(g_drawing->penWidth);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // Qt takes angles in sixteenths of a degree: 90 becomes 1440 and 22.5 becomes 360. A negative
  // span runs clockwise.
  p->drawArc(QRect(x, y, width, height), static_cast<int>(std::lround(startDegrees * 16)),
             static_cast<int>(std::lround(spanDegrees * 16)));
}

namespace {

// The target image when an opaque colour may be written into its rows as the word `rgba` (the
// same word in these formats): an image of device pixel ratio 1, no clip; else null.
QImage* WordTarget(const QColor& c) {
  QImage* image = g_drawing ? g_drawing->image : nullptr;
  // Alpha must be 255 because only then do the premultiplied and plain formats hold the same word;
  // half-transparent red would differ between them. An opaque colour also gives the same pixel
  // whether it blends or replaces, so the mode need not be checked. A clip rules this out since
  // direct writes bypass the painter.
  if (!image || image->devicePixelRatio() != 1.0 || P()->hasClipping() || c.alpha() != 255) return nullptr;
  const QImage::Format format = image->format();
  return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
                 format == QImage::Format_RGB32
             ? image
             : nullptr;
}

}  // namespace

void Plot(int x, int y, int color) {
  if (!g_drawing) return;
  // At ratio 1 logical and device pixels coincide, so (x, y) indexes the image directly. At ratio
  // 2 the fillRect below covers the 2 x 2 device pixels of one logical pixel. Points outside the
  // image also fall through, and the painter discards them.
  if (g_drawing->image && g_drawing->image->devicePixelRatio() == 1.0 && g_drawing->image->valid(x, y) &&
      !P()->hasClipping()) {
    QColor c = ColorFor(color);
    if (QImage* image = WordTarget(c)) {
      reinterpret_cast<QRgb*>(image->scanLine(y))[x] = c.rgba();
      return;
    }
    // setPixelColor overwrites, which suits Draw_AllChannels and opaque colours. A translucent
    // colour in Draw_AlphaBlend has to blend and so goes on to fillRect.
    if (g_drawing->modes & Draw_AllChannels || c.alpha() == 255) {
      g_drawing->image->setPixelColor(x, y, c);
      return;
    }
  }
  P()->fillRect(x, y, 1, 1, ColorFor(color));
}

void PlotGrid(double startX, double startY, double step, int width, int height, int color) {
  // Written as a negated comparison so that a NaN step is refused too; a zero or negative step
  // would never end the loops.
  if (!g_drawing || !(step >= 1)) return;
  std::vector<int> columns;
  // The columns are worked out once and reused for each row. With startX 0.5, step 2.5 and width
  // 10 the sums are 0.5, 3, 5.5 and 8, giving columns 0, 3, 5 and 8.
  for (double x = startX; x < width; x += step) columns.push_back(int(x));
  const QColor c = ColorFor(color);
  QImage* image = WordTarget(c);
  const QRgb word = c.rgba();
  const int imageWidth = image ? image->width() : 0, imageHeight = image ? image->height() : 0;
  for (double y = startY; y < height; y += step) {
    const int row = int(y);
    // Without direct access each dot goes through Plot, which handles clips, translucent colours
    // and scaled targets.
    if (!image) {
      for (const int x : columns) Plot(x, row, color);
      continue;
    }
    // Raw row access has no painter to cut it off, so rows here and columns below are checked
    // against the image.
    if (row < 0 || row >= imageHeight) continue;
    QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(row));
    for (const int x : columns)
      if (x >= 0 && x < imageWidth) line[x] = word;
  }
}

int Point(int x, int y) {
  if (!g_drawing || !g_drawing->image) return 0;
  const qreal dpr = g_drawing->image->devicePixelRatio();
  // Turns logical coordinates into device pixels: x = 10 at ratio 1.5 reads column 15. At ratio 2
  // this is the top-left of the four device pixels Plot fills.
  const int px = static_cast<int>(x * dpr), py = static_cast<int>(y * dpr);
  return g_drawing->image->valid(px, py) ? IntFromColor(g_drawing->image->pixelColor(px, py), true) : 0;
}

void MoveTo(int x, int y) {
  if (g_drawing) g_drawing->cursor = QPoint(x, y);
}

void LineTo(int x, int y, int color) {
  if (!g_drawing) return;
  LineXY(g_drawing->cursor.x(), g_drawing->cursor.y(), x, y, color);
  // The end becomes the next start, so repeated calls draw a connected path. A new drawing starts
  // with the cursor at (0, 0).
  g_drawing->cursor = QPoint(x, y);
}

void DrawingFont(int font) {
  if (!g_drawing) return;
  const QFont* f = FontOf(font);
  // An unknown number falls back to the default UI font. The record and the painter are both
  // updated, so cached text and the painter stay on the same font.
  g_drawing->font = f ? *f : QGuiApplication::font();
  P()->setFont(g_drawing->font);
}

int DrawText(int x, int y, const std::u16string& text, int color) {
  QPainter* p = P();
  // With no drawing open x comes back unchanged, so a caller that chains the returned position
  // does not move.
  if (!p) return x;
  p->setPen(ColorFor(color));
  return DrawCachedText(*p, g_drawing->font, x, y, text);
}

int TextWidth(const std::u16string& text) {
  // With a drawing open, its font and device decide the width; without one, the default UI font is
  // measured.
  if (!g_drawing && !EnsureGuiContext()) return 0;
  if (g_drawing) return CachedTextWidth(*P(), g_drawing->font, text);
  return QFontMetrics(QGuiApplication::font()).horizontalAdvance(ToQ(text));
}

bool TextFitsWithin(const std::u16string& text, int width) {
  if (!g_drawing || width < 0) return false;
  for (const char16_t c : text)
    if (c < 0x20 || c > 0x7e) return false;  // tabs, other scripts and fallback fonts are measured
  // A fixed-pitch font's text measures exactly without shaping it; else the widest glyph bounds it.
  if (const int advance = CachedUniformAsciiAdvance(*P(), g_drawing->font); advance > 0)
    return int64_t(text.size()) * advance <= width;
  // The widest glyph gives an upper bound: 10 characters at 12 pixels need at most 120, so width
  // 130 answers true and 100 false, even if the real text is narrower. The product is 64-bit so a
  // very long text cannot overflow it. A result of 0 or less gives no bound and answers false.
  const int widest = CachedMaxCharWidth(*P(), g_drawing->font);
  return widest > 0 && int64_t(text.size()) * widest <= width;
}

// The height comes from the font alone, so line breaks in the text do not add to it. In a drawing
// it is measured for the painter's device, which matters on a printer's resolution.
int TextHeight(const std::u16string&) {
  if (!g_drawing && !EnsureGuiContext()) return 0;
  const QFont f = g_drawing ? g_drawing->font : QGuiApplication::font();
  return g_drawing ? QFontMetrics(f, P()->device()).height() : QFontMetrics(f).height();
}

void DrawImage(int image, int x, int y) {
  QPainter* p = P();
  QImage* img = ImageOf(image);
  // The target is not drawn onto itself, as the painter would read pixels it is writing. Testing p
  // first also guarantees that g_drawing exists.
  if (p && img && img != g_drawing->image) p->drawImage(x, y, *img);
}

void DrawImageScaled(int image, int x, int y, int width, int height) {
  QPainter* p = P();
  QImage* img = ImageOf(image);
  if (!p || !img || img == g_drawing->image || width <= 0 || height <= 0) return;
  // The hint stays on for the rest of this drawing; ApplyModes does not reset it.
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  p->drawImage(QRect(x, y, width, height), *img);
}

double DisplayScale() { return g_scaleOverride > 0 ? g_scaleOverride : 1.0; }
// Zero and negative values are stored as 0, which DisplayScale takes as no override.
void SetDisplayScaleForTests(double scale) { g_scaleOverride = scale > 0 ? scale : 0.0; }

double ScreenPixelScale() {
  if (!EnsureGuiContext()) return 1.0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1.0;
  // Both ways a system expresses scaling are multiplied: ratio 2 at 96 dots per inch gives 2,
  // ratio 1 at 144 gives 1.5.
  return screen->devicePixelRatio() * screen->logicalDotsPerInch() / 96.0;
}

}  // namespace Ui
