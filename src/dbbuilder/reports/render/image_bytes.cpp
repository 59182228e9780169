// Image headers: see image_bytes.h.
#include "dbbuilder/reports/render/image_bytes.h"

namespace Dbb {

namespace {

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
  if (b.size() >= 24 && b.substr(0, 8) == kPng && b.substr(12, 4) == "IHDR")
    return Store(Be32(b, 16), Be32(b, 20), width, height) ? ImageFormat_Png : ImageFormat_Unknown;
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return ImageFormat_Unknown;
  // Segments after the start marker, up to the first frame header.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return ImageFormat_Unknown;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    if (length < 2) return ImageFormat_Unknown;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return ImageFormat_Unknown;
      return Store(Be16(b, at + 7), Be16(b, at + 5), width, height) ? ImageFormat_Jpeg : ImageFormat_Unknown;
    }
    at += 2 + length;
  }
  return ImageFormat_Unknown;
}

}  // namespace Dbb
