// The format dispatch of the image module, and its PNG and JPEG decoders; see image_decode.h.
//
// libpng and libjpeg report errors by longjmp. Each decoder keeps every object with a destructor
// in a state record owned by its caller, so the jump never skips a destructor, and the function
// that calls setjmp touches that record only through an unchanged pointer.
#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "platform/os/libraries/system_library.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Dbb {
namespace {

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

// --- PNG -----------------------------------------------------------------------------------

struct PngState {
  std::string_view bytes;
  size_t at = 0;
  int64_t maxPixels = 0;
  const ImageRowSink* sink = nullptr;
  std::string pixels;  // one row, or the whole picture when it is interlaced
  // These pointers lead into `pixels`, which must not be resized once they are set.
  std::vector<png_bytep> rows;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngState() {
    // The info record may still be null, when its creation was the step that failed.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// RunPng. The message is dropped.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep to, size_t n) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  // png_error does not return, so the copy is not reached on short data. `at` stays within the
  // size, so the subtraction cannot wrap.
  if (n > s->bytes.size() - s->at) png_error(png, "truncated");
  std::memcpy(to, s->bytes.data() + s->at, n);
  s->at += n;
}

bool RunPng(PngState* s) {
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!s->png) return false;
  s->info = png_create_info_struct(s->png);
  if (!s->info) return false;
  // Errors from the calls below come back here as a second, non-zero return. It therefore has to
  // precede the first read, and PngState's destructor frees the libpng records afterwards.
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_read_fn(s->png, s, PngRead);
  // This lifts libpng's own limits on width and height, leaving ImageSizeAllowed to decide with
  // maxPixels.
  png_set_user_limits(s->png, 0x7fffffff, 0x7fffffff);
  png_read_info(s->png, s->info);
  const int64_t w = png_get_image_width(s->png, s->info), h = png_get_image_height(s->png, s->info);
  // The header alone gives the size, so an oversized picture is refused before memory for its rows
  // is taken.
  if (!ImageSizeAllowed(w, h, s->maxPixels)) return false;
  // These four settings bring every PNG pixel layout to 8-bit RGBA: palettes and low-depth grey
  // are expanded, 16-bit samples cut to 8, grey spread to three channels, and opaque alpha added
  // where there is none.
  png_set_expand(s->png);
  png_set_strip_16(s->png);
  png_set_gray_to_rgb(s->png);
  png_set_add_alpha(s->png, 0xff, PNG_FILLER_AFTER);
  // The call returns the number of passes, 7 for an interlaced picture and 1 otherwise, and must
  // come before png_read_update_info.
  const bool interlaced = png_set_interlace_handling(s->png) > 1;
  png_read_update_info(s->png, s->info);
  const size_t stride = static_cast<size_t>(w) * 4;
  // Confirms that the settings really gave four bytes per pixel, since the buffers below are sized
  // on that; the sink can also decline the picture here.
  if (png_get_rowbytes(s->png, s->info) != stride || !s->sink->begin(w, h, w, h)) return false;
  if (!interlaced) {
    // One buffer serves all rows, so a sink must copy what it wants to keep before the next row
    // arrives.
    s->pixels.resize(stride);
    for (int64_t y = 0; y < h; ++y) {
      png_read_row(s->png, reinterpret_cast<png_bytep>(s->pixels.data()), nullptr);
      s->sink->row(y, reinterpret_cast<const unsigned char*>(s->pixels.data()));
    }
    return true;
  }
  // The passes of an interlaced picture fill rows all over it: it is read whole.
  s->pixels.resize(stride * static_cast<size_t>(h));
  s->rows.resize(static_cast<size_t>(h));
  for (int64_t y = 0; y < h; ++y) s->rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(&s->pixels[stride * y]);
  png_read_image(s->png, s->rows.data());
  for (int64_t y = 0; y < h; ++y) s->sink->row(y, s->rows[static_cast<size_t>(y)]);
  return true;
}

// --- JPEG ----------------------------------------------------------------------------------

// libjpeg is opened on the first JPEG picture (platform/os/libraries), so the editor's start never
// loads it; without it no JPEG decodes.
#define QUORVEX_JPEG_CALLS(X)                                                                             \
  X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_finish_decompress) X(jpeg_mem_src)           \
  X(jpeg_read_header) X(jpeg_read_scanlines) X(jpeg_start_decompress) X(jpeg_std_error)

QUORVEX_LIBRARY_TABLE(JpegLibrary, QUORVEX_JPEG_CALLS);
using JpegCalls = JpegLibrary::Calls;

// Bound once, on the first call from any thread; null when libjpeg is missing or incomplete.
const JpegCalls* Jpeg() {
  static const JpegLibrary loaded = QUORVEX_BIND_LIBRARY(JpegLibrary, "libjpeg.so.62", QUORVEX_JPEG_CALLS);
  return loaded.bound ? &loaded.calls : nullptr;
}
#undef QUORVEX_JPEG_CALLS

// mgr must remain the first member: libjpeg holds a pointer to it, and JpegExit casts that pointer
// back to the whole record.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

struct JpegState {
  std::string_view bytes;
  int64_t maxPixels = 0;
  // Zero or less means no reduction.
  int64_t reduceForSide = 0;
  const ImageRowSink* sink = nullptr;
  std::vector<unsigned char> line;
  jpeg_decompress_struct cinfo{};
  JpegError error{};
  bool created = false;
  ~JpegState() {
    // The flag keeps the library from destroying a record that jpeg_CreateDecompress did not
    // finish setting up.
    if (created) Jpeg()->jpeg_destroy_decompress(&cinfo);
  }
};

// libjpeg expects error_exit not to return; the jump lands in RunJpeg, which reports failure.
void JpegExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void JpegMessage(j_common_ptr, int) {}

bool RunJpeg(JpegState* s) {
  // jpeg_std_error fills the whole manager with defaults, so the two handlers have to be replaced
  // after it.
  s->cinfo.err = Jpeg()->jpeg_std_error(&s->error.mgr);
  s->error.mgr.error_exit = JpegExit;
  s->error.mgr.emit_message = JpegMessage;
  // Set before the decompressor is created, because that call can already fail through error_exit,
  // for instance on a library version mismatch.
  if (setjmp(s->error.jump)) return false;
  Jpeg()->jpeg_CreateDecompress(&s->cinfo, JPEG_LIB_VERSION, sizeof(s->cinfo));
  s->created = true;
  // libjpeg reads straight from the caller's bytes, which must stay alive until decoding ends.
  Jpeg()->jpeg_mem_src(&s->cinfo, reinterpret_cast<const unsigned char*>(s->bytes.data()),
               static_cast<unsigned long>(s->bytes.size()));
  if (Jpeg()->jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const int64_t w = s->cinfo.image_width, h = s->cinfo.image_height;
  if (!ImageSizeAllowed(w, h, s->maxPixels)) return false;
  // CMYK (as Adobe writes it, inverted) is converted here; everything else by the library.
  const bool cmyk = s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK;
  // The library turns YCCK into CMYK but not CMYK into RGB. JCS_EXT_RGBA is a libjpeg-turbo
  // extension that writes four bytes per pixel with opaque alpha.
  s->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // The smallest DCT scale whose longer side keeps twice the requested pixels.
  const int64_t longer = std::max(w, h);
  // For a longer side of 4000 and reduceForSide 256 the limit is 512: halves give 2000 and
  // quarters 1000, but eighths only 500, so the denominator stops at 4.
  unsigned denominator = 1;
  if (s->reduceForSide > 0)
    while (denominator < 8 && (longer + denominator * 2 - 1) / (denominator * 2) >= 2 * s->reduceForSide) denominator *= 2;
  s->cinfo.scale_num = 1;
  s->cinfo.scale_denom = denominator;
  Jpeg()->jpeg_start_decompress(&s->cinfo);
  const int64_t outW = s->cinfo.output_width, outH = s->cinfo.output_height;
  // Scaled sides round up: 1001 at a denominator of 4 gives 251. A mismatch ends the decode before
  // the line buffer is sized from these values.
  if (outW != (w + denominator - 1) / denominator || outH != (h + denominator - 1) / denominator ||
      s->cinfo.output_components != 4 || !s->sink->begin(outW, outH, w, h))
    return false;
  s->line.resize(static_cast<size_t>(outW) * 4);
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    // Read before the scanline call, which advances output_scanline.
    const int64_t y = s->cinfo.output_scanline;
    JSAMPROW rows[1] = {s->line.data()};
    if (Jpeg()->jpeg_read_scanlines(&s->cinfo, rows, 1) != 1) return false;
    if (cmyk) {
      for (int64_t x = 0; x < outW; ++x) {
        unsigned char* p = &s->line[static_cast<size_t>(x) * 4];
        const unsigned k = p[3];
        // The inks are stored inverted, so 255 means none and plain multiplication by k darkens:
        // 200 with k = 128 gives 100.
        p[0] = static_cast<unsigned char>(p[0] * k / 255);
        p[1] = static_cast<unsigned char>(p[1] * k / 255);
        p[2] = static_cast<unsigned char>(p[2] * k / 255);
        // The black channel's byte becomes the alpha of the finished RGBA pixel.
        p[3] = 255;
      }
    }
    s->sink->row(y, s->line.data());
  }
  Jpeg()->jpeg_finish_decompress(&s->cinfo);
  return true;
}

// A sink that keeps the whole picture.
ImageRowSink CollectInto(DecodedImage* out) {
  // The row function copies into the buffer sized here, so begin must run first. Both functions
  // hold the bare pointer, so `out` has to outlive the sink.
  return {[out](int64_t w, int64_t h, int64_t sw, int64_t sh) {
            out->width = w;
            out->height = h;
            out->sourceWidth = sw;
            out->sourceHeight = sh;
            out->rgba.resize(static_cast<size_t>(w * h * 4));
            return true;
          },
          [out](int64_t y, const unsigned char* rgba) {
            std::memcpy(&out->rgba[static_cast<size_t>(y * out->width * 4)], rgba, static_cast<size_t>(out->width * 4));
          }};
}

bool RunPngRows(std::string_view bytes, int64_t maxPixels, const ImageRowSink& sink) {
  // The state lives in this frame, outside the function that calls setjmp, so its destructor runs
  // however RunPng ends.
  PngState s;
  s.bytes = bytes;
  s.maxPixels = maxPixels;
  s.sink = &sink;
  return RunPng(&s);
}

bool RunJpegRows(std::string_view bytes, int64_t maxPixels, int64_t reduceForSide, const ImageRowSink& sink) {
  // RunJpeg and JpegState use the library table without testing it, so a missing library has to be
  // caught here.
  if (!Jpeg()) return false;
  JpegState s;
  s.bytes = bytes;
  s.maxPixels = maxPixels;
  s.reduceForSide = reduceForSide;
  s.sink = &sink;
  return RunJpeg(&s);
}

bool IsPng(std::string_view bytes) { return StartsWith(bytes, "\x89PNG\r\n\x1a\n"); }
bool IsJpeg(std::string_view bytes) { return StartsWith(bytes, "\xFF\xD8\xFF"); }

// Anything that is not PNG is handed to the JPEG decoder, so callers check the signature first.
// reduceForSide has no effect on PNG.
bool DecodeImageRowsInto(std::string_view bytes, int64_t maxPixels, int64_t reduceForSide, DecodedImage* out) {
  return IsPng(bytes) ? RunPngRows(bytes, maxPixels, CollectInto(out))
                      : RunJpegRows(bytes, maxPixels, reduceForSide, CollectInto(out));
}

}  // namespace

// With maxPixels 1000000, 1000 by 1000 passes and 1000 by 1001 does not. The second cap keeps the
// RGBA buffer within 2^40 bytes, whatever limit the caller gives.
bool ImageSizeAllowed(int64_t width, int64_t height, int64_t maxPixels) {
  if (width <= 0 || height <= 0 || width > maxPixels || height > maxPixels) return false;
  return width * height <= maxPixels && width * height <= (int64_t(1) << 40) / 4;
}

bool DecodePngBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out) {
  *out = {};
  // The sink sizes `out` before the rows arrive, so a decode that fails midway leaves a partial
  // picture, which is cleared below.
  if (RunPngRows(bytes, maxPixels, CollectInto(out))) return true;
  *out = {};
  return false;
}

bool DecodeJpegBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out, int64_t reduceForSide) {
  *out = {};
  if (RunJpegRows(bytes, maxPixels, reduceForSide, CollectInto(out))) return true;
  *out = {};
  return false;
}

// PNG and JPEG rows go to the sink as they are decoded, so a false result can follow rows already
// delivered. Other formats are decoded whole first and ignore reduceForSide.
bool DecodeImageRows(std::string_view bytes, int64_t maxPixels, int64_t reduceForSide, const ImageRowSink& sink) {
  if (IsPng(bytes)) return RunPngRows(bytes, maxPixels, sink);
  if (IsJpeg(bytes)) return RunJpegRows(bytes, maxPixels, reduceForSide, sink);
  DecodedImage whole;
  if (!DecodeImageBytes(bytes, maxPixels, &whole) || !sink.begin(whole.width, whole.height, whole.width, whole.height))
    return false;
  for (int64_t y = 0; y < whole.height; ++y)
    sink.row(y, reinterpret_cast<const unsigned char*>(&whole.rgba[static_cast<size_t>(y * whole.width * 4)]));
  return true;
}

// The format is chosen by the leading bytes, not by a file name. Data matching no signature is
// tried as TGA.
bool DecodeImageBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out, int64_t reduceForSide) {
  *out = {};
  bool ok = false;
  if (IsPng(bytes) || IsJpeg(bytes))
    ok = DecodeImageRowsInto(bytes, maxPixels, reduceForSide, out);
  else if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
    ok = DecodeGifBytes(bytes, maxPixels, out);
  else if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
    ok = DecodeTiffBytes(bytes, maxPixels, out);
  else if (StartsWith(bytes, "BM"))
    ok = DecodeBmpBytes(bytes, maxPixels, out);
  else
    ok = DecodeTgaBytes(bytes, maxPixels, out);
  if (!ok) {
    *out = {};
    return false;
  }
  // The PNG and JPEG sink has set the source size, which differs from the output size for a
  // reduced JPEG; where it is still zero, the decoded size is the source size.
  if (!out->sourceWidth) {
    out->sourceWidth = out->width;
    out->sourceHeight = out->height;
  }
  return true;
}

}  // namespace Dbb
