// Extensions, classes and MIME types of attachment files.
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"

#include <gtest/gtest.h>

namespace {

using namespace Dbb;

// Runs a table of sample paths through the extension, MIME type and class functions. Each row
// pairs a path with its expected answers, and one loop applies the same five checks to it, so rows
// do not depend on each other. The paths are only text: the test creates no files.
struct KindCase {
  std::u16string path, extension, mime;
  bool image, audio, video;
};

TEST(AttachmentFileKinds, ExtensionsClassesAndMimeTypes) {
  // The extension keeps its case. A leading dot, a dot in a folder name or a space after the dot
  // gives none.
  const KindCase cases[] = {
      {u"PHOTO.JPG", u"JPG", u"image/jpeg", true, false, false},
      {u"/a/b/archive.tar.gz", u"gz", u"application/octet-stream", false, false, false},
      {u".bashrc", u"", u"application/octet-stream", false, false, false},
      {u"README", u"", u"application/octet-stream", false, false, false},
      {u"/x.d/noext", u"", u"application/octet-stream", false, false, false},
      {u"Scan 1.PDF", u"PDF", u"application/pdf", false, false, false},
      {u"a.tar gz", u"", u"application/octet-stream", false, false, false},
      {u"pic.webp", u"webp", u"image/webp", false, false, false},
      {u"logo.svg", u"svg", u"image/svg+xml", false, false, false},
      {u"scan.TIFF", u"TIFF", u"image/tiff", true, false, false},
      {u"art.tga", u"tga", u"application/octet-stream", true, false, false},
      {u"song.flac", u"flac", u"application/octet-stream", false, true, false},
      {u"clip.wav", u"wav", u"audio/wav", false, true, false},
      {u"movie.mkv", u"mkv", u"application/octet-stream", false, false, true},
      {u"movie.MOV", u"MOV", u"video/quicktime", false, false, true},
      {u"notes.log", u"log", u"text/plain", false, false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(AttachmentExtension(c.path), c.extension);
    EXPECT_EQ(DBB_MimeTypeForPath(c.path), c.mime);
    // The class does not follow from the MIME type: webp has an image type but is no image here,
    // while tga is one with the general type.
    EXPECT_EQ(DBB_IsImageExtension(c.path), c.image);
    EXPECT_EQ(DBB_IsAudioExtension(c.path), c.audio);
    EXPECT_EQ(DBB_IsVideoExtension(c.path), c.video);
  }
}

}  // namespace
