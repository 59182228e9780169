// Encoded pictures for the image tests, made with the formats' own libraries (JPEG, GIF, TIFF),
// our PNG encoder, or byte by byte (BMP, TGA): a gradient whose pixel (x, y) is (x, y, x + y) mod 256.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "tests/support/file_bytes.h"

#include "dbbuilder/reports/attachments/inspect/image_scale.h"

namespace AttachmentTest {

// Builds one formula-defined picture in several encodings, so that tests can compute the expected
// pixel instead of storing sample files. Shade keeps the low eight bits of a value, so 300 becomes
// 44, and the encoders take their colours from it. The PNG helper encodes the raw picture from
// Gradient, the others feed rows to a library or append bytes themselves. The TIFF and GIF helpers
// write to the caller's path and read the file back, so that path must be writable.
inline unsigned char Shade(int64_t v) { return static_cast<unsigned char>(v & 0xFF); }

// Rows are packed without padding, four bytes a pixel: 37 × 21 gives 3108 bytes.
inline Dbb::DecodedImage Gradient(int64_t w, int64_t h) {
  Dbb::DecodedImage image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<size_t>(w * h * 4));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      char* p = &image.rgba[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<char>(Shade(x));
      p[1] = static_cast<char>(Shade(y));
      p[2] = static_cast<char>(Shade(x + y));
      p[3] = static_cast<char>(255);
    }
  return image;
}

inline std::string GradientPng(int64_t w, int64_t h) { return Dbb::EncodePng(Gradient(w, h)); }

// The gradient as an interlaced (Adam7) RGB PNG, written by libpng.
inline std::string InterlacedGradientPng(int w, int h) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The string's address travels as libpng's io pointer, and the callback appends each piece to
  // it, so `bytes` must outlive the writing.
  png_set_write_fn(
      png, &bytes, [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The whole picture is held in memory because Adam7 goes over the rows in seven passes. `rows`
  // has its full size from the start, so the pointers collected below stay valid.
  std::vector<std::vector<unsigned char>> rows(static_cast<size_t>(h), std::vector<unsigned char>(static_cast<size_t>(w) * 3));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      rows[y][x * 3] = Shade(x);
      rows[y][x * 3 + 1] = Shade(y);
      rows[y][x * 3 + 2] = Shade(x + y);
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

inline std::string GradientJpeg(int w, int h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With `out` null, libjpeg allocates the buffer itself and leaves it to the caller to free.
  // Pointer and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it has to be set before this call.
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      row[x * 3] = Shade(x);
      row[x * 3 + 1] = Shade(y);
      row[x * 3 + 2] = Shade(x + y);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  return bytes;
}

// Low byte first: 300 (0x012C) is appended as 2C 01.
inline void Le16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

// A 24-bit bottom-up BMP.
inline std::string GradientBmp(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: a width of 37 needs 111 bytes and takes 112.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // File size: 54 header bytes plus the padded rows, so 54 + 112 × 21 = 2406 for 37 × 21.
  Le32(s, static_cast<uint32_t>(54 + stride * h));
  Le32(s, 0);
  Le32(s, 54);
  Le32(s, 40);
  Le32(s, static_cast<uint32_t>(w));
  Le32(s, static_cast<uint32_t>(h));
  Le16(s, 1);
  Le16(s, 24);
  // The rest of the 40-byte info header; its first field, compression, is 0 for plain pixels.
  for (int i = 0; i < 6; ++i) Le32(s, 0);
  for (int row = h - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < w; ++x) {
      // BMP stores blue, green, red, hence x + y first and x last.
      line += static_cast<char>(Shade(x + row));
      line += static_cast<char>(Shade(row));
      line += static_cast<char>(Shade(x));
    }
    line.resize(static_cast<size_t>(stride), '\0');
    s += line;
  }
  return s;
}

// A run-length encoded true-colour TGA (type 10, 24 bits, top-left origin): each row one run
// of (x = 0) colour then raw pixels.
inline std::string GradientRleTga(int w, int h) {
  std::string s(18, '\0');
  s[2] = 10;
  s[12] = static_cast<char>(w & 0xFF);
  s[13] = static_cast<char>(w >> 8);
  s[14] = static_cast<char>(h & 0xFF);
  s[15] = static_cast<char>(h >> 8);
  s[16] = 24;
  // This bit puts the origin at the top, matching the loop below, which starts with y = 0.
  s[17] = 0x20;
  for (int y = 0; y < h; ++y) {
    // Two pixels of the row's first colour as one run, the rest raw (at most 128 a packet).
    s += static_cast<char>(0x80 | 1);
    // Blue, green, red of column 0. The run also covers column 1, which therefore departs from the
    // gradient, and the width must be at least 2.
    s += static_cast<char>(Shade(y));
    s += static_cast<char>(Shade(y));
    s += static_cast<char>(0);
    for (int x = 2; x < w;) {
      const int n = std::min(128, w - x);
      // A raw packet has its top bit clear and stores its length less one. A width of 300 leaves
      // 298 pixels, in packets of 128, 128 and 42.
      s += static_cast<char>(n - 1);
      for (int k = 0; k < n; ++k, ++x) {
        s += static_cast<char>(Shade(x + y));
        s += static_cast<char>(Shade(y));
        s += static_cast<char>(Shade(x));
      }
    }
  }
  return s;
}

// An RGB TIFF written by libtiff to `path`; answers its bytes.
inline std::string GradientTiff(const std::string& path, int w, int h) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Several strips instead of one: 21 rows make five strips of four and a last one of a single
  // row.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      row[x * 3] = Shade(x);
      row[x * 3 + 1] = Shade(y);
      row[x * 3 + 2] = Shade(x + y);
    }
    TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
  }
  // Closing writes out the pending data and the directory, so it must come before the file is
  // read.
  TIFFClose(t);
  return QuorvexTest::ReadBytes(path);
}

// A GIF of a 256-grey palette, pixel (x, y) = grey (x + y), index 0 transparent; answers its bytes.
inline std::string GreyGif(const std::string& path, int w, int h, bool interlace) {
  int error = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(g, w, h, 8, 0, map);
  const GifByteType control[4] = {1, 0, 0, 0};  // transparent index 0
  // A graphics control extension applies to the image that follows it, so it goes before the image
  // description.
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, control);
  EGifPutImageDesc(g, 0, 0, w, h, interlace, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  // Interlaced rows are written in pass order.
  std::vector<int> order;
  if (interlace) {
    // Adam7 does not apply here: GIF has four row passes. For 19 rows they store 0, 8, 16, then 4,
    // 12, then 2, 6 and so on to 18, then the odd rows.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < h; y += step[p]) order.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) order.push_back(y);
  }
  for (int y : order) {
    for (int x = 0; x < w; ++x) line[x] = Shade(x + y);
    EGifPutLine(g, line.data(), w);
  }
  // Closing writes the trailer and frees `g`; the colour map made above is still ours to free.
  EGifCloseFile(g, &error);
  GifFreeMapObject(map);
  return QuorvexTest::ReadBytes(path);
}

}  // namespace AttachmentTest
