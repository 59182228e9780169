// Thumbnail size, area-averaging downscale and PNG encoding; see image_scale.h.
#include "dbbuilder/reports/attachments/inspect/image_scale.h"

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <png.h>

namespace Dbb {
namespace {

// Everything the encoder allocates lives here, in the frame of EncodePng and so outside the
// function that libpng jumps back into. A jump therefore skips no destructor, and this one frees
// the libpng structures on success and failure alike.
struct PngWriteState {
  std::string bytes;
  std::vector<png_bytep> rows;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteState() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// RunPngWrite, which then answers false.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}
void PngWrite(png_structp png, png_bytep data, size_t n) {
  static_cast<PngWriteState*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), n);
}
void PngFlush(png_structp) {}

bool RunPngWrite(PngWriteState* s, const DecodedImage* image) {
  s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!s->png) return false;
  s->info = png_create_info_struct(s->png);
  if (!s->info) return false;
  // Must be set before the calls below, since any of them may report an error by jumping here. No
  // local with a destructor may be added after this point, as a jump would pass over it.
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_write_fn(s->png, s, PngWrite, PngFlush);
  png_set_IHDR(s->png, s->info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  // The row pointers point into the image's own pixels, so nothing is copied; the cast is there
  // because libpng takes non-const rows.
  s->rows.resize(static_cast<size_t>(image->height));
  for (int64_t y = 0; y < image->height; ++y)
    s->rows[static_cast<size_t>(y)] =
        reinterpret_cast<png_bytep>(const_cast<char*>(image->rgba.data() + static_cast<size_t>(y * image->width * 4)));
  png_write_image(s->png, s->rows.data());
  png_write_end(s->png, nullptr);
  return true;
}

}  // namespace

void ThumbnailSize(int64_t width, int64_t height, int64_t* outWidth, int64_t* outHeight) {
  if (width <= kThumbnailSide && height <= kThumbnailSide) {
    *outWidth = width;
    *outHeight = height;
    return;
  }
  const int64_t longer = std::max(width, height), shorter = std::min(width, height);
  // Adding half the divisor before dividing rounds half up in whole numbers: 256 × 129 gives (129
  // × 256 + 256) / 512 = 65 for the exact 64.5. For 10,000 × 10 the division gives 0, which the
  // max lifts to 1.
  const int64_t other = std::max<int64_t>(1, (shorter * kThumbnailSide * 2 + longer) / (longer * 2));
  *outWidth = width >= height ? kThumbnailSide : other;
  *outHeight = width >= height ? other : kThumbnailSide;
}

// For each target index, the source indexes it covers and their shares. Source 5 to target 2 has
// scale 2.5: target 0 takes indexes 0, 1, 2 with 0.4, 0.4, 0.2, and target 1 starts at index 2
// with 0.2, 0.4, 0.4. Index 2 is shared, which is why AddRow may feed two target rows.
std::vector<AreaDownscaler::Span> AreaDownscaler::AreaSpans(int64_t source, int64_t target) {
  std::vector<Span> spans(static_cast<size_t>(target));
  const double scale = static_cast<double>(source) / static_cast<double>(target);
  for (int64_t t = 0; t < target; ++t) {
    const double from = t * scale, to = std::min<double>((t + 1) * scale, static_cast<double>(source));
    Span& s = spans[static_cast<size_t>(t)];
    s.first = static_cast<int64_t>(from);
    for (int64_t i = s.first; i < source && static_cast<double>(i) < to; ++i)
      s.weights.push_back(static_cast<float>((std::min<double>(to, i + 1) - std::max<double>(from, i)) / scale));
  }
  return spans;
}

AreaDownscaler::AreaDownscaler(int64_t sourceWidth, int64_t sourceHeight, int64_t width, int64_t height)
    : sourceWidth_(sourceWidth),
      width_(width),
      height_(height),
      xs_(AreaSpans(sourceWidth, width)),
      ys_(AreaSpans(sourceHeight, height)),
      across_(static_cast<size_t>(width * 4)),
      sums_(static_cast<size_t>(width * height * 4), 0.0f) {}

void AreaDownscaler::AddRow(int64_t sy, const unsigned char* row) {
  // The target rows this source row feeds (at most two), skipping those already done.
  while (nextTarget_ < ys_.size() && ys_[nextTarget_].first + int64_t(ys_[nextTarget_].weights.size()) <= sy) ++nextTarget_;
  bool any = false;
  for (size_t t = nextTarget_; t < ys_.size() && ys_[t].first <= sy && !any; ++t) any = sy - ys_[t].first < int64_t(ys_[t].weights.size());
  if (!any) return;
  // The row is reduced across once into across_, and that result is then added to each target row
  // it feeds.
  for (int64_t tx = 0; tx < width_; ++tx) {
    float r = 0, g = 0, b = 0, a = 0;
    const Span& s = xs_[static_cast<size_t>(tx)];
    for (size_t k = 0; k < s.weights.size(); ++k) {
      const unsigned char* p = row + (s.first + int64_t(k)) * 4;
      // Colour is weighted by alpha as well as by area, so a fully transparent pixel adds nothing
      // to the colour sums.
      const float wa = s.weights[k] * p[3];
      r += wa * p[0];
      g += wa * p[1];
      b += wa * p[2];
      a += wa;
    }
    float* c = &across_[static_cast<size_t>(tx * 4)];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
  }
  for (size_t t = nextTarget_; t < ys_.size() && ys_[t].first <= sy; ++t) {
    const int64_t k = sy - ys_[t].first;
    if (k >= int64_t(ys_[t].weights.size())) continue;
    const float w = ys_[t].weights[static_cast<size_t>(k)];
    // sums_ holds the target rows one after another, four floats a pixel: three alpha-weighted
    // colours, then alpha.
    float* dst = &sums_[t * static_cast<size_t>(width_ * 4)];
    for (int64_t i = 0; i < width_ * 4; ++i) dst[i] += across_[static_cast<size_t>(i)] * w;
  }
}

DecodedImage AreaDownscaler::Finish() const {
  DecodedImage out;
  out.width = out.sourceWidth = width_;
  out.height = out.sourceHeight = height_;
  out.rgba.resize(static_cast<size_t>(width_ * height_ * 4));
  for (int64_t i = 0; i < width_ * height_; ++i) {
    const float* c = &sums_[static_cast<size_t>(i * 4)];
    auto* p = reinterpret_cast<unsigned char*>(&out.rgba[static_cast<size_t>(i * 4)]);
    const float a = c[3];
    // Dividing by the alpha sum undoes the weighting. One opaque red pixel and one transparent
    // pixel in equal shares give red 32512.5 and alpha 127.5, so the result is red 255 at alpha
    // 128: half see-through, not darker. Where alpha is 0 there is no colour to recover, and the
    // division is avoided.
    for (int k = 0; k < 3; ++k) p[k] = a > 0 ? static_cast<unsigned char>(std::clamp(c[k] / a + 0.5f, 0.0f, 255.0f)) : 0;
    p[3] = static_cast<unsigned char>(std::clamp(a + 0.5f, 0.0f, 255.0f));
  }
  return out;
}

DecodedImage DownscaleArea(const DecodedImage& source, int64_t width, int64_t height) {
  // Only reductions are done; an empty or larger target gives an empty image.
  if (width <= 0 || height <= 0 || width > source.width || height > source.height) return {};
  AreaDownscaler down(source.width, source.height, width, height);
  for (int64_t y = 0; y < source.height; ++y)
    down.AddRow(y, reinterpret_cast<const unsigned char*>(source.rgba.data()) + static_cast<size_t>(y * source.width * 4));
  return down.Finish();
}

std::string EncodePng(const DecodedImage& image) {
  // The row pointers are computed from width and height alone, so the buffer must have exactly the
  // matching size.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != static_cast<size_t>(image.width * image.height * 4))
    return {};
  PngWriteState s;
  if (!RunPngWrite(&s, &image)) return {};
  // The bytes are a member of `s`, not a local of their own, so without the move they would be
  // copied.
  return std::move(s.bytes);
}

}  // namespace Dbb
