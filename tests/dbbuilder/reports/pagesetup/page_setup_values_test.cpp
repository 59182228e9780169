// The Page Setup dialog's decisions without a window: the page checks, the paper and orientation
// choices on the working values, the layout for a window size and the preview's geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/reports/pagesetup/page_setup_values.h"

using namespace Dbb;

namespace {

// Runs the page setup functions on literal numbers and texts and compares the sizes, flags and
// messages that come back. The fixture fills the program-wide PaperSizes table before each test
// and empties it afterwards, so no test relies on entries left by another. Values move through a
// PageSetupWorking copy made from the stored record, and paper and orientation choices change that
// copy in place.
class PageSetupValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPaperSizes(); }
  void TearDown() override { PaperSizes.clear(); }
  static std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
};

// The rows also fix which check wins: 595 by -1 is below the 72.0 minimum too, yet the strictly
// positive text is expected. The limits 72.0 and 2880.0 themselves pass, but margins that use up
// the whole side do not: 300 + 295 = 595 is refused on a 595 sheet, 300 + 294 = 594 passes.
TEST_F(PageSetupValuesTest, ValidatesInOrderWithItsTexts) {
  const struct {
    double w, h, l, t, r, b;
    const char* message;  // "" = passes
  } cases[] = {
      {72.0, 2880.0, 0, 0, 0, 0, ""},
      {71.9, 800, 0, 0, 0, 0, "Page dimensions cannot be smaller than 72.0 pt (1.0 inch)."},
      {0, 800, 0, 0, 0, 0, "Page dimensions must be strictly positive (between 72.0 and 2880.0 pt)."},
      {595, -1, 0, 0, 0, 0, "Page dimensions must be strictly positive (between 72.0 and 2880.0 pt)."},
      {NAN, 800, 0, 0, 0, 0, "Page dimensions must be strictly positive (between 72.0 and 2880.0 pt)."},
      {2880.1, 800, 0, 0, 0, 0, "Page dimensions cannot exceed 2880.0 pt (40.0 inches)."},
      {595, 842, -0.5, 0, 0, 0, "Margins cannot be negative."},
      {595, 842, 0, 0, 0, NAN, "Margins cannot be negative."},
      {595, 842, 300, 0, 295, 0, "Horizontal margins (595.0 pt) exceed or equal sheet width (595.0 pt)."},
      {595, 842, 300, 0, 294, 0, ""},
      {595, 842, 0, 500, 0, 400, "Vertical margins (900.0 pt) exceed or equal sheet height (842.0 pt)."},
  };
  for (const auto& c : cases) {
    // The leftover text shows that a passing call empties the message instead of leaving it alone.
    std::u16string message = u"stale";
    const int64_t ok = ValidatePageSetup(c.w, c.h, c.l, c.t, c.r, c.b, &message);
    EXPECT_EQ(ok, c.message[0] ? 0 : 1) << c.message;
    EXPECT_EQ(U8(message), c.message);
  }
  // The message pointer is optional; the result alone still reports the failure.
  EXPECT_EQ(ValidatePageSetup(10, 10, 0, 0, 0, 0, nullptr), 0);
}

TEST_F(PageSetupValuesTest, PaperAndOrientationChangeTheWorkingValues) {
  ReportPageSetup record;  // A4 portrait
  record.width = 595.28;
  record.height = 841.89;
  PageSetupWorking w = PageSetupWorkingFrom(record);
  // Letter under Landscape comes turned.
  ASSERT_TRUE(PageSetupChoosePaper(&w, 1, true));
  EXPECT_EQ(U8(w.preset), "letter");
  EXPECT_EQ(U8(PageSetupNumberText(w.width)), "792.0");
  EXPECT_EQ(U8(PageSetupNumberText(w.height)), "612.0");
  // Back to A4 portrait, then Portrait <-> Landscape swaps and swaps back.
  ASSERT_TRUE(PageSetupChoosePaper(&w, 0, false));
  PageSetupChooseOrientation(&w, true);
  // Texts carry one decimal, so 841.89 reads 841.9 and 595.28 reads 595.3.
  EXPECT_EQ(U8(PageSetupNumberText(w.width)), "841.9");
  EXPECT_EQ(U8(PageSetupNumberText(w.height)), "595.3");
  EXPECT_EQ(U8(w.orientation), "landscape");
  PageSetupChooseOrientation(&w, false);
  EXPECT_EQ(U8(PageSetupNumberText(w.width)), "595.3");
  EXPECT_EQ(U8(w.orientation), "portrait");
  // Landscape on a sheet already wider than high changes only the orientation.
  w.width = 900;
  w.height = 500;
  // The orientation is set back by hand so that it disagrees with the 900 by 500 sheet. A plain
  // swap here would make the sheet upright under a landscape label.
  w.orientation = u"portrait";
  PageSetupChooseOrientation(&w, true);
  EXPECT_EQ(w.width, 900);
  EXPECT_EQ(w.height, 500);
  EXPECT_EQ(U8(w.orientation), "landscape");
  // Custom keeps the size; an index outside the list changes nothing.
  ASSERT_TRUE(PageSetupChoosePaper(&w, kPageSetupCustomPaper, true));
  EXPECT_EQ(U8(w.preset), "custom");
  EXPECT_EQ(w.width, 900);
  // The list has six papers at positions 0 to 5, so 6 is the first position past its end.
  EXPECT_FALSE(PageSetupChoosePaper(&w, 6, false));
  EXPECT_FALSE(PageSetupChoosePaper(&w, -1, false));
  EXPECT_EQ(U8(w.preset), "custom");
}

// Keys match whatever their case and surrounding blanks. An unknown or empty key falls back to
// position 0, A4, and a text that is no number reads as 0.
TEST_F(PageSetupValuesTest, StoredKeysAndFieldTexts) {
  EXPECT_EQ(PageSetupPaperIndex(u" Letter "), 1);
  EXPECT_EQ(PageSetupPaperIndex(u"LEGAL"), 2);
  EXPECT_EQ(PageSetupPaperIndex(u"a5"), 3);
  EXPECT_EQ(PageSetupPaperIndex(u"tabloid"), 4);
  EXPECT_EQ(PageSetupPaperIndex(u"custom"), 5);
  EXPECT_EQ(PageSetupPaperIndex(u"b5"), 0);
  EXPECT_EQ(PageSetupPaperIndex(u""), 0);
  EXPECT_TRUE(PageSetupIsLandscape(u" LandScape"));
  EXPECT_FALSE(PageSetupIsLandscape(u"portrait"));
  EXPECT_EQ(PageSetupFieldNumber(u"12.5"), 12.5);
  EXPECT_EQ(PageSetupFieldNumber(u"abc"), 0);
  EXPECT_EQ(PageSetupFieldNumber(u""), 0);
}

TEST_F(PageSetupValuesTest, LayoutFollowsTheWindow) {
  PageSetupPlaces p = PageSetupLayoutFor(560, 440);
  // The panel is 60 less than the window height here. The same difference at height 200 would give
  // 140, which is why the least size of 250 shows below.
  EXPECT_EQ(p.panel.height, 380);
  EXPECT_EQ(p.preview.width, 215);
  EXPECT_EQ(p.preview.height, 355);
  EXPECT_EQ(p.ok.x, 385);
  EXPECT_EQ(p.cancel.y, 400);
  p = PageSetupLayoutFor(400, 200);  // below the minimum: the panel and preview keep their least sizes
  EXPECT_EQ(p.panel.height, 250);
  EXPECT_EQ(p.preview.width, 120);
}

TEST_F(PageSetupValuesTest, PreviewDrawsTheMarginBoxOnlyWhenItIsNotEmpty) {
  PageSetupPreviewGeometry g = PageSetupPreviewFor(205, 355, 595.28, 841.89, 36, 36, 36, 36);
  EXPECT_TRUE(g.hasMarginBox);
  EXPECT_EQ(U8(g.caption), "595.3 x 841.9 pt");
  EXPECT_LT(g.sheetX + g.sheetWidth, 205);
  // At 173 wide an A4 sheet is about 245 high (173 x 841.89 / 595.28), well under 355, so the
  // height does not limit it.
  EXPECT_EQ(g.sheetWidth, 173);  // the width limits: (205 - 32) wide
  // The side margins add up to the full 595, which leaves a box of zero width.
  g = PageSetupPreviewFor(205, 355, 595, 842, 300, 36, 295, 36);
  EXPECT_FALSE(g.hasMarginBox);
  g = PageSetupPreviewFor(205, 355, 0, -4, 0, 0, 0, 0);  // no size: A4
  EXPECT_EQ(U8(g.caption), "595.3 x 841.9 pt");
  g = PageSetupPreviewFor(205, 355, 595, 842, NAN, 0, 0, 0);
  EXPECT_FALSE(g.hasMarginBox);
}

}  // namespace
