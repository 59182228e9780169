// Text drawn from the prepared-text cache lands on exactly the pixels, and measures exactly the
// advances, of plain QPainter::drawText: tricky strings, several fonts and colours, a frame drawn
// again from the cache, and a font number loaded anew.
#include <random>
#include <string>
#include <vector>

#include "platform/ui/text/ui_text_cache.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

constexpr int kWidth = 900;
constexpr int kRow = 26;

std::u16string LongText(size_t n) {
  std::u16string s;
  while (s.size() < n) s += u"The quick brown fox ÄÖÜ jumps, 0123456789; ";
  s.resize(n);
  return s;
}

const std::vector<std::u16string>& TrickyTexts() {
  static const std::vector<std::u16string> texts = {
      u"",
      u"Plain ASCII text",
      u"a\tb\t\tc\tend",
      u"\tleading tab",
      u"e\u0301 a\u0308\u0323 n\u0303o\u0302\u0300",
      u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
      u"\u05E9\u05DC\u05D5\u05DD   ",
      u"  \u05E2\u05D5\u05DC\u05DD\tx ",
      u"abc \u05E9\u05DC\u05D5\u05DD 123 def",
      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
      u"\U0001F600\U0001F44D\U0001F3FD ok \U0001F1E9\U0001F1EA",
      u"ffi fl ffl office",
      u"\u6F22\u5B57\u304B\u306A \uD55C\uAE00",
      u"trailing spaces   ",
      u"   ",
      u"line\nbreak",
      u"sep\u2028arator",
      u"ctl\x01\x1f chars",
      u"lone \xD800 surrogate",
      u"zero\u200Bwidth\u200Djoiner\uFEFF",
      LongText(1000),
      LongText(5000),
  };
  return texts;
}

struct Drawn {
  int image = -1;
  std::vector<int> ends;    // what DrawText answered
  std::vector<int> widths;  // what TextWidth answered
};

// Draws every text in every font and two colours, `frames` times over (the last frame stays).
Drawn DrawAll(const std::vector<int>& fonts, int frames) {
  Drawn d;
  const int rows = static_cast<int>(TrickyTexts().size() * fonts.size());
  d.image = Ui::CreateImage(Ui::Any, kWidth, rows * kRow + 10, Ui::Rgb(255, 255, 255));
  for (int frame = 0; frame < frames; ++frame) {
    d.ends.clear();
    d.widths.clear();
    EXPECT_TRUE(Ui::StartDrawingImage(d.image));
    Ui::Box(0, 0, kWidth, rows * kRow + 10, Ui::Rgb(255, 255, 255));
    int y = 2;
    for (size_t f = 0; f < fonts.size(); ++f) {
      Ui::DrawingFont(fonts[f]);
      for (size_t i = 0; i < TrickyTexts().size(); ++i, y += kRow) {
        const int color = (i + f) % 2 ? Ui::Rgb(200, 30, 40) : Ui::Rgb(10, 10, 10);
        const int x = 3 + static_cast<int>(i % 5);
        d.widths.push_back(Ui::TextWidth(TrickyTexts()[i]));
        d.ends.push_back(Ui::DrawText(x, y, TrickyTexts()[i], color));
      }
    }
    Ui::StopDrawing();
  }
  return d;
}

// The first pixel where two images differ, as "x,y", or "" when they are equal.
std::string FirstDifference(int a, int b) {
  if (Ui::ImageWidth(a) != Ui::ImageWidth(b) || Ui::ImageHeight(a) != Ui::ImageHeight(b)) return "size";
  for (int y = 0; y < Ui::ImageHeight(a); ++y)
    for (int x = 0; x < Ui::ImageWidth(a); ++x)
      if (Ui::GetImagePixel(a, x, y) != Ui::GetImagePixel(b, x, y))
        return std::to_string(x) + "," + std::to_string(y) + " (row " + std::to_string((y - 2) / kRow) + ")";
  return "";
}

class TextCacheTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Ui::Detail::SetTextCacheEnabled(true);
    for (const auto& [face, points, flags] : std::vector<std::tuple<std::u16string, double, int>>{
             {u"DejaVu Sans", 10, 0},
             {u"DejaVu Sans Mono", 11.5, Ui::Font_Monospace},
             {u"DejaVu Serif", 13, Ui::Font_Bold | Ui::Font_Italic},
             {u"DejaVu Sans", 9, Ui::Font_Underline}}) {
      fonts_.push_back(Ui::LoadFont(Ui::Any, face, points, flags));
      ASSERT_GE(fonts_.back(), 0);
    }
    fonts_.push_back(-1);  // the default UI font
  }
  void TearDown() override {
    Ui::Detail::SetTextCacheEnabled(true);
    for (int f : fonts_)
      if (f >= 0) Ui::FreeFont(f);
    UiTest::TearDown();
  }
  std::vector<int> fonts_;
};

TEST_F(TextCacheTest, CachedTextMatchesPlainDrawingPixelForPixel) {
  Ui::Detail::SetTextCacheEnabled(false);
  const Drawn plain = DrawAll(fonts_, 1);
  Ui::Detail::SetTextCacheEnabled(true);
  const Drawn first = DrawAll(fonts_, 1);   // shaped while drawn
  const Drawn again = DrawAll(fonts_, 3);   // drawn from the cache

  EXPECT_EQ(FirstDifference(plain.image, first.image), "");
  EXPECT_EQ(FirstDifference(plain.image, again.image), "");
  EXPECT_EQ(first.ends, plain.ends);
  EXPECT_EQ(again.ends, plain.ends);
  EXPECT_EQ(first.widths, plain.widths);
  EXPECT_EQ(again.widths, plain.widths);
  for (size_t i = 0; i < plain.ends.size(); ++i)
    EXPECT_EQ(plain.ends[i] - (3 + static_cast<int>(i % TrickyTexts().size() % 5)), plain.widths[i]) << i;
  for (int img : {plain.image, first.image, again.image}) Ui::FreeImage(img);
}

TEST_F(TextCacheTest, AFontNumberLoadedAnewIsNotDrawnFromTheOldFont) {
  const int n = fonts_[0];
  const Drawn before = DrawAll({n}, 2);
  ASSERT_EQ(Ui::LoadFont(n, u"DejaVu Serif", 16, 0), n);
  const Drawn cached = DrawAll({n}, 2);
  Ui::Detail::SetTextCacheEnabled(false);
  const Drawn plain = DrawAll({n}, 1);
  EXPECT_NE(before.widths, plain.widths);
  EXPECT_EQ(cached.widths, plain.widths);
  EXPECT_EQ(cached.ends, plain.ends);
  EXPECT_EQ(FirstDifference(plain.image, cached.image), "");
  for (int img : {before.image, cached.image, plain.image}) Ui::FreeImage(img);
}

// A window that closes frees its font and the next one loads it anew: the texts stay shaped for
// the font itself (not its number), and the next frame is drawn from them on the same pixels.
TEST_F(TextCacheTest, TextsOfAFontFreedAndLoadedAgainAreDrawnOnTheSamePixels) {
  Ui::Detail::SetTextCacheEnabled(false);
  const Drawn plain = DrawAll({fonts_[0]}, 1);
  Ui::Detail::SetTextCacheEnabled(true);
  const Drawn before = DrawAll({fonts_[0]}, 2);
  Ui::FreeFont(fonts_[0]);
  fonts_[0] = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 10, 0);
  ASSERT_GE(fonts_[0], 0);
  const Drawn after = DrawAll({fonts_[0]}, 1);
  EXPECT_EQ(FirstDifference(plain.image, before.image), "");
  EXPECT_EQ(FirstDifference(plain.image, after.image), "");
  EXPECT_EQ(after.ends, plain.ends);
  EXPECT_EQ(after.widths, plain.widths);
  for (int img : {plain.image, before.image, after.image}) Ui::FreeImage(img);
}

// A whole editor run in a program ends its GUI context and the next one makes it again: texts
// prepared in the first are not drawn from its font engines, which went with it.
TEST(TextCacheContext, TextsPreparedBeforeTheContextWasMadeAgainAreShapedAnew) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  Ui::Detail::SetTextCacheEnabled(true);
  int font = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 10, 0);
  ASSERT_GE(font, 0);
  const Drawn before = DrawAll({font, -1}, 2);
  Ui::FreeImage(before.image);
  Ui::FreeFont(font);
  Ui::ShutdownGuiContext();
  ASSERT_TRUE(Ui::EnsureGuiContext());
  font = Ui::LoadFont(Ui::Any, u"DejaVu Sans", 10, 0);
  ASSERT_GE(font, 0);
  const Drawn cached = DrawAll({font, -1}, 2);
  Ui::Detail::SetTextCacheEnabled(false);
  const Drawn plain = DrawAll({font, -1}, 1);
  Ui::Detail::SetTextCacheEnabled(true);
  EXPECT_EQ(FirstDifference(plain.image, cached.image), "");
  EXPECT_EQ(cached.ends, plain.ends);
  for (int img : {cached.image, plain.image}) Ui::FreeImage(img);
  Ui::FreeFont(font);
}

}  // namespace

// What TextFitsWithin answers without measuring holds whenever it says yes, in every font, and
// it says yes for a short word in a wide column (so a grid need not measure it).
TEST_F(TextCacheTest, ATextSaidToFitIsNeverWiderThanItsRoom) {
  const int image = Ui::CreateImage(Ui::Any, 64, 64, Ui::Rgb(255, 255, 255));
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  std::vector<std::u16string> texts = TrickyTexts();
  for (const char16_t* t : {u"WWWWWWWW", u"mmmm iiii", u"12345", u"@@@", u"name 4711"}) texts.push_back(t);
  for (int f : fonts_) {
    Ui::DrawingFont(f);
    for (size_t i = 0; i < texts.size(); ++i)
      for (int room = 0; room <= 600; room += 7) {
        if (Ui::TextFitsWithin(texts[i], room)) {
          EXPECT_LE(Ui::TextWidth(texts[i]), room) << "text " << i << " in " << room;
        }
      }
    EXPECT_TRUE(Ui::TextFitsWithin(u"12345", 400));
    EXPECT_FALSE(Ui::TextFitsWithin(u"\u6F22\u5B57", 400));  // other scripts are measured
  }
  Ui::StopDrawing();
  EXPECT_FALSE(Ui::TextFitsWithin(u"12345", 400));  // no drawing, no font to know
  Ui::FreeImage(image);
}

// In a fixed-pitch font (the monospace face, and the grid's own request of one) a printable
// ASCII text's width and fit are known without shaping it, and they are what the shaped text
// measures: generated texts (fixed seed), their width, the x after drawing them, and rooms
// around their width. A proportional font is not taken for one.
TEST_F(TextCacheTest, AFixedPitchFontsAsciiTextFitsExactlyWhenItsMeasuredWidthFits) {
  const int image = Ui::CreateImage(Ui::Any, 64, 64, Ui::Rgb(255, 255, 255));
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  const int gridFont = Ui::LoadFont(Ui::Any, u"Consolas", 9, Ui::Font_Monospace);
  ASSERT_GE(gridFont, 0);
  std::mt19937 random(4711);
  std::vector<std::u16string> texts = {u"name 5000001", u"1250000.250000", u"WWWWiiii", u"ffi fl -> <= !="};
  for (int i = 0; i < 200; ++i) {
    std::u16string t(size_t(1 + random() % 24), u' ');
    for (char16_t& c : t) c = char16_t(0x20 + random() % 95);
    texts.push_back(t);
  }
  for (int f : {fonts_[1], gridFont}) {
    Ui::DrawingFont(f);
    // The widths as the plain road measures them (shaped), the oracle of the cached road's.
    Ui::Detail::SetTextCacheEnabled(false);
    std::vector<int> widths;
    for (const std::u16string& t : texts) widths.push_back(Ui::TextWidth(t));
    Ui::Detail::SetTextCacheEnabled(true);
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::u16string& t = texts[i];
      const int width = widths[i];
      EXPECT_EQ(Ui::TextWidth(t), width) << std::string(t.begin(), t.end());
      EXPECT_EQ(Ui::DrawText(3, 3, t, Ui::Rgb(0, 0, 0)), 3 + width) << std::string(t.begin(), t.end());
      for (int room = width - 2; room <= width + 2; ++room)
        EXPECT_EQ(Ui::TextFitsWithin(t, room), width <= room) << std::string(t.begin(), t.end()) << " in " << room << ", font " << f;
    }
  }
  Ui::DrawingFont(fonts_[0]);
  EXPECT_FALSE(Ui::TextFitsWithin(u"iiiiiiiiii", Ui::TextWidth(u"iiiiiiiiii"))) << "a proportional font's narrow text is measured";
  Ui::StopDrawing();
  Ui::FreeFont(gridFont);
  Ui::FreeImage(image);
}
