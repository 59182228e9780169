// The BMP and TGA readers of the image module; see image_decode.h.
//
// BMP: the core (12-byte) and info (40, 52, 56, 108, 124-byte) headers; 1, 4 and 8 bits through
// the palette, 16 (5-5-5 or bit fields), 24 and 32 bits (BGRx, or bit fields with alpha where
// the header names an alpha mask); bottom-up and top-down rows; RLE8 and RLE4.
// TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11) pictures, raw or run-length
// encoded, 8, 15, 16, 24 and 32 bits, any of the four origins.
// Every offset and count is checked against the bytes before it is used.
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"

namespace Dbb {
namespace {

// Bytes are combined by hand, so the result does not depend on the machine's byte order. The
// caller must have checked that the bytes exist.
uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned before the shift, because as an int a value of 128 or more
// would reach the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// One colour channel of a bit-field pixel, scaled to 0..255 (a zero mask gives `none`).
unsigned Channel(uint32_t pixel, uint32_t mask, unsigned none) {
  if (!mask) return none;
  // For mask 0x7C00 the shift is 10 and the maximum 31, so a field of 31 becomes 255 and a field
  // of 15 becomes 15 * 255 / 31 = 123.
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255u / max);
}

// The default is opaque black, which is also the colour given for an index outside a palette.
struct Rgba {
  unsigned char r = 0, g = 0, b = 0, a = 255;
};

// Nothing is checked here: out->width must be set, rgba sized, and x and y inside the picture
// before the call.
void Put(DecodedImage* out, int64_t x, int64_t y, Rgba c) {
  unsigned char* p = reinterpret_cast<unsigned char*>(&out->rgba[static_cast<size_t>((y * out->width + x) * 4)]);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// --- BMP -----------------------------------------------------------------------------------

struct BmpInfo {
  int64_t width = 0, height = 0;
  bool topDown = false;
  unsigned bpp = 0, compression = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // r g b a
  std::vector<Rgba> palette;
  size_t pixels = 0;  // offset of the pixel data
};

// Fills in the geometry, masks and palette, and checks only that the bytes it reads exist. Picture
// size and compression are judged afterwards by DecodeBmpBytes.
bool ReadBmpHeader(std::string_view bytes, BmpInfo* b) {
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // The 14-byte file header plus the shortest, 12-byte info header make 26 bytes, enough for the
  // fixed offsets up to d + 25.
  if (n < 26) return false;
  b->pixels = Le32(d + 10);
  const uint32_t header = Le32(d + 14);
  size_t paletteAt = 14 + header;
  unsigned entryBytes = 4;
  uint32_t colours = 0;
  if (header == 12) {
    b->width = Le16(d + 18);
    // The 16-bit height is read as signed, so that a negative value reaches the top-down test
    // below.
    b->height = static_cast<int16_t>(Le16(d + 20));
    b->bpp = Le16(d + 24);
    // Palette entries after the core header are three bytes, without the fourth padding byte of
    // the later headers.
    entryBytes = 3;
  } else if (header >= 40 && n >= 14 + size_t(header)) {
    b->width = static_cast<int32_t>(Le32(d + 18));
    b->height = static_cast<int32_t>(Le32(d + 22));
    b->bpp = Le16(d + 28);
    b->compression = Le32(d + 30);
    colours = Le32(d + 46);
    if (b->compression == 3 || b->compression == 6) {
      // Masks inside a longer header, or right after the 40-byte one.
      const size_t at = 54;
      // The fourth mask is alpha. It is read for compression 6 or a header of at least 56 bytes;
      // otherwise it stays zero and the pixels come out opaque.
      const unsigned count = b->compression == 6 || header >= 56 ? 4 : 3;
      if (n < at + count * 4) return false;
      for (unsigned i = 0; i < count; ++i) b->masks[i] = Le32(d + at + i * 4);
      // After a 40-byte header the masks stand between header and palette: three of them move the
      // palette from offset 54 to 66.
      if (header == 40) paletteAt += count * 4;
    } else if (header >= 56) {
      b->masks[3] = 0;  // alpha only with bit fields
    }
  } else {
    return false;
  }
  // A negative height marks rows stored top-down. The field is already 64 bits wide, so negating
  // the smallest 32-bit value does not overflow.
  if (b->height < 0) {
    b->topDown = true;
    b->height = -b->height;
  }
  if (b->bpp <= 8 && b->bpp) {
    // A count of zero, or one larger than the depth can address, becomes the full palette: 16
    // entries at 4 bits, 256 at 8.
    if (!colours || colours > (1u << b->bpp)) colours = 1u << b->bpp;
    if (paletteAt + size_t(colours) * entryBytes > n) return false;
    b->palette.resize(colours);
    for (uint32_t i = 0; i < colours; ++i) {
      const unsigned char* e = d + paletteAt + size_t(i) * entryBytes;
      // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
      b->palette[i] = {e[2], e[1], e[0], 255};
    }
  }
  return true;
}

Rgba PaletteColour(const BmpInfo& b, unsigned index) { return index < b.palette.size() ? b.palette[index] : Rgba{}; }

bool ReadBmpRows(std::string_view bytes, const BmpInfo& b, DecodedImage* out) {
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
  // 12 bytes.
  const int64_t stride = ((b.width * b.bpp + 31) / 32) * 4;
  // The offset is tested first because the unsigned subtraction after it would wrap. This one test
  // covers the whole loop, as each pixel read stays inside its row's stride.
  if (b.pixels > bytes.size() || stride * b.height > int64_t(bytes.size() - b.pixels)) return false;
  const bool fields = b.compression == 3 || b.compression == 6;
  for (int64_t row = 0; row < b.height; ++row) {
    const unsigned char* s = d + b.pixels + row * stride;
    const int64_t y = b.topDown ? row : b.height - 1 - row;
    for (int64_t x = 0; x < b.width; ++x) {
      Rgba c;
      switch (b.bpp) {
        // The leftmost pixel sits in the highest bit, and at 4 bits in the high half of the byte.
        case 1: c = PaletteColour(b, (s[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: c = PaletteColour(b, (s[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
        case 8: c = PaletteColour(b, s[x]); break;
        case 16: {
          const uint32_t p = Le16(s + x * 2);
          // Without bit fields a 16-bit pixel is 5-5-5: red in bits 10 to 14, green in 5 to 9,
          // blue in 0 to 4.
          const uint32_t r = fields ? b.masks[0] : 0x7C00, g = fields ? b.masks[1] : 0x03E0, bl = fields ? b.masks[2] : 0x001F;
          c = {static_cast<unsigned char>(Channel(p, r, 0)), static_cast<unsigned char>(Channel(p, g, 0)),
               static_cast<unsigned char>(Channel(p, bl, 0)), static_cast<unsigned char>(Channel(p, fields ? b.masks[3] : 0, 255))};
          break;
        }
        case 24: c = {s[x * 3 + 2], s[x * 3 + 1], s[x * 3], 255}; break;
        case 32: {
          const uint32_t p = Le32(s + x * 4);
          if (fields)
            c = {static_cast<unsigned char>(Channel(p, b.masks[0], 0)), static_cast<unsigned char>(Channel(p, b.masks[1], 0)),
                 static_cast<unsigned char>(Channel(p, b.masks[2], 0)), static_cast<unsigned char>(Channel(p, b.masks[3], 255))};
          else
            c = {s[x * 4 + 2], s[x * 4 + 1], s[x * 4], 255};
          break;
        }
        // A depth such as 2 gets a palette from the header reader and passes the earlier checks,
        // so it is refused here.
        default: return false;
      }
      Put(out, x, y, c);
    }
  }
  return true;
}

// RLE8 (bpp 8) and RLE4 (bpp 4): runs and absolute stretches, end of line, end of picture and
// position jumps; pixels never written stay transparent black.
bool ReadBmpRle(std::string_view bytes, const BmpInfo& b, DecodedImage* out) {
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t at = b.pixels;
  int64_t x = 0, row = 0;
  const bool four = b.bpp == 4;
  // Clearing sets alpha to 0 as well, unlike the opaque default of Rgba.
  std::memset(out->rgba.data(), 0, out->rgba.size());
  auto put = [&](unsigned index) {
    // Pixels beyond the right edge are dropped while x keeps counting, so an overlong run does not
    // spill into the next row.
    if (x < b.width && row < b.height) Put(out, x, b.topDown ? row : b.height - 1 - row, PaletteColour(b, index));
    ++x;
  };
  while (at + 2 <= n) {
    const unsigned count = d[at], value = d[at + 1];
    at += 2;
    if (count) {
      // In RLE4 the two halves of the byte alternate, high half first: count 3 with value 0x12
      // writes indexes 1, 2, 1.
      for (unsigned i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (at + 2 > n) return false;
      // The jump is relative to the current position, right and then onward in file row order, so
      // it moves up the picture when rows are stored bottom-up.
      x += d[at];
      row += d[at + 1];
      at += 2;
    } else {
      // In RLE4 a stretch of 5 pixels takes 3 bytes, and the step below then advances by 4 because
      // of the padding.
      const size_t data = four ? (value + 1) / 2 : value;
      if (at + data > n) return false;
      for (unsigned i = 0; i < value; ++i) put(four ? (i % 2 ? d[at + i / 2] & 15 : d[at + i / 2] >> 4) : d[at + i]);
      at += (data + 1) & ~size_t(1);  // absolute stretches are padded to a word
    }
    // Once the last row is passed the picture is complete, even without an end-of-picture code.
    if (row >= b.height) return true;
  }
  // Data that stops without an end code is accepted if at least one row was finished; the rest
  // stays transparent.
  return row > 0;
}

// --- TGA -----------------------------------------------------------------------------------

struct TgaHeader {
  // DecodeTgaBytes fills this record by position, so the order of the fields must match its
  // initialiser.
  unsigned idLength, mapType, type, mapFirst, mapLength, mapEntryBits, width, height, depth, descriptor;
};

Rgba TgaColour(const unsigned char* p, unsigned bits, bool alpha) {
  switch (bits) {
    case 8: return {p[0], p[0], p[0], 255};
    case 15:
    case 16: {
      const unsigned v = Le16(p);
      // Each five-bit channel is scaled so that 31 becomes 255. The top bit serves as alpha only
      // for 16-bit pixels whose header declares alpha bits.
      return {static_cast<unsigned char>(((v >> 10) & 31) * 255 / 31), static_cast<unsigned char>(((v >> 5) & 31) * 255 / 31),
              static_cast<unsigned char>((v & 31) * 255 / 31), static_cast<unsigned char>(bits == 16 && alpha && !(v & 0x8000) ? 0 : 255)};
    }
    case 24: return {p[2], p[1], p[0], 255};
    default: return {p[2], p[1], p[0], alpha ? p[3] : static_cast<unsigned char>(255)};
  }
}

}  // namespace

bool DecodeBmpBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out) {
  *out = {};
  BmpInfo b;
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M' || !ReadBmpHeader(bytes, &b)) return false;
  // This comes before the buffer is sized: it rejects zero or negative sides and keeps the byte
  // count below within range.
  if (!ImageSizeAllowed(b.width, b.height, maxPixels)) return false;
  // Each run-length code is accepted with its own depth only, 1 with 8 bits and 2 with 4; other
  // pairings fail on the next line.
  const bool rle = (b.compression == 1 && b.bpp == 8) || (b.compression == 2 && b.bpp == 4);
  if (!rle && b.compression != 0 && b.compression != 3 && b.compression != 6) return false;
  // This also stops a depth of 0, for which the header reader builds no palette.
  if (b.bpp <= 8 && b.palette.empty()) return false;
  out->width = b.width;
  out->height = b.height;
  out->rgba.resize(static_cast<size_t>(b.width * b.height * 4));
  if (rle ? ReadBmpRle(bytes, b, out) : ReadBmpRows(bytes, b, out)) return true;
  *out = {};
  return false;
}

// TGA data has no leading signature, which is why DecodeImageBytes tries it last and why the
// header fields are checked so closely here.
bool DecodeTgaBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out) {
  *out = {};
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 18) return false;
  const TgaHeader h{d[0], d[1], d[2], Le16(d + 3), Le16(d + 5), d[7], Le16(d + 12), Le16(d + 14), d[16], d[17]};
  // The low three bits give the kind and bit 3 the run-length form: type 10 is 8 + 2, true colour
  // in runs.
  const unsigned base = h.type & 7u;
  const bool rle = h.type & 8u;
  if (h.mapType > 1 || (h.type & ~11u) || base < 1 || base > 3 || (base == 1 && h.mapType != 1)) return false;
  const bool depthOk = base == 1 ? (h.depth == 8 || h.depth == 16)
                       : base == 3 ? h.depth == 8
                                   : (h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32);
  if (!depthOk || !ImageSizeAllowed(h.width, h.height, maxPixels)) return false;
  const bool alpha = (h.descriptor & 15u) > 0;
  // The identification field, up to 255 bytes, lies between the header and the colour map.
  size_t at = 18 + h.idLength;
  std::vector<Rgba> map;
  // A map is read whenever one is declared, even for a true-colour picture, because `at` has to
  // move past it to reach the pixels.
  if (h.mapType == 1) {
    const unsigned entryBytes = (h.mapEntryBits + 7) / 8;
    if (entryBytes < 1 || entryBytes > 4 || at + size_t(h.mapLength) * entryBytes > n) return false;
    for (unsigned i = 0; i < h.mapLength; ++i) map.push_back(TgaColour(d + at + size_t(i) * entryBytes, h.mapEntryBits, alpha));
    at += size_t(h.mapLength) * entryBytes;
  }
  const unsigned pixelBytes = (h.depth + 7) / 8;
  auto colour = [&](const unsigned char* p) {
    if (base != 1) return TgaColour(p, h.depth, alpha);
    // The subtraction is unsigned: index 2 with mapFirst 5 wraps to a huge number, fails the size
    // test and gives opaque black.
    const unsigned index = (pixelBytes == 2 ? Le16(p) : p[0]) - h.mapFirst;
    return index < map.size() ? map[index] : Rgba{};
  };
  out->width = h.width;
  out->height = h.height;
  out->rgba.resize(static_cast<size_t>(int64_t(h.width) * h.height * 4));
  const bool top = h.descriptor & 0x20u, right = h.descriptor & 0x10u;
  const int64_t total = int64_t(h.width) * h.height;
  // Maps the pixel's place in the file to the picture. With width 4 and the default bottom-left
  // origin, pixel 5 is column 1 of the second row from the bottom.
  auto place = [&](int64_t i, Rgba c) {
    const int64_t sx = i % h.width, sy = i / h.width;
    Put(out, right ? h.width - 1 - sx : sx, top ? sy : h.height - 1 - sy, c);
  };
  int64_t i = 0;
  // Each break below means the bytes ran out; i then stays short of total and the test after the
  // loop discards the picture.
  while (i < total) {
    if (!rle) {
      if (at + pixelBytes > n) break;
      place(i++, colour(d + at));
      at += pixelBytes;
      continue;
    }
    if (at >= n) break;
    const unsigned packet = d[at++];
    // The low seven bits hold the count less one: packet 0x82 repeats one pixel 3 times, and 0x02
    // is followed by 3 separate pixels.
    const unsigned count = (packet & 127u) + 1;
    if (packet & 128u) {
      if (at + pixelBytes > n) break;
      const Rgba c = colour(d + at);
      at += pixelBytes;
      // Runs may cross row ends, since i counts through the whole picture; the second condition
      // cuts off a last packet that is too long.
      for (unsigned k = 0; k < count && i < total; ++k) place(i++, c);
    } else {
      for (unsigned k = 0; k < count && i < total; ++k) {
        // This leaves only the inner loop. Fewer than pixelBytes bytes remain, so the outer loop
        // can place no further pixel before it ends.
        if (at + pixelBytes > n) break;
        place(i++, colour(d + at));
        at += pixelBytes;
      }
    }
  }
  if (i == total) return true;
  *out = {};
  return false;
}

}  // namespace Dbb
