// Image headers: see image_bytes.h.
#include "dbbuilder/reports/render/image_bytes.h"

#include <zlib.h>

#include <utility>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"

namespace Dbb {

namespace {

// Reads the format and pixel size of PNG and JPEG bytes from their headers, and decides whether
// such bytes can be embedded unchanged. Both embedding checks start from SniffImageBytes and the
// shared pixel limit; the PNG check then walks the chunks and inflates the image data through a
// fixed buffer, counting bytes as it goes. Full decoding is left to the image module under the
// same limit. Be32 and Be16 do not check bounds, so their callers test the size first.
uint32_t Be32(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint32_t Be16(std::string_view b, size_t at) { return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1])); }

bool Store(uint32_t w, uint32_t h, int64_t* width, int64_t* height) {
  if (w == 0 || h == 0) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

}  // namespace

int SniffImageBytes(std::string_view b, int64_t* width, int64_t* height) {
  static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes cover the signature, the first chunk's length and type, and the width and height at
  // offsets 16 and 20.
  if (b.size() >= 24 && b.substr(0, 8) == kPng && b.substr(12, 4) == "IHDR")
    return Store(Be32(b, 16), Be32(b, 20), width, height) ? ImageFormat_Png : ImageFormat_Unknown;
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return ImageFormat_Unknown;
  // Segments after the start marker, up to the first frame header.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return ImageFormat_Unknown;
    const uint8_t marker = uint8_t(b[at + 1]);
    // Extra 0xFF bytes may fill the space before a marker, so only one byte is skipped and the
    // next is tried as the start.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // These markers stand alone, with no length field after them.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    // The length counts its own two bytes; a smaller value cannot be right.
    if (length < 2) return ImageFormat_Unknown;
    // C4, C8 and CC lie within the range of frame markers but are not frame headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size() || at + 2 + length > b.size()) return ImageFormat_Unknown;
      // A frame header stores the height before the width.
      return Store(Be16(b, at + 7), Be16(b, at + 5), width, height) ? ImageFormat_Jpeg : ImageFormat_Unknown;
    }
    at += 2 + length;
  }
  return ImageFormat_Unknown;
}

bool JpegSoundForEmbedding(std::string_view b) {
  int64_t width = 0, height = 0;
  return SniffImageBytes(b, &width, &height) == ImageFormat_Jpeg && !ReportImageTooLarge(width, height) &&
         b.find(std::string_view("\xFF\xDA", 2)) != std::string_view::npos;
}

bool PngSoundForEmbedding(std::string_view b) {
  int64_t width = 0, height = 0;
  if (SniffImageBytes(b, &width, &height) != ImageFormat_Png || ReportImageTooLarge(width, height)) return false;
  // The signature's 8 bytes plus the whole IHDR chunk's 25 (length, type, 13 data bytes,
  // checksum).
  if (b.size() < 33) return false;
  const uint8_t depth = uint8_t(b[24]), type = uint8_t(b[25]);
  if (uint8_t(b[26]) != 0 || uint8_t(b[27]) != 0 || uint8_t(b[28]) != 0) return false;  // methods, interlace
  int channels = 0;
  switch (type) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
  }
  const bool depthOk = type == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                       : type == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                                   : (depth == 8 || depth == 16);
  if (!depthOk) return false;
  // Rows are padded to whole bytes: 10 pixels of 8-bit RGB take 1 + 30 bytes, 10 pixels of 1-bit
  // grey take 1 + 2.
  const int64_t rowBytes = 1 + (width * channels * depth + 7) / 8;  // with its filter byte
  const int64_t expected = rowBytes * height;

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  unsigned char out[1 << 15];
  int64_t produced = 0;
  bool palette = false, sawData = false, ended = false, ok = true;
  size_t at = 8;
  while (ok && at + 12 <= b.size()) {
    const uint32_t length = Be32(b, at);
    // The loop condition leaves at least 12 bytes here, so the subtraction cannot wrap, while
    // adding the length to the offset first might.
    if (length > b.size() - at - 12) {
      ok = false;
      break;
    }
    const std::string_view type4 = b.substr(at + 4, 4);
    const auto* body = reinterpret_cast<const Bytef*>(b.data() + at + 4);
    // A chunk's checksum covers its type and data but not its length field, hence the 4 extra
    // bytes.
    if (uint32_t(crc32(0, body, uInt(length + 4))) != Be32(b, at + 8 + length)) {
      ok = false;
      break;
    }
    if (type4 == "PLTE") palette = true;
    if (type4 == "IDAT") {
      // Refuses data after the compressed stream has ended, and palette pixels that come before
      // their palette.
      if (ended || (type == 3 && !palette)) {
        ok = false;
        break;
      }
      sawData = true;
      // The IDAT chunks together hold one compressed stream, so z keeps its state from chunk to
      // chunk.
      z.next_in = const_cast<Bytef*>(body + 4);
      z.avail_in = length;
      while (ok && z.avail_in > 0 && !ended) {
        z.next_out = out;
        z.avail_out = sizeof out;
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) ok = false;
        const int64_t n = int64_t(sizeof out - z.avail_out);
        // Every row starts with a filter byte of 0..4.
        for (int64_t i = 0; ok && i < n; ++i) {
          // The position counts from the start of all output, so a row may begin anywhere in the
          // buffer.
          if ((produced + i) % rowBytes == 0 && out[i] > 4) ok = false;
        }
        produced += n;
        // Stops at the first buffer beyond the promised size, so a small stream that inflates
        // hugely costs little.
        if (produced > expected) ok = false;
        if (r == Z_STREAM_END) ended = true;
        // No progress without more input; the next IDAT chunk may bring it.
        if (r == Z_BUF_ERROR && n == 0) break;
      }
    }
    if (type4 == "IEND") break;
    at += 12 + length;
  }
  inflateEnd(&z);
  // A stream that ends early, or fills the rows without reaching its end, fails too.
  return ok && sawData && ended && produced == expected;
}

bool DecodeReportImage(std::string_view bytes, int64_t* width, int64_t* height, std::string* rgba) {
  DecodedImage image;
  // The outputs are written only after a successful decode.
  if (!DecodeImageBytes(bytes, kMaxReportImagePixels, &image)) return false;
  *width = image.width;
  *height = image.height;
  *rgba = std::move(image.rgba);
  return true;
}

}  // namespace Dbb
