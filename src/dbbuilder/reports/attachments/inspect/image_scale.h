// Thumbnails: their size, a smooth area-averaging downscale, and PNG encoding.
//
// The downscale gives every target pixel the mean of the source area it covers (fractional
// edges weighted by their share), in premultiplied alpha so that transparent pixels do not
// darken their neighbours. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"

namespace Dbb {

constexpr int64_t kThumbnailSide = 128;

// The thumbnail's size: the image's own when both sides are at most 128; otherwise the longer
// side becomes 128 and the other side × 128 / the longer, rounded half up, at least 1.
void ThumbnailSize(int64_t width, int64_t height, int64_t* outWidth, int64_t* outHeight);

// The image reduced to width × height (each at most the source's own).
DecodedImage DownscaleArea(const DecodedImage& source, int64_t width, int64_t height);

// RGBA pixels as PNG bytes; "" when encoding fails.
std::string EncodePng(const DecodedImage& image);

}  // namespace Dbb
