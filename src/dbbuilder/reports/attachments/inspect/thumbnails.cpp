// Image size and thumbnails of attachment files; see thumbnails.h.
#include "dbbuilder/reports/attachments/inspect/thumbnails.h"

#include <cstring>
#include <optional>

#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "dbbuilder/reports/attachments/inspect/image_scale.h"
#include "dbbuilder/reports/attachments/inspect/source_bytes.h"

namespace Dbb {
namespace {
// Bounds the encoded file, which is read whole into memory; the decoded size has its own limit in
// pixels.
constexpr int64_t kMaxImageFileBytes = int64_t(1) << 30;
}

int DBB_Attachment_InitImageCodecs() { return 1; }

void InspectImageFile(const std::u16string& path, int64_t* width, int64_t* height, std::string* thumbnail) {
  *width = *height = 0;
  if (thumbnail) thumbnail->clear();
  if (!DBB_IsImageExtension(path)) return;
  std::string bytes;
  if (!ReadSourceBytes(path, kMaxImageFileBytes, &bytes) || bytes.empty()) return;
  // Rows go straight into the thumbnail (a small picture is kept as it is): the decoded picture
  // itself is never held whole where the format streams.
  int64_t sourceWidth = 0, sourceHeight = 0, tw = 0, th = 0;
  // At most one of `same` and `down` is filled by begin, and row writes to whichever it is. When
  // no thumbnail is wanted both stay empty and the rows are dropped.
  DecodedImage same;
  std::optional<AreaDownscaler> down;
  ImageRowSink sink;
  sink.begin = [&](int64_t w, int64_t h, int64_t sw, int64_t sh) {
    sourceWidth = sw;
    sourceHeight = sh;
    // Computed from the picture's own size, not the reduced one, so the decoder's scale does not
    // change the result: a 4000 × 3000 photo decoded at 500 × 375 still gives 128 × 96.
    ThumbnailSize(sw, sh, &tw, &th);
    if (!thumbnail || tw > w || th > h) return true;  // a reduced decode never comes out smaller
    if (tw == w && th == h) {
      same.width = same.sourceWidth = w;
      same.height = same.sourceHeight = h;
      same.rgba.resize(static_cast<size_t>(w * h * 4));
    } else {
      down.emplace(w, h, tw, th);
    }
    return true;
  };
  sink.row = [&](int64_t y, const unsigned char* rgba) {
    if (down)
      down->AddRow(y, rgba);
    else if (!same.rgba.empty())
      std::memcpy(&same.rgba[static_cast<size_t>(y * same.width * 4)], rgba, static_cast<size_t>(same.width * 4));
  };
  // begin may have run before a decode fails, so the size is kept in locals and handed out only
  // after the whole picture has decoded.
  if (!DecodeImageRows(bytes, kMaxAttachmentImagePixels, kThumbnailSide, sink)) return;
  *width = sourceWidth;
  *height = sourceHeight;
  // If the encoding fails the thumbnail is "" while the size stays valid.
  if (thumbnail && (down || !same.rgba.empty())) *thumbnail = EncodePng(down ? down->Finish() : same);
}

void DBB_Attachment_ImageSize(const std::u16string& path, int64_t* outWidth, int64_t* outHeight) {
  // InspectImageFile writes through both pointers unconditionally, so locals stand in for outputs
  // that may be null.
  int64_t w = 0, h = 0;
  InspectImageFile(path, &w, &h, nullptr);
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
}

std::string DBB_Attachment_MakeThumbnail(const std::u16string& path) {
  int64_t w = 0, h = 0;
  std::string thumbnail;
  InspectImageFile(path, &w, &h, &thumbnail);
  return thumbnail;
}

}  // namespace Dbb
