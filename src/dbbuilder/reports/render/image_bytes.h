// What a report needs to know of encoded image bytes before drawing them: the format and the
// pixel size read from the header (PNG's IHDR, JPEG's frame marker), and the decoder of the
// image module for every other format.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Dbb {

enum ReportImageFormat : int { ImageFormat_Unknown = 0, ImageFormat_Png = 1, ImageFormat_Jpeg = 2 };

// The format and pixel size of PNG or JPEG bytes; Unknown (and nothing written) for other bytes
// or a header that is cut short or names a size of 0.
int SniffImageBytes(std::string_view bytes, int64_t* width, int64_t* height);

// Decodes image bytes of any format into RGBA pixels (4 bytes a pixel, rows top down). Filled by
// the image module; empty: nothing decodes.
inline std::function<bool(std::string_view bytes, int64_t* width, int64_t* height, std::string* rgba)>
    G_ReportDecodeImage;

}  // namespace Dbb
