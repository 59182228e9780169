// What a report needs to know of encoded image bytes before drawing them: the format and the
// pixel size read from the header (PNG's IHDR, JPEG's frame marker), and the decoder of the
// image module for every other format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

// A report image larger than this many pixels is not decoded (it shows the placeholder): a
// hostile header cannot make a page allocate gigabytes.
constexpr int64_t kMaxReportImagePixels = int64_t(64) << 20;
constexpr bool ReportImageTooLarge(int64_t width, int64_t height) {
  return width > kMaxReportImagePixels || height > kMaxReportImagePixels || width * height > kMaxReportImagePixels;
}

enum ReportImageFormat : int { ImageFormat_Unknown = 0, ImageFormat_Png = 1, ImageFormat_Jpeg = 2 };

// The format and pixel size of PNG or JPEG bytes; Unknown (and nothing written) for other bytes
// or a header (PNG's IHDR, JPEG's whole frame segment) that is cut short or names a size of 0.
int SniffImageBytes(std::string_view bytes, int64_t* width, int64_t* height);

// Whether PNG bytes are whole and sound enough to embed as they are: every chunk's checksum, the
// header's type and depth, a palette where one is needed, and image data that inflates to exactly
// the rows the header names, each with a known filter (read in a fixed buffer, nothing kept).
// Interlaced pictures are not embedded. The PDF library hands PNG data to a decoder that ends the
// program on a broken stream, so only checked bytes may reach it.
bool PngSoundForEmbedding(std::string_view bytes);
// JPEG bytes are embedded as they are when their frame header is whole and a scan follows.
bool JpegSoundForEmbedding(std::string_view bytes);

// Decodes image bytes of any format the attachments' decoder reads into RGBA pixels (4 bytes a
// pixel, rows top down), at most kMaxReportImagePixels; false when they do not decode.
bool DecodeReportImage(std::string_view bytes, int64_t* width, int64_t* height, std::string* rgba);

}  // namespace Dbb
