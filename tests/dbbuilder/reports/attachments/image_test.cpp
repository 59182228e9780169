// The image module: every format decodes to the pixels it holds, thumbnails have the sizes
// users see, and broken or hostile headers give nothing without a crash.
#include <gtest/gtest.h>
#include <zlib.h>

#include "dbbuilder/reports/attachments/inspect/image_decode.h"
#include "dbbuilder/reports/attachments/inspect/image_scale.h"
#include "dbbuilder/reports/attachments/inspect/thumbnails.h"
#include "tests/dbbuilder/reports/attachments/attachment_fixture.h"
#include "tests/dbbuilder/reports/attachments/image_fixtures.h"

namespace {

using namespace Dbb;
using namespace AttachmentTest;

// Compares decoded pictures and thumbnails with values computed from the fixtures' formula.
// Encoded bytes go either straight to DecodeImageBytes or through a file to the attachment
// functions, whose thumbnail is a PNG that is decoded again for checking. Channel reads one byte
// of the result, 0 to 3 for red, green, blue and alpha, as unsigned so that values above 127 do
// not turn negative. It checks no bounds, so tests assert a successful decode before they use it.
unsigned Channel(const DecodedImage& image, int64_t x, int64_t y, int c) {
  return static_cast<unsigned char>(image.rgba[static_cast<size_t>((y * image.width + x) * 4 + c)]);
}

class AttachmentImages : public AttachmentFixture {};

TEST_F(AttachmentImages, EachFormatDecodesItsPixels) {
  struct Case {
    const char* name;
    std::string bytes;
    int tolerance;  // JPEG is lossy
  };
  // 37 is odd on purpose for the formats with row rules: a 24-bit BMP row of 111 bytes needs one
  // byte of padding, and JPEG gets incomplete blocks at the edges.
  const Case cases[] = {{"png", GradientPng(37, 21), 0}, {"interlaced png", InterlacedGradientPng(37, 21), 0}, {"bmp", GradientBmp(37, 21), 0}, {"jpeg", GradientJpeg(37, 21), 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    ASSERT_TRUE(DecodeImageBytes(c.bytes, kMaxAttachmentImagePixels, &image));
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 21);
    // First, middle and last rows and columns. The largest sum is 36 + 20 = 56, so nothing wraps
    // at 256 and the plain formula can be compared.
    for (int64_t y : {0, 10, 20})
      for (int64_t x : {0, 17, 36}) {
        EXPECT_NEAR(Channel(image, x, y, 0), x, c.tolerance) << x << "," << y;
        EXPECT_NEAR(Channel(image, x, y, 1), y, c.tolerance) << x << "," << y;
        EXPECT_NEAR(Channel(image, x, y, 2), x + y, c.tolerance) << x << "," << y;
        EXPECT_EQ(Channel(image, x, y, 3), 255u);
      }
  }
}

TEST_F(AttachmentImages, TiffAndGifDecodeThroughTheirLibraries) {
  DecodedImage image;
  ASSERT_TRUE(DecodeImageBytes(GradientTiff(dir_ + "/g.tif", 37, 21), kMaxAttachmentImagePixels, &image));
  ASSERT_EQ(image.width, 37);
  ASSERT_EQ(image.height, 21);
  for (int64_t y : {0, 20})
    for (int64_t x : {0, 36}) {
      EXPECT_EQ(Channel(image, x, y, 0), unsigned(x));
      EXPECT_EQ(Channel(image, x, y, 1), unsigned(y));
      EXPECT_EQ(Channel(image, x, y, 2), unsigned(x + y));
    }
  // The same expectations hold for both row orders. If interlaced rows were left as stored, row 1
  // would show row 8 and its first pixel would be 8 instead of 1.
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "progressive");
    ASSERT_TRUE(DecodeImageBytes(GreyGif(dir_ + "/g.gif", 30, 19, interlace), kMaxAttachmentImagePixels, &image));
    ASSERT_EQ(image.width, 30);
    ASSERT_EQ(image.height, 19);
    EXPECT_EQ(Channel(image, 0, 0, 3), 0u) << "index 0 is transparent";
    // Only pixel (0, 0) has index 0, as the sums reach just 29 + 18 = 47, so the pixels checked
    // here must be opaque.
    for (int64_t y : {1, 7, 18})
      for (int64_t x : {0, 29}) {
        EXPECT_EQ(Channel(image, x, y, 0), unsigned(x + y));
        EXPECT_EQ(Channel(image, x, y, 3), 255u);
      }
  }
}

// An RLE8 BMP of 6 × 2 grey pixels: per row a run of three and an absolute stretch of three.
TEST_F(AttachmentImages, RunLengthBmpDecodesRunsAndStretches) {
  std::string s = "BM";
  Le32(s, 0);
  Le32(s, 0);
  // The pixels start after 54 header bytes and a palette of 256 entries of four bytes.
  Le32(s, 54 + 1024);
  Le32(s, 40);
  Le32(s, 6);
  Le32(s, 2);
  Le16(s, 1);
  Le16(s, 8);
  Le32(s, 1);  // RLE8
  for (int i = 0; i < 5; ++i) Le32(s, 0);
  // Entry i is the grey i, so the indexes in the rows below can be compared directly with channel
  // values. The braces make a list of characters, which keeps the zero bytes.
  for (int i = 0; i < 256; ++i) s += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
  for (int row = 0; row < 2; ++row) {
    s += std::string{3, static_cast<char>(10 + row)};                       // run
    // A zero followed by a count of three or more starts literal pixels. Three bytes are an odd
    // number, so one zero byte fills up to an even one.
    s += std::string{0, 3, 40, 50, 60, 0};                                  // stretch, padded
    s += std::string{0, 0};                                                 // end of line
  }
  s += std::string{0, 1};  // end of picture
  DecodedImage image;
  ASSERT_TRUE(DecodeImageBytes(s, kMaxAttachmentImagePixels, &image));
  ASSERT_EQ(image.width, 6);
  // Bottom-up: the first stored row is the last one shown.
  const unsigned expected[2][6] = {{11, 11, 11, 40, 50, 60}, {10, 10, 10, 40, 50, 60}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Channel(image, x, y, 0), expected[y][x]) << x << "," << y;
}

TEST_F(AttachmentImages, RunLengthTgaDecodesRunsAndRawPackets) {
  DecodedImage image;
  ASSERT_TRUE(DecodeImageBytes(GradientRleTga(300, 3), kMaxAttachmentImagePixels, &image));
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 3);
  for (int64_t y = 0; y < 3; ++y) {
    // Column 1 is red 0, not the gradient's 1, because the fixture's run covers the first two
    // columns.
    EXPECT_EQ(Channel(image, 1, y, 0), 0u);  // the run repeats the first colour
    EXPECT_EQ(Channel(image, 1, y, 2), unsigned(y));
    // The edges of the raw packets: the first holds columns 2 to 129, the second begins at 130,
    // and 299 is the last column, whose red is 299 - 256 = 43.
    for (int64_t x : {2, 129, 130, 299}) {
      EXPECT_EQ(Channel(image, x, y, 0), unsigned(x & 0xFF)) << x;
      EXPECT_EQ(Channel(image, x, y, 1), unsigned(y));
      EXPECT_EQ(Channel(image, x, y, 2), unsigned((x + y) & 0xFF));
    }
  }
  // A stream that ends before the last pixel is not a picture.
  const std::string tga = GradientRleTga(300, 3);
  // Five bytes are the whole last pixel and two bytes of the one before it.
  EXPECT_FALSE(DecodeImageBytes(tga.substr(0, tga.size() - 5), kMaxAttachmentImagePixels, &image));
  // The earlier success left a width of 300 in `image`; a failed decode must not leave it there.
  EXPECT_EQ(image.width, 0);
}

TEST_F(AttachmentImages, ThumbnailsKeepTheAspectWithin128) {
  struct Case {
    int64_t w, h, tw, th;
  };
  // The longer side becomes 128 and the other follows: 300 × 200 gives 200 × 128 / 300 = 85.3, so
  // 85. Pictures already within 128 keep their size and are not enlarged.
  const Case cases[] = {{300, 200, 128, 85}, {200, 300, 85, 128}, {1000, 10, 128, 1}, {10, 1000, 1, 128},
                        {129, 129, 128, 128}, {128, 128, 128, 128}, {100, 50, 100, 50}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::string path = File("t.png", GradientPng(c.w, c.h));
    // Starting from -1 shows that the call really wrote both values.
    int64_t w = -1, h = -1;
    DBB_Attachment_ImageSize(U(path), &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    const std::string png = DBB_Attachment_MakeThumbnail(U(path));
    DecodedImage thumb;
    ASSERT_TRUE(DecodePngBytes(png, kMaxAttachmentImagePixels, &thumb));
    EXPECT_EQ(thumb.width, c.tw);
    EXPECT_EQ(thumb.height, c.th);
  }
}

TEST_F(AttachmentImages, LargePhotosAreReducedWhileDecodingYetKeepTheirSize) {
  const std::string path = File("photo.jpg", GradientJpeg(2000, 1000));
  DecodedImage reduced;
  // The last argument is the side wanted. A reduction to 1/8 would give 250, below twice 128, so
  // the decoder stops at 1/4.
  ASSERT_TRUE(DecodeImageBytes(QuorvexTest::ReadBytes(path), kMaxAttachmentImagePixels, &reduced, 128));
  EXPECT_EQ(reduced.width, 500) << "1/4 keeps twice the thumbnail's side";
  EXPECT_EQ(reduced.sourceWidth, 2000);
  int64_t w = 0, h = 0;
  DBB_Attachment_ImageSize(U(path), &w, &h);
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 1000);
  DecodedImage thumb;
  ASSERT_TRUE(DecodePngBytes(DBB_Attachment_MakeThumbnail(U(path)), kMaxAttachmentImagePixels, &thumb));
  EXPECT_EQ(thumb.width, 128);
  EXPECT_EQ(thumb.height, 64);
  // The top left thumbnail pixel averages source columns and rows 0 to 15.
  EXPECT_NEAR(Channel(thumb, 0, 0, 0), 7.5, 6.0);
  // The mean of 0 to 15 is 7.5. The wide tolerance leaves room for JPEG loss and for a thumbnail
  // pixel spanning 15.625 source pixels, not 16.
  EXPECT_NEAR(Channel(thumb, 0, 0, 1), 7.5, 6.0);
}

TEST_F(AttachmentImages, TheDownscaleAveragesAreas) {
  // Columns alternating black and white become an even grey, not one of the two.
  DecodedImage stripes = Gradient(256, 2);
  for (int64_t x = 0; x < 256; ++x)
    for (int64_t y = 0; y < 2; ++y)
      for (int c = 0; c < 3; ++c) stripes.rgba[static_cast<size_t>((y * 256 + x) * 4 + c)] = static_cast<char>(x % 2 ? 255 : 0);
  // Each result pixel covers two columns and two rows, half black and half white, so its mean is
  // 127.5.
  const DecodedImage small = DownscaleArea(stripes, 128, 1);
  ASSERT_EQ(small.width, 128);
  for (int64_t x : {0, 64, 127}) EXPECT_NEAR(Channel(small, x, 0, 0), 128.0, 1.0);
  // A transparent half does not darken the opaque one.
  DecodedImage half = Gradient(2, 1);
  // The length is given because the text contains zero bytes, which would otherwise end it.
  half.rgba = std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
  const DecodedImage one = DownscaleArea(half, 1, 1);
  // Colour is weighted by alpha: (255 × 255 + 0 × 0) / 255 = 255, where a plain mean would give
  // about 128. Alpha itself is averaged plainly.
  EXPECT_EQ(Channel(one, 0, 0, 0), 255u);
  EXPECT_NEAR(Channel(one, 0, 0, 3), 128.0, 1.0);
}

TEST_F(AttachmentImages, BrokenAndHostileFilesGiveNothing) {
  // Half of it serves as the truncated file. The whole of it, later stored as pic.webp, shows that
  // the extension alone can rule a picture out.
  const std::string png = GradientPng(300, 200);
  // A PNG header naming 100,000 × 100,000 pixels (the checksum of IHDR made right).
  std::string huge = GradientPng(1, 1);
  for (int i = 0; i < 2; ++i) {
    const uint32_t v = 100000;
    // Width is at byte 16 and height at byte 20, both with the high byte first.
    const size_t at = 16 + i * 4;
    huge[at] = static_cast<char>(v >> 24);
    huge[at + 1] = static_cast<char>((v >> 16) & 0xFF);
    huge[at + 2] = static_cast<char>((v >> 8) & 0xFF);
    huge[at + 3] = static_cast<char>(v & 0xFF);
  }
  // The checksum covers the four type bytes and 13 data bytes of IHDR and is stored at byte 29.
  // With a wrong one the file could be refused for that, and the size would go untested.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const unsigned char*>(huge.data() + 12), 17));
  for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
  std::string bmpHuge = GradientBmp(2, 2);
  // BMP stores the low byte first: A0 86 01 00 is 0x000186A0, which is 100,000, for width and
  // height alike.
  bmpHuge[18] = bmpHuge[22] = static_cast<char>(0xA0);  // 100,000 + a bit × same
  bmpHuge[19] = bmpHuge[23] = static_cast<char>(0x86);
  bmpHuge[20] = bmpHuge[24] = static_cast<char>(0x01);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"truncated.png", png.substr(0, png.size() / 2)},
               {"huge.png", huge},
               {"huge.bmp", bmpHuge},
               {"short.bmp", GradientBmp(40, 40).substr(0, 300)},
               {"noise.jpg", "\xFF\xD8\xFF\xE0 this is not a picture"},
               {"empty.gif", ""},
               {"text.tif", "II*\0 nothing here"},
               {"header.tga", std::string(18, '\0')},
               {"fake.png", "not a picture at all"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name, c.bytes);
    int64_t w = -1, h = -1;
    DBB_Attachment_ImageSize(U(path), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(DBB_Attachment_MakeThumbnail(U(path)).empty());
  }
  // Outside the image class nothing is decoded, and a missing file is nothing too.
  EXPECT_TRUE(DBB_Attachment_MakeThumbnail(U(File("pic.webp", png))).empty());
  EXPECT_TRUE(DBB_Attachment_MakeThumbnail(U(dir_ + "/missing.png")).empty());
  EXPECT_EQ(DBB_Attachment_InitImageCodecs(), 1);
}

}  // namespace
