// Extensions, classes and MIME types of attachment files; see file_kinds.h.
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"

#include <initializer_list>

namespace Dbb {
namespace {

// Only A to Z change, whatever the locale; accented and other letters pass through as they are.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string LowerExtension(std::u16string_view path) {
  std::u16string e = AttachmentExtension(path);
  for (char16_t& c : e) c = Lower(c);
  return e;
}

// The path's extension is lowered but the list is not, so entries must be written in lower case
// and without the dot.
bool InList(std::u16string_view path, std::initializer_list<std::u16string_view> list) {
  const std::u16string e = LowerExtension(path);
  if (e.empty()) return false;
  for (std::u16string_view x : list)
    if (e == x) return true;
  return false;
}

struct MimeRow {
  std::u16string_view extension, mime;
};
// Rows are compared with an already lowered extension, so a new row needs a lower-case extension
// without its dot. The first matching row wins.
constexpr MimeRow kMimeTable[] = {
    {u"png", u"image/png"},        {u"jpg", u"image/jpeg"},         {u"jpeg", u"image/jpeg"},
    {u"gif", u"image/gif"},        {u"bmp", u"image/bmp"},          {u"webp", u"image/webp"},
    {u"tif", u"image/tiff"},       {u"tiff", u"image/tiff"},        {u"svg", u"image/svg+xml"},
    {u"pdf", u"application/pdf"},  {u"txt", u"text/plain"},         {u"log", u"text/plain"},
    {u"csv", u"text/csv"},         {u"json", u"application/json"},  {u"xml", u"application/xml"},
    {u"zip", u"application/zip"},  {u"mp3", u"audio/mpeg"},         {u"wav", u"audio/wav"},
    {u"ogg", u"audio/ogg"},        {u"mp4", u"video/mp4"},          {u"avi", u"video/x-msvideo"},
    {u"mov", u"video/quicktime"},
};

}  // namespace

// A path without a slash is returned whole, and one ending in a slash gives "". A backslash is an
// ordinary character here.
std::u16string AttachmentFileName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// "a/b.tar.gz" gives "gz", while ".profile", "name." and "v1. final" all give "". Case is kept;
// callers that compare use LowerExtension.
std::u16string AttachmentExtension(std::u16string_view path) {
  const std::u16string name = AttachmentFileName(path);
  const size_t dot = name.find_last_of(u'.');
  // The dot is searched in the file name, not the whole path, so "v1.2/readme" has no extension.
  if (dot == std::u16string::npos || dot == 0) return {};
  const std::u16string ext = name.substr(dot + 1);
  // Only the plain space is tested; a tab or another blank character does not disqualify the
  // extension.
  if (ext.find(u' ') != std::u16string::npos) return {};
  return ext;
}

bool DBB_IsImageExtension(std::u16string_view path) {
  return InList(path, {u"png", u"jpg", u"jpeg", u"gif", u"bmp", u"tif", u"tiff", u"tga"});
}
bool DBB_IsAudioExtension(std::u16string_view path) {
  return InList(path, {u"mp3", u"wav", u"ogg", u"flac", u"m4a", u"aac", u"wma"});
}
bool DBB_IsVideoExtension(std::u16string_view path) {
  return InList(path, {u"mp4", u"avi", u"mov", u"wmv", u"mkv", u"webm"});
}

std::u16string DBB_MimeTypeForPath(std::u16string_view path) {
  // The result may be empty, which the loop tests so that a file without an extension gets the
  // generic type.
  const std::u16string e = LowerExtension(path);
  for (const MimeRow& row : kMimeTable)
    if (!e.empty() && e == row.extension) return std::u16string(row.mime);
  return u"application/octet-stream";
}

}  // namespace Dbb
