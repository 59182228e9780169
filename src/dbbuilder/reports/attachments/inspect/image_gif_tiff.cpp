// The GIF and TIFF decoders of the image module, through giflib and libtiff reading from memory;
// see image_decode.h. A GIF gives its first frame on the logical screen (transparent where the
// frame does not reach); a TIFF its first directory, oriented top-left.
#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <tiffio.h>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "platform/os/libraries/system_library.h"

namespace Dbb {
namespace {

// giflib and libtiff are opened on the first picture of their kind (platform/os/libraries), so
// the editor's start never loads them (nor libtiff's own codecs); without one, its pictures
// do not decode.
#define QUORVEX_GIF_CALLS(X)                                                                              \
  X(DGifCloseFile) X(DGifGetExtension) X(DGifGetExtensionNext) X(DGifGetImageDesc) X(DGifGetLine) X(DGifGetRecordType) \
  X(DGifOpen)
#define QUORVEX_TIFF_CALLS(X)                                                                                 \
  X(TIFFClientOpenExt) X(TIFFClose) X(TIFFGetField) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)            \
  X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc) X(TIFFOpenOptionsSetWarningHandlerExtR) \
  X(TIFFReadRGBAImageOriented)

QUORVEX_LIBRARY_TABLE(GifLibrary, QUORVEX_GIF_CALLS);
QUORVEX_LIBRARY_TABLE(TiffLibrary, QUORVEX_TIFF_CALLS);
using GifCalls = GifLibrary::Calls;
using TiffCalls = TiffLibrary::Calls;

// Each bound once, on the first call from any thread; null when the library is missing or incomplete.
const GifCalls* Gif() {
  // The table is a function-local static, so the pointer handed out stays valid for the rest of
  // the process and may be kept across calls.
  static const GifLibrary loaded = QUORVEX_BIND_LIBRARY(GifLibrary, "libgif.so.7", QUORVEX_GIF_CALLS);
  return loaded.bound ? &loaded.calls : nullptr;
}
const TiffCalls* Tiff() {
  static const TiffLibrary loaded = QUORVEX_BIND_LIBRARY(TiffLibrary, "libtiff.so.6", QUORVEX_TIFF_CALLS);
  return loaded.bound ? &loaded.calls : nullptr;
}
#undef QUORVEX_GIF_CALLS
#undef QUORVEX_TIFF_CALLS

// --- GIF -----------------------------------------------------------------------------------

struct MemoryReader {
  // A view, not a copy: the caller's bytes and this struct must outlive the library handle that
  // reads through them. Both decoders use the struct as their callback state.
  std::string_view bytes;
  size_t at = 0;
};

// giflib's read callback. A count shorter than n is how the library learns that the data has
// ended. `at` grows only by what was taken, so it never passes the end and the subtraction cannot
// wrap.
int GifRead(GifFileType* gif, GifByteType* to, int n) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n < 0 ? 0 : n), r->bytes.size() - r->at);
  std::memcpy(to, r->bytes.data() + r->at, take);
  r->at += take;
  return static_cast<int>(take);
}

// Closes the handle on every way out of DecodeGifBytes. A null `gif` (the open failed) is skipped,
// and the library is known to be loaded because that function checks it first.
struct GifCloser {
  GifFileType* gif = nullptr;
  ~GifCloser() {
    int error = 0;
    if (gif) Gif()->DGifCloseFile(gif, &error);
  }
};

// Skips an extension's sub-blocks; the transparent index of a graphic control block, if any.
bool ReadExtension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (Gif()->DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  // giflib puts the sub-block's length in front of its data, so block[1] holds the flags and
  // block[4] the transparent index: 4, 1, 0, 0, 7 makes index 7 transparent. With the flag bit
  // clear the result is -1, so a later control block also cancels an earlier one.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) *transparent = (block[1] & 1) ? block[4] : -1;
  // All sub-blocks must be consumed, up to the null block that ends them, before the next record
  // type can be read.
  while (block) {
    if (Gif()->DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

bool DrawFirstFrame(GifFileType* gif, int transparent, int64_t maxPixels, DecodedImage* out) {
  if (Gif()->DGifGetImageDesc(gif) != GIF_OK) return false;
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || d.Width <= 0 || d.Height <= 0) return false;
  // The canvas grows when the frame sticks out of the logical screen: on a screen 100 wide, a
  // frame at left 90 and 20 wide gives 110. This keeps the row writes below inside the buffer.
  const int64_t w = std::max<int64_t>(gif->SWidth, int64_t(d.Left) + d.Width);
  const int64_t h = std::max<int64_t>(gif->SHeight, int64_t(d.Top) + d.Height);
  if (!ImageSizeAllowed(w, h, maxPixels)) return false;
  // All zero means transparent black, which is what stays wherever the frame draws nothing.
  out->rgba.assign(static_cast<size_t>(w * h * 4), '\0');
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  // Interlaced frames store rows 0, 8, …; then 4, 12, …; then 2, 6, …; then 1, 3, ….
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // A pass that starts beyond the last row simply draws nothing: with 3 interlaced rows the
    // passes draw row 0, none, row 2 and row 1.
    for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
      // Lines arrive in stored order, and a single one that cannot be read fails the whole
      // picture; the caller then empties what was drawn.
      if (Gif()->DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return false;
      unsigned char* row = reinterpret_cast<unsigned char*>(&out->rgba[static_cast<size_t>(((d.Top + y) * w + d.Left) * 4)]);
      for (int x = 0; x < d.Width; ++x) {
        const int index = line[static_cast<size_t>(x)];
        // Skipped pixels keep their zero alpha. The value -1 for "no transparent index" matches no
        // pixel, and an index past the palette is never looked up.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        row[x * 4 + 0] = c.Red;
        row[x * 4 + 1] = c.Green;
        row[x * 4 + 2] = c.Blue;
        row[x * 4 + 3] = 255;
      }
    }
  }
  out->width = w;
  out->height = h;
  return true;
}

// --- TIFF ----------------------------------------------------------------------------------

static_assert(std::endian::native == std::endian::little, "the RGBA raster is read as bytes R, G, B, A");

tsize_t TiffRead(thandle_t handle, tdata_t to, tsize_t n) {
  auto* r = static_cast<MemoryReader*>(handle);
  const size_t take = std::min(static_cast<size_t>(n < 0 ? 0 : n), r->at <= r->bytes.size() ? r->bytes.size() - r->at : 0);
  std::memcpy(to, r->bytes.data() + r->at, take);
  r->at += take;
  return static_cast<tsize_t>(take);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// A negative offset arrives as a huge unsigned number, and the sum wraps round to the right place:
// from 100, an offset of -20 gives 80. A target past the end is refused with the position
// unchanged; the end itself is allowed, and a read there gives 0 bytes.
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  const uint64_t base = whence == SEEK_CUR ? r->at : whence == SEEK_END ? r->bytes.size() : 0;
  const uint64_t to = base + offset;
  if (to > r->bytes.size()) return static_cast<toff_t>(-1);
  r->at = static_cast<size_t>(to);
  return to;
}
// Nothing to release: the reader lives on the stack of DecodeTiffBytes.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryReader*>(handle)->bytes.size(); }
// 0 says that no mapping is available, so the library reads through TiffRead and TiffSeek.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}
// The nonzero answer marks the message as handled, which keeps libtiff from passing it on to its
// global handlers that print.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool DecodeGifBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out) {
  *out = {};
  if (!Gif()) return false;
  MemoryReader reader{bytes, 0};
  int error = 0;
  GifCloser closer;
  // The library reads the header during this call, so the reader must be ready before it. The
  // reader is declared before the closer and is therefore destroyed after it.
  closer.gif = Gif()->DGifOpen(&reader, GifRead, &error);
  if (!closer.gif) return false;
  int transparent = -1;
  // Extensions ahead of the first image are consumed for their transparent index; the last control
  // block before the image counts. The first image ends the loop either way, and a file that ends
  // without one gives false.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (Gif()->DGifGetRecordType(closer.gif, &type) != GIF_OK) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(closer.gif, &transparent)) break;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DrawFirstFrame(closer.gif, transparent, maxPixels, out)) return true;
      break;
    } else {
      break;
    }
  }
  *out = {};
  return false;
}

bool DecodeTiffBytes(std::string_view bytes, int64_t maxPixels, DecodedImage* out) {
  *out = {};
  if (!Tiff()) return false;
  MemoryReader reader{bytes, 0};
  TIFFOpenOptions* options = Tiff()->TIFFOpenOptionsAlloc();
  if (!options) return false;
  Tiff()->TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  Tiff()->TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  // The library's own buffers (strips, tiles) stay within what the picture itself may take.
  Tiff()->TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min<int64_t>(maxPixels, int64_t(1) << 30) * 4 + (1 << 20)));
  // "r" opens for reading and "m" turns memory mapping off. The options are copied into the
  // handle, so they can be freed right after, whether or not the open succeeded.
  TIFF* tif = Tiff()->TIFFClientOpenExt("attachment", "rm", &reader, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                TiffMap, TiffUnmap, options);
  Tiff()->TIFFOpenOptionsFree(options);
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  // The size check comes last in the chain, once both fields are read, and before the buffer below
  // is allocated.
  bool ok = Tiff()->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 && Tiff()->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 &&
            ImageSizeAllowed(w, h, maxPixels);
  if (ok) {
    // The cast widens the product to size_t first; multiplied as 32-bit numbers, large sides would
    // wrap.
    out->rgba.resize(static_cast<size_t>(w) * h * 4);
    // Packed ABGR words: on a little-endian machine the bytes are R, G, B, A.
    ok = Tiff()->TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(out->rgba.data()), ORIENTATION_TOPLEFT, 0) == 1;
  }
  // Closed before the result is looked at, so both outcomes release the handle.
  Tiff()->TIFFClose(tif);
  if (!ok) {
    *out = {};
    return false;
  }
  out->width = w;
  out->height = h;
  return true;
}

}  // namespace Dbb
