// Canvas drawing checked by its pixels, images with alpha, fonts, and canvas input: mouse,
// wheel notches, key codes with characters, and the Tab capture.
#include <vector>

#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Pixels read back carry their alpha, so comparisons need the opaque Rgba value even where the
// drawing call was given a plain Rgb.
constexpr int kWhite = Ui::Rgba(255, 255, 255, 255);

// Counts the pixels of the w by h rectangle at (x0, y0) that satisfy pred; the right and bottom
// edges are exclusive. pred is a plain function pointer, so a lambda passed here cannot capture
// anything.
int CountPixels(int image, int x0, int y0, int w, int h, bool (*pred)(int)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (pred(Ui::GetImagePixel(image, x, y))) ++n;
  return n;
}

TEST_F(UiTest, DrawingOnACanvasLandsOnItsPixels) {
  ASSERT_EQ(Ui::CanvasGadget(17, {1, -1, 0, 0, 200, 100}), 17);
  ASSERT_TRUE(Ui::StartDrawingCanvas(17));
  Ui::Box(0, 0, 200, 100, Ui::Rgb(255, 255, 255));
  Ui::Box(10, 10, 20, 10, Ui::Rgb(0, 0, 255));
  // The mode holds for every later shape until it is set again, hence the return to Draw_Default
  // before the line and the text.
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Box(50, 10, 20, 20, Ui::Rgb(255, 0, 0));
  Ui::SetDrawingMode(Ui::Draw_Default);
  // Both end points are painted: x 0 to 199 is 200 pixels, the number counted on row 50 below.
  Ui::LineXY(0, 50, 199, 50, Ui::Rgb(0, 128, 0));
  const int font = Ui::LoadFont(Ui::Any, u"DejaVu Sans Mono", 12, Ui::Font_Monospace);
  ASSERT_GE(font, 0);
  Ui::DrawingFont(font);
  // DrawText returns the x where the text ends, not its width, so the start of 100 is taken off
  // before comparing with TextWidth.
  const int after = Ui::DrawText(100, 60, u"ÄÖÜ Wg", Ui::Rgb(0, 0, 0));
  EXPECT_GT(after, 100);
  EXPECT_EQ(after - 100, Ui::TextWidth(u"ÄÖÜ Wg"));
  const int textH = Ui::TextHeight(u"Wg");
  EXPECT_GT(textH, 8);
  Ui::StopDrawing();
  EXPECT_FALSE(Ui::IsDrawing());

  const int img = Ui::GrabGadgetImage(17, Ui::Any);
  ASSERT_GE(img, 0);
  EXPECT_EQ(Ui::ImageWidth(img), 200);
  EXPECT_EQ(Ui::GetImagePixel(img, 10, 10), Ui::Rgba(0, 0, 255, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 29, 19), Ui::Rgba(0, 0, 255, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 30, 19), kWhite) << "a box of width 20 ends at x 29";
  EXPECT_EQ(Ui::GetImagePixel(img, 10, 20), kWhite);
  // The outline covers the box's edge pixels only.
  EXPECT_EQ(Ui::GetImagePixel(img, 50, 10), Ui::Rgba(255, 0, 0, 255));
  // The opposite corner of the outline: 50 + 20 - 1 = 69 and 10 + 20 - 1 = 29. The pixel at (70,
  // 30) is already outside.
  EXPECT_EQ(Ui::GetImagePixel(img, 69, 29), Ui::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 60, 20), kWhite);
  EXPECT_EQ(Ui::GetImagePixel(img, 70, 30), kWhite);
  EXPECT_EQ(CountPixels(img, 0, 50, 200, 1, [](int c) { return c == Ui::Rgba(0, 128, 0, 255); }), 200);
  // Text is drawn below and right of its top-left corner, dark on the white background.
  const int dark = CountPixels(img, 100, 60, after - 100, textH, [](int c) {
    // Only clearly dark pixels count, so lighter grey ones at the edges of the glyphs do not add
    // to the number.
    return Ui::RedOf(c) < 100 && Ui::GreenOf(c) < 100 && Ui::BlueOf(c) < 100;
  });
  EXPECT_GT(dark, 30);
  // Rows 40 to 48 stop short of the green line on row 50, and x starts at 100, to the right of
  // both boxes; anything found here could only come from the text.
  EXPECT_EQ(CountPixels(img, 100, 40, 100, 9, [](int c) { return c != kWhite; }), 0) << "nothing above the text";
  Ui::FreeImage(img);
}

// A canvas's image moves by whole rows of pixels, up or down, as a scrolled view's does: every
// row shows the row so far below (above) it, the band the move uncovered keeps its old pixels.
// Drawing on the canvas is counted, looking at it is not.
TEST_F(UiTest, ACanvasImageMovesByRowsAndCountsItsDrawings) {
  ASSERT_EQ(Ui::CanvasGadget(17, {1, -1, 0, 0, 40, 100}), 17);
  // Band k, rows 10k to 10k + 9, drawn in its own colour; as read back, with its alpha.
  const auto band = [](int k) { return Ui::Rgb(20 * k, 255 - 20 * k, 7 * k); };
  const auto read = [](int k) { return Ui::Rgba(20 * k, 255 - 20 * k, 7 * k, 255); };
  // A negative dy moves the picture up, so firstBand is -dy / 10: with -30 the top shows band 3,
  // with 20 it would be band -2, which does not exist.
  const struct {
    int dy;
    int firstBand;  // the band shown at the top afterwards
  } cases[] = {{-10, 1}, {-30, 3}, {20, -2}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dy);
    ASSERT_TRUE(Ui::StartDrawingCanvas(17));
    // The canvas keeps the moved picture of the previous case, so all ten bands are painted afresh
    // before each move.
    for (int k = 0; k < 10; ++k) Ui::Box(0, 10 * k, 40, 10, band(k));
    Ui::StopDrawing();
    // Read after the painting and before the move, so that the comparison below covers just the
    // move and the grab.
    const int64_t drawn = Ui::CanvasDrawCount(17);
    ASSERT_TRUE(Ui::ScrollCanvasImage(17, c.dy));
    const int img = Ui::GrabGadgetImage(17, Ui::Any);
    ASSERT_GE(img, 0);
    // Steps of 5 test two rows of each band, its first and its sixth, which would show a move that
    // is off by a few rows.
    for (int y = 0; y < 100; y += 5) {
      // With dy -30, row 75 gives 3 + 7 = 10, past the last band, so it must still show its old
      // band 7. With dy 20, row 5 gives -2 and keeps band 0, while row 25 gives 0 and shows band 0
      // moved down.
      const int shownBand = c.firstBand + y / 10;
      // Uncovered: the old pixels stay where no row moved in.
      const int expected = shownBand >= 0 && shownBand < 10 ? read(shownBand) : read(y / 10);
      EXPECT_EQ(Ui::GetImagePixel(img, 20, y), expected) << "row " << y;
    }
    Ui::FreeImage(img);
    EXPECT_EQ(Ui::CanvasDrawCount(17), drawn) << "a move or a look is no drawing";
    // Opening and closing a drawing counts as one even when nothing is painted in between.
    ASSERT_TRUE(Ui::StartDrawingCanvas(17));
    Ui::StopDrawing();
    EXPECT_EQ(Ui::CanvasDrawCount(17), drawn + 1);
  }
  EXPECT_FALSE(Ui::ScrollCanvasImage(99, 10)) << "no such canvas";
}

TEST_F(UiTest, ShapesPensAndPaths) {
  const int img = Ui::CreateImage(Ui::Any, 64, 64, kWhite);
  ASSERT_TRUE(Ui::StartDrawingImage(img));
  const int black = Ui::Rgb(0, 0, 0);
  Ui::Circle(16, 16, 8, black);                        // filled
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Circle(48, 16, 8, black);                        // ring
  Ui::SetDrawingMode(Ui::Draw_Default);
  // A pen of width 3 is centred on the line, so the line on row 40 covers rows 39 to 41. The width
  // stays set until it is changed back.
  Ui::SetPenWidth(3);
  Ui::MoveTo(0, 40);
  Ui::LineTo(63, 40, black);                           // three rows thick
  Ui::SetPenWidth(1);
  Ui::LineTo(63, 63, black);                           // goes on from where the last one ended
  Ui::Plot(5, 60, Ui::Rgb(0, 255, 0));
  // Point reads while the drawing is still open, so the plotted dot has to be visible before
  // StopDrawing.
  EXPECT_EQ(Ui::Point(5, 60), Ui::Rgba(0, 255, 0, 255));
  // The clip covers x 0 to 9 and y 50 to 59, so the full-size red box that follows leaves the rest
  // of the image as it was.
  Ui::ClipDrawing(0, 50, 10, 10);
  Ui::Box(0, 0, 64, 64, Ui::Rgb(255, 0, 0));           // only the clip is painted
  Ui::StopDrawing();
  EXPECT_EQ(Ui::GetImagePixel(img, 16, 16), Ui::Rgba(0, 0, 0, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 48, 16), kWhite) << "an outlined circle is hollow";
  // The ring's topmost pixel: centre row 16 minus radius 8.
  EXPECT_EQ(Ui::GetImagePixel(img, 48, 8), Ui::Rgba(0, 0, 0, 255));
  for (int y : {39, 40, 41}) EXPECT_EQ(Ui::GetImagePixel(img, 30, y), Ui::Rgba(0, 0, 0, 255)) << y;
  EXPECT_EQ(Ui::GetImagePixel(img, 30, 43), kWhite);
  EXPECT_EQ(Ui::GetImagePixel(img, 63, 52), Ui::Rgba(0, 0, 0, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 5, 55), Ui::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 20, 55), kWhite) << "outside the clip";
  Ui::FreeImage(img);
}

// A grid of dots in one call lands on exactly the pixels of one Plot per dot: whole and
// fractional steps, starts inside a step, a grid wider and taller than the image, and a clip (the
// points then go through the painter one by one).
TEST_F(UiTest, AGridOfDotsInOneCallPlotsWhatOnePlotPerDotWould) {
  // width and height bound the grid, not the image, which is 64 by 48 in every case; the 200 by
  // 120 row therefore asks for dots beyond its edges.
  struct Case {
    double startX, startY, step;
    int width, height;
    bool clip;
  };
  const int dot = Ui::Rgb(50, 54, 64), ground = Ui::Rgb(26, 28, 34);
  for (const Case& c : std::vector<Case>{{0, 0, 8, 64, 48, false},
                                          {3, 5, 8, 64, 48, false},
                                          {0.5, 2.25, 8.8, 64, 48, false},
                                          {1, 1, 4.4, 64, 48, false},
                                          {2, 3, 8, 200, 120, false},
                                          {2, 3, 6.5, 64, 48, true}}) {
    // Index 0 is painted by PlotGrid, index 1 by the loop of single plots that serves as the
    // reference.
    int drawn[2];
    for (int road = 0; road < 2; ++road) {
      drawn[road] = Ui::CreateImage(Ui::Any, 64, 48, kWhite);
      ASSERT_TRUE(Ui::StartDrawingImage(drawn[road]));
      Ui::Box(0, 0, 64, 48, ground);
      // Leaves x 10 to 39 and y 10 to 29. With start (2, 3) and step 6.5, the columns 15, 21, 28
      // and 34 and the rows 16, 22 and 29 remain, 12 dots in all.
      if (c.clip) Ui::ClipDrawing(10, 10, 30, 20);
      if (road == 0) {
        Ui::PlotGrid(c.startX, c.startY, c.step, c.width, c.height, dot);
      } else {
        // The reference adds the step as a double and cuts each position down to a whole pixel
        // only when plotting. Start 0.5 with step 8.8 gives 0.5, 9.3, 18.1 and 26.9, so columns 0,
        // 9, 18 and 26; rounding, or stepping in whole pixels, would land elsewhere.
        for (double x = c.startX; x < c.width; x += c.step)
          for (double y = c.startY; y < c.height; y += c.step) Ui::Plot(int(x), int(y), dot);
      }
      Ui::StopDrawing();
    }
    int differing = 0, dots = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        differing += Ui::GetImagePixel(drawn[0], x, y) != Ui::GetImagePixel(drawn[1], x, y);
        dots += Ui::GetImagePixel(drawn[0], x, y) == Ui::Rgba(50, 54, 64, 255);
      }
    EXPECT_EQ(differing, 0) << c.startX << "," << c.startY << " step " << c.step;
    // Two images without any dots would also have no differences, so at least one dot must be
    // there for the comparison to mean something.
    EXPECT_GT(dots, 0) << c.startX << "," << c.startY << " step " << c.step;
    for (int img : drawn) Ui::FreeImage(img);
  }
}

TEST_F(UiTest, ImagesKeepAlphaAndTheAllChannelsModeWritesIt) {
  const int img = Ui::CreateImage(Ui::Any, 16, 16);
  ASSERT_GE(img, 0);
  EXPECT_EQ(Ui::GetImagePixel(img, 3, 3), 0) << "new images are transparent";
  ASSERT_TRUE(Ui::StartDrawingImage(img));
  Ui::Box(0, 0, 4, 4, Ui::Rgb(255, 0, 0));                  // opaque without an alpha mode
  // This mode stores the given colour with its alpha instead of mixing it with what is there. That
  // is how the next two boxes can leave alpha 128 and a fully clear hole in an area that was
  // opaque red.
  Ui::SetDrawingMode(Ui::Draw_AllChannels);
  Ui::Box(4, 0, 4, 4, Ui::Rgba(0, 255, 0, 128));            // replaces, alpha included
  Ui::Box(0, 0, 2, 2, Ui::Rgba(0, 0, 0, 0));                // punches a transparent hole
  Ui::SetDrawingMode(Ui::Draw_AlphaBlend);
  Ui::Box(8, 0, 4, 4, Ui::Rgba(0, 0, 255, 0));              // blending nothing leaves it clear
  Ui::StopDrawing();
  EXPECT_EQ(Ui::GetImagePixel(img, 3, 3), Ui::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Ui::GetImagePixel(img, 1, 1), 0);
  const int half = Ui::GetImagePixel(img, 5, 1);
  EXPECT_EQ(Ui::AlphaOf(half), 128);
  // A small tolerance, because the colour of a half transparent pixel may come back slightly
  // rounded.
  EXPECT_NEAR(Ui::GreenOf(half), 255, 2);
  EXPECT_EQ(Ui::GetImagePixel(img, 9, 1), 0);

  // Drawing one image onto another, and a PNG round trip.
  const int dst = Ui::CreateImage(Ui::Any, 16, 16, Ui::Rgba(255, 255, 255, 255));
  ASSERT_TRUE(Ui::StartDrawingImage(dst));
  // Drawn in the default mode, the image is laid over the white by its alpha: clear pixels leave
  // the white alone and opaque ones replace it.
  Ui::DrawImage(img, 0, 0);
  Ui::StopDrawing();
  EXPECT_EQ(Ui::GetImagePixel(dst, 1, 1), kWhite) << "the hole shows the white below";
  EXPECT_EQ(Ui::GetImagePixel(dst, 3, 3), Ui::Rgba(255, 0, 0, 255));
  Ui::FreeImage(img);
  Ui::FreeImage(dst);
  EXPECT_FALSE(Ui::IsImage(img));
  // A width of zero is refused with -1, and no image is made.
  EXPECT_EQ(Ui::CreateImage(Ui::Any, 0, 10), -1);
}

TEST_F(UiTest, FontsFallBackWhenTheFaceIsMissing) {
  // A missing face is no failure: the caller gets a usable font, and FontIsSubstitute is the way
  // to tell that it is not the one asked for.
  const int mono = Ui::LoadFont(Ui::Any, u"No Such Face 9", 10, Ui::Font_Monospace);
  ASSERT_GE(mono, 0);
  EXPECT_TRUE(Ui::IsFont(mono));
  EXPECT_TRUE(Ui::FontIsSubstitute(mono));
  EXPECT_FALSE(Ui::FontFamily(mono).empty());
  const int real = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 10);
  EXPECT_FALSE(Ui::FontIsSubstitute(real));
  // A size of zero, unlike an unknown face, has no fallback and gives -1.
  EXPECT_EQ(Ui::LoadFont(Ui::Any, u"DejaVu Sans", 0), -1);
  Ui::FreeFont(mono);
  EXPECT_FALSE(Ui::IsFont(mono));
}

TEST_F(UiTest, CanvasMouseEventsCarryPositionsAndWheelNotches) {
  ASSERT_EQ(Ui::CanvasGadget(17, {1, -1, 0, 0, 200, 100}, Ui::Canvas_Keyboard), 17);
  // Clears out whatever creating the canvas has posted, so that the exact counts below concern the
  // simulated input alone.
  TakeAll();
  // A click yields button down, button up and click; the press of button 2 below yields only its
  // button down, which is why the left-hand counts stay at one.
  Ui::SimulateMouse(17, Ui::Mouse_Click, 30, 40, 1, Ui::ModShift);
  Ui::SimulateMouse(17, Ui::Mouse_Press, 5, 6, 2);
  auto all = TakeAll();
  auto down = GadgetEvents(all, 17, Ui::TypeLeftButtonDown);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].mouseX, 30);
  EXPECT_EQ(down[0].mouseY, 40);
  EXPECT_EQ(down[0].modifiers, Ui::ModShift);
  EXPECT_EQ(down[0].window, 1);
  EXPECT_EQ(GadgetEvents(all, 17, Ui::TypeLeftButtonUp).size(), 1u);
  EXPECT_EQ(GadgetEvents(all, 17, Ui::TypeLeftClick).size(), 1u);
  EXPECT_EQ(GadgetEvents(all, 17, Ui::TypeRightButtonDown).size(), 1u);

  // Raw wheel units are added up; each whole 120 is one notch, the rest waits.
  struct Case {
    int raw;
    int notches;   // 0: no event
  };
  // The order of the rows matters, as the remainder is carried from one to the next: 60 waits, 60
  // more makes 120 and one notch, 240 makes two, and later -50 waits until -70 brings it to -120.
  const Case cases[] = {{60, 0}, {60, 1}, {240, 2}, {-120, -1}, {-50, 0}, {-70, -1}};
  for (const Case& c : cases) {
    Ui::SimulateWheel(17, 10, 10, c.raw);
    const auto wheel = GadgetEvents(TakeAll(), 17, Ui::TypeMouseWheel);
    if (c.notches == 0) {
      EXPECT_TRUE(wheel.empty()) << "raw " << c.raw;
    } else {
      // Several notches from one turn arrive as a single event with their count, not as one event
      // per notch.
      ASSERT_EQ(wheel.size(), 1u) << "raw " << c.raw;
      EXPECT_EQ(wheel[0].wheelNotches, c.notches);
      EXPECT_EQ(wheel[0].data, c.notches);
      // wheelRaw holds the units of this turn alone, without the remainder: the second row reports
      // 60 although its notch took 120.
      EXPECT_EQ(wheel[0].wheelRaw, c.raw);
    }
  }
}

TEST_F(UiTest, CanvasKeysAreKeyCodesAndTypedCharacters) {
  ASSERT_EQ(Ui::CanvasGadget(17, {1, -1, 0, 0, 200, 100}, Ui::Canvas_Keyboard), 17);
  Ui::SetActiveGadget(17);
  // fullCode is the key with its modifier bits joined on; the event must deliver the two apart, as
  // code and modifiers.
  struct Case {
    int fullCode;
    const char16_t* text;
    int code;
    int modifiers;
    int character;   // 0: no character event
  };
  // The character comes from the text, not from the key: VK_9 with é gives 0xE9. Control
  // characters (\x01, \r, \x7f) give no character event, and neither does a key held with Alt,
  // even though its text is a plain f.
  const Case cases[] = {
      {Ui::VK_A, u"a", Ui::VK_A, 0, 'a'},
      {Ui::KeyShift | Ui::VK_A, u"A", Ui::VK_A, Ui::ModShift, 'A'},
      {Ui::KeyCtrl | Ui::VK_A, u"\x01", Ui::VK_A, Ui::ModCtrl, 0},
      {Ui::KeyAlt | 'F', u"f", 'F', Ui::ModAlt, 0},
      {Ui::KeyShift | Ui::VK_OEM_1, u":", Ui::VK_OEM_1, Ui::ModShift, ':'},
      {Ui::VK_OEM_2, u"/", Ui::VK_OEM_2, 0, '/'},
      {Ui::VK_F1 + 4, u"", Ui::VK_F1 + 4, 0, 0},
      {Ui::VK_Left, u"", Ui::VK_Left, 0, 0},
      {Ui::KeyCtrl | Ui::VK_Next, u"", Ui::VK_Next, Ui::ModCtrl, 0},
      {Ui::VK_Delete, u"\x7f", Ui::VK_Delete, 0, 0},
      {Ui::VK_Return, u"\r", Ui::VK_Return, 0, 0},
      {Ui::VK_Space, u" ", Ui::VK_Space, 0, ' '},
      {Ui::VK_9, u"é", Ui::VK_9, 0, 0xE9},
  };
  for (const Case& c : cases) {
    // Drops the events of the focus change and of the previous row, so that exactly one key event
    // can be expected.
    TakeAll();
    Ui::SimulateKey(1, 17, c.fullCode, c.text);
    const auto all = TakeAll();
    const auto keys = GadgetEvents(all, 17, Ui::TypeKeyDown);
    ASSERT_EQ(keys.size(), 1u) << std::hex << c.fullCode;
    EXPECT_EQ(keys[0].keyCode, c.code) << std::hex << c.fullCode;
    EXPECT_EQ(keys[0].data, c.code);
    EXPECT_EQ(keys[0].modifiers, c.modifiers) << std::hex << c.fullCode;
    const auto chars = GadgetEvents(all, 17, Ui::TypeInput);
    if (c.character) {
      ASSERT_EQ(chars.size(), 1u) << std::hex << c.fullCode;
      EXPECT_EQ(chars[0].character, c.character);
    } else {
      EXPECT_TRUE(chars.empty()) << std::hex << c.fullCode;
    }
  }
}

// Places the keyboard canvas between two text fields, so that Tab has somewhere to take the focus
// when the canvas does not keep it.
class TabTest : public UiTest {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it has to be called here, before the gadgets
    // are put on window 1. A failed ASSERT in SetUp keeps the test body from running.
    UiTest::SetUp();
    ASSERT_EQ(Ui::StringGadget(3, {1, -1, 0, 0, 100, 24}, u""), 3);
    ASSERT_EQ(Ui::CanvasGadget(17, {1, -1, 0, 30, 200, 100}, Ui::Canvas_Keyboard), 17);
    ASSERT_EQ(Ui::StringGadget(5, {1, -1, 0, 140, 100, 24}, u""), 5);
  }
};

TEST_F(TabTest, WithoutACaptureTabMovesTheFocusOn) {
  Ui::SetActiveGadget(17);
  ASSERT_EQ(Ui::GetActiveGadget(), 17);
  Ui::SimulateKey(1, 17, Ui::VK_Tab, u"\t");
  // Only leaving the canvas is required; which of the text fields gets the focus is left open.
  EXPECT_NE(Ui::GetActiveGadget(), 17) << "a plain keyboard canvas lets Tab move the focus";
}

TEST_F(TabTest, ACapturingCanvasPostsTabAndShiftTabAndKeepsTheFocus) {
  // Registers two event kinds for window 1: the first is posted for Tab, the second for Shift+Tab.
  Ui::SetCanvasTabCapture(17, 1, 0x1006E, 0x1006F);
  EXPECT_TRUE(Ui::HasCanvasTabCapture(17));
  Ui::SetActiveGadget(17);
  TakeAll();
  Ui::SimulateKey(1, 17, Ui::VK_Tab, u"\t");
  Ui::SimulateKey(1, 17, Ui::KeyShift | Ui::VK_Tab, u"");
  EXPECT_EQ(Ui::GetActiveGadget(), 17);
  const auto all = TakeAll();
  const auto tab = OfKind(all, 0x1006E);
  const auto shiftTab = OfKind(all, 0x1006F);
  ASSERT_EQ(tab.size(), 1u);
  ASSERT_EQ(shiftTab.size(), 1u);
  EXPECT_EQ(tab[0].window, 1);
  EXPECT_EQ(tab[0].gadget, 17);
  EXPECT_EQ(tab[0].type, Ui::TypeKeyDown);
  EXPECT_TRUE(GadgetEvents(all, 17, Ui::TypeInput).empty()) << "no tab character reaches the canvas";
  // The posted events have the type TypeKeyDown but a kind of their own, so they must not turn up
  // among the canvas's ordinary key events as well.
  EXPECT_TRUE(GadgetEvents(all, 17, Ui::TypeKeyDown).empty());
}

TEST_F(TabTest, AClaimingCanvasGetsTabAsAKey) {
  // Claiming is a flag given at creation and differs from a capture: Tab arrives as an ordinary
  // key event with its modifiers, and the focus stays. The canvas starts at x 210, clear of canvas
  // 17, which ends at 200.
  ASSERT_EQ(Ui::CanvasGadget(18, {1, -1, 210, 30, 100, 100}, Ui::Canvas_Keyboard | Ui::Canvas_ClaimTab), 18);
  Ui::SetActiveGadget(18);
  TakeAll();
  Ui::SimulateKey(1, 18, Ui::KeyShift | Ui::VK_Tab);
  EXPECT_EQ(Ui::GetActiveGadget(), 18);
  const auto keys = GadgetEvents(TakeAll(), 18, Ui::TypeKeyDown);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].keyCode, Ui::VK_Tab);
  EXPECT_EQ(keys[0].modifiers, Ui::ModShift);
}

}  // namespace
