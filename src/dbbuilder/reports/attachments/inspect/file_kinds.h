// What kind of file an attachment is, from its name alone: the extension of a path, the image,
// audio and video classes and the MIME type stored in the attachment's row. The MIME table and
// the classes are independent on purpose: webp and svg have an image MIME type but are not
// decoded (no size, no thumbnail); flac or mkv are media but have no MIME type of their own.
// Comparisons ignore case. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace Dbb {

// The text after the last dot of the final component ("/" separates), when no blank stands
// between that dot and the end and the dot does not begin the component; "" otherwise.
std::u16string AttachmentExtension(std::u16string_view path);
// The final component of a path ("/" separates).
std::u16string AttachmentFileName(std::u16string_view path);

bool DBB_IsImageExtension(std::u16string_view path);  // png jpg jpeg gif bmp tif tiff tga
bool DBB_IsAudioExtension(std::u16string_view path);  // mp3 wav ogg flac m4a aac wma
bool DBB_IsVideoExtension(std::u16string_view path);  // mp4 avi mov wmv mkv webm
// "application/octet-stream" for an extension outside the table and for none.
std::u16string DBB_MimeTypeForPath(std::u16string_view path);

}  // namespace Dbb
