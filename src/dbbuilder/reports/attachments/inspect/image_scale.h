// Thumbnails: their size, a smooth area-averaging downscale, and PNG encoding.
//
// The downscale gives every target pixel the mean of the source area it covers (fractional
// edges weighted by their share), in premultiplied alpha so that transparent pixels do not
// darken their neighbours. It takes the source row by row, so a decoder that streams rows never
// holds the whole picture. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"

namespace Dbb {

constexpr int64_t kThumbnailSide = 128;

// The thumbnail's size: the image's own when both sides are at most 128; otherwise the longer
// side becomes 128 and the other side × 128 / the longer, rounded half up, at least 1.
void ThumbnailSize(int64_t width, int64_t height, int64_t* outWidth, int64_t* outHeight);

// The area-averaging reduction of a picture handed over row by row (top down, each row once):
// it keeps one row of sums per target row, never the source picture.
class AreaDownscaler {
 public:
  // Target width × height, each at most the source's own.
  AreaDownscaler(int64_t sourceWidth, int64_t sourceHeight, int64_t width, int64_t height);
  AreaDownscaler(const AreaDownscaler&) = delete;
  AreaDownscaler& operator=(const AreaDownscaler&) = delete;
  void AddRow(int64_t y, const unsigned char* rgba);
  DecodedImage Finish() const;

 private:
  struct Span {
    int64_t first = 0;
    std::vector<float> weights;  // of the source indexes from `first` on; they sum to 1
  };
  static std::vector<Span> AreaSpans(int64_t source, int64_t target);
  int64_t sourceWidth_, width_, height_;
  std::vector<Span> xs_, ys_;
  std::vector<float> across_, sums_;
  size_t nextTarget_ = 0;
};

// The image reduced to width × height (each at most the source's own).
DecodedImage DownscaleArea(const DecodedImage& source, int64_t width, int64_t height);

// RGBA pixels as PNG bytes; "" when encoding fails.
std::string EncodePng(const DecodedImage& image);

}  // namespace Dbb
