// The image module of DB Builder: encoded bytes of PNG, JPEG, GIF, TIFF, BMP or TGA in, RGBA
// pixels out (4 bytes a pixel, rows top down, alpha not premultiplied). The attachments take
// their image size and thumbnail from it and the report renderer its pictures.
//
// PNG, JPEG, GIF and TIFF go through their libraries, with every library message silenced and
// every error turned into a false answer; BMP and TGA are read here. The format is found from the
// bytes (TGA, which has no signature, when nothing else matched). Every header is checked against
// `maxPixels` before any pixel buffer is allocated, so a hostile header naming 100,000 × 100,000
// pixels costs nothing. Any thread; nothing is shared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Dbb {

// Attachments above this many pixels are not decoded: no size, no thumbnail.
constexpr int64_t kMaxAttachmentImagePixels = 100'000'000;

struct DecodedImage {
  int64_t width = 0, height = 0;
  std::string rgba;  // width * height * 4 bytes
  // The picture's own size: larger than width × height only for a reduced decode (below).
  int64_t sourceWidth = 0, sourceHeight = 0;
};

// True with `out` filled when the bytes are a whole image of a known format of at most maxPixels
// pixels; false (out emptied) for anything else: unknown, truncated, corrupt, too large.
// With reduceForSide above 0 a decoder may give a smaller copy whose longer side is still at least
// twice that many pixels (JPEG decodes at 1/2, 1/4 or 1/8 scale, far cheaper for photos); the
// thumbnails ask for it.
bool DecodeImageBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out, int64_t reduceForSide = 0);

// A picture handed over row by row, top down: first begin(width, height, sourceWidth,
// sourceHeight) of the rows to come (false stops the decode), then row(y, rgba) for each.
struct ImageRowSink {
  std::function<bool(int64_t width, int64_t height, int64_t sourceWidth, int64_t sourceHeight)> begin;
  std::function<void(int64_t y, const unsigned char* rgba)> row;
};
// DecodeImageBytes without the whole picture in memory where the format allows: PNG (not
// interlaced) and JPEG hand each row over as it is decoded; other formats are decoded whole
// first. False when the bytes are not a whole picture (rows may have been handed over already).
bool DecodeImageRows(std::string_view bytes, int64_t maxPixels, int64_t reduceForSide, const ImageRowSink& sink);

// The decoders one by one (the same contract as DecodeImageBytes, for bytes known to be that format).
bool DecodePngBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out);
bool DecodeJpegBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out, int64_t reduceForSide = 0);
bool DecodeGifBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out);
bool DecodeTiffBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out);
bool DecodeBmpBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out);
bool DecodeTgaBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out);

// Whether width × height (each above 0) is within maxPixels, and small enough to allocate.
bool ImageSizeAllowed(int64_t width, int64_t height, int64_t maxPixels);

}  // namespace Dbb
