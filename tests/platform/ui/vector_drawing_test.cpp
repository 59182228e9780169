// Fractional drawing with a transform, images from bytes and pixels, and the scroll area gadget.
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/drawing/ui_vector.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Opaque white, both the page fill and the value untouched pixels are compared with.
constexpr int kWhite = Ui::Rgba(255, 255, 255, 255);

// Counts pixels of the w x h block at (x0, y0) whose red, green and blue are all below 128, so the
// result is a count and not a shade. Pure red does not count, which keeps the stroked rectangle
// out of the text checks.
int Darkest(int image, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const int c = Ui::GetImagePixel(image, x, y);
      if (Ui::RedOf(c) < 128 && Ui::GreenOf(c) < 128 && Ui::BlueOf(c) < 128) ++n;
    }
  return n;
}

TEST_F(UiTest, ScaledVectorDrawingLandsWhereTheZoomPutsIt) {
  ASSERT_EQ(Ui::CanvasGadget(21, {1, -1, 0, 0, 200, 200}), 21);
  ASSERT_TRUE(Ui::StartDrawingCanvas(21));
  Ui::VectorResetTransform();
  Ui::VectorScale(2, 2);  // page units of 2 pixels
  // 100 x 100 units at scale 2 cover the whole 200 x 200 canvas, so the later pixel checks start
  // from a known white.
  Ui::VectorFillRect(0, 0, 100, 100, kWhite);
  // In pixels this spans x 20 to 60 and y 20 to 30. Sampling at x 40 stays clear of the corners,
  // and the white at y 25 shows the shape was stroked, not filled.
  Ui::VectorRect(10, 10, 20, 5);
  Ui::VectorStroke(1, Ui::Rgba(255, 0, 0, 255));
  Ui::VectorFont(u"DejaVu Sans", 10);
  Ui::VectorText(10, 50, u"Wg", Ui::Rgba(0, 0, 0, 255));
  Ui::VectorText(10, 80, u"", Ui::Rgba(0, 0, 0, 255));  // nothing, and no failure
  Ui::StopDrawing();
  // Without an open drawing every call is a no-op.
  Ui::VectorStroke(1, 0);
  Ui::VectorText(0, 0, u"x", 0);

  const int img = Ui::GrabGadgetImage(21, Ui::Any);
  ASSERT_GE(img, 0);
  const int red = Ui::Rgba(255, 0, 0, 255);
  EXPECT_EQ(Ui::GetImagePixel(img, 40, 20), red) << "the rectangle's top edge at y 10 x 2";
  EXPECT_EQ(Ui::GetImagePixel(img, 40, 30), red) << "its bottom edge at y 15 x 2";
  EXPECT_EQ(Ui::GetImagePixel(img, 40, 25), kWhite);
  // A 10-point text at zoom 2 is about 27 pixels high and starts at its top-left corner (20, 100).
  EXPECT_GT(Darkest(img, 20, 100, 40, 28), 40);
  // The text's top is at 50 x 2 = 100; the block covers rows 80 to 97 and so leaves two rows for
  // soft glyph edges.
  EXPECT_EQ(Darkest(img, 0, 80, 200, 18), 0) << "nothing above the text's top";
  EXPECT_EQ(Darkest(img, 0, 0, 19, 200), 0) << "nothing left of it";
  Ui::FreeImage(img);
}

TEST_F(UiTest, ImagesFromEncodedBytesAndFromPixels) {
  // A 2 x 1 picture: one red and one half-transparent blue pixel.
  const std::string rgba("\xFF\x00\x00\xFF\x00\x00\xFF\x80", 8);
  // Four bytes a pixel make 2 x 1 x 4 = 8. The string is built with its length because it holds
  // zero bytes, at which a plain C string would end.
  const int made = Ui::ImageFromRgba(Ui::Any, 2, 1, rgba);
  ASSERT_GE(made, 0);
  EXPECT_EQ(Ui::GetImagePixel(made, 0, 0), Ui::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Ui::AlphaOf(Ui::GetImagePixel(made, 1, 0)), 0x80);
  // Three pixels would need 12 bytes, and only 8 are given.
  EXPECT_EQ(Ui::ImageFromRgba(Ui::Any, 3, 1, rgba), -1) << "sizes that disagree with the bytes";

  const std::string path = QuorvexTest::TestDir() + "/two.png";
  ASSERT_TRUE(Ui::SaveImagePng(made, std::u16string(path.begin(), path.end())));  // an ASCII path
  const std::string png = QuorvexTest::ReadBytes(path);
  const int decoded = Ui::CatchImage(Ui::Any, png);
  ASSERT_GE(decoded, 0);
  EXPECT_EQ(Ui::ImageWidth(decoded), 2);
  EXPECT_EQ(Ui::GetImagePixel(decoded, 0, 0), Ui::Rgba(255, 0, 0, 255));
  // The same bytes decoded a moment ago; only the limit of 1 pixel against the picture's 2 makes
  // them fail.
  EXPECT_EQ(Ui::CatchImage(Ui::Any, png, 1), -1) << "more pixels than allowed";
  EXPECT_EQ(Ui::CatchImage(Ui::Any, "not an image"), -1);
  EXPECT_EQ(Ui::CatchImage(Ui::Any, ""), -1);
  // The fixture's TearDown closes the window but frees no images, so the test frees its own.
  Ui::FreeImage(made);
  Ui::FreeImage(decoded);
}

TEST_F(UiTest, AScrollAreaHoldsItsChildrenInAnInnerAreaOfItsOwnSize) {
  ASSERT_EQ(Ui::ScrollAreaGadget(22, {1, -1, 0, 0, 200, 100}, 600, 900, 10), 22);
  EXPECT_EQ(Ui::ScrollAreaInnerWidth(22), 600);
  EXPECT_EQ(Ui::ScrollAreaInnerHeight(22), 900);
  // The second value of the place names the parent gadget. The canvas is larger than the visible
  // 200 x 100 but fits the inner 600 x 900.
  ASSERT_EQ(Ui::CanvasGadget(23, {1, 22, 10, 10, 500, 800}), 23);
  EXPECT_EQ(Ui::GadgetParent(23), 22);
  // A height of 0 reads back as 1, so the inner size never drops to nothing here. Width 300 is now
  // narrower than the canvas, which still keeps its 500.
  Ui::SetScrollAreaInnerSize(22, 300, 0);
  EXPECT_EQ(Ui::ScrollAreaInnerWidth(22), 300);
  EXPECT_EQ(Ui::ScrollAreaInnerHeight(22), 1);
  // Other gadgets are not scroll areas.
  EXPECT_EQ(Ui::ScrollAreaInnerWidth(23), 0);
  // Resizing through a gadget of another kind is ignored: the canvas stays 500 wide, not 5.
  Ui::SetScrollAreaInnerSize(23, 5, 5);
  EXPECT_EQ(Ui::GadgetWidth(23), 500);
}

}  // namespace
