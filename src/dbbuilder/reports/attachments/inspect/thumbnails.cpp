// Image size and thumbnails of attachment files; see thumbnails.h.
#include "dbbuilder/reports/attachments/inspect/thumbnails.h"

#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "dbbuilder/reports/attachments/inspect/image_scale.h"
#include "dbbuilder/reports/attachments/inspect/source_bytes.h"

namespace Dbb {
namespace {
constexpr int64_t kMaxImageFileBytes = int64_t(1) << 30;
}

int DBB_Attachment_InitImageCodecs() { return 1; }

void InspectImageFile(const std::u16string& path, int64_t* width, int64_t* height, std::string* thumbnail) {
  *width = *height = 0;
  if (thumbnail) thumbnail->clear();
  if (!DBB_IsImageExtension(path)) return;
  std::string bytes;
  if (!ReadSourceBytes(path, kMaxImageFileBytes, &bytes) || bytes.empty()) return;
  DecodedImage image;
  if (!DecodeImageBytes(bytes, kMaxAttachmentImagePixels, &image, kThumbnailSide)) return;
  bytes = {};
  *width = image.sourceWidth;
  *height = image.sourceHeight;
  if (!thumbnail) return;
  int64_t tw = 0, th = 0;
  ThumbnailSize(image.sourceWidth, image.sourceHeight, &tw, &th);
  *thumbnail = EncodePng(tw == image.width && th == image.height ? image : DownscaleArea(image, tw, th));
}

void DBB_Attachment_ImageSize(const std::u16string& path, int64_t* outWidth, int64_t* outHeight) {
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
