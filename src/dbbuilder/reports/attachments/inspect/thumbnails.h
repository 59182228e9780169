// An attachment's picture facts: its pixel size and its PNG thumbnail (at most 128 pixels a
// side), for files of the image class (file_kinds.h). Both come from one decode of the file
// (InspectImageFile); pictures above kMaxAttachmentImagePixels, or image files above 1 GiB, are
// not decoded. Nothing here reports an error: a file that is missing, empty, of another class
// or not decodable gives 0 × 0 and no thumbnail. GUI thread or any other; nothing is shared.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// The codecs are linked in and need no registration: always 1.
int DBB_Attachment_InitImageCodecs();

// Width, height and (when thumbnail is given) the PNG thumbnail, from one decode.
void InspectImageFile(const std::u16string& path, int64_t* width, int64_t* height, std::string* thumbnail);

// Both outputs (each may be null) are set to 0 first.
void DBB_Attachment_ImageSize(const std::u16string& path, int64_t* outWidth, int64_t* outHeight);
// The PNG bytes; "" when no thumbnail is made.
std::string DBB_Attachment_MakeThumbnail(const std::u16string& path);

}  // namespace Dbb
