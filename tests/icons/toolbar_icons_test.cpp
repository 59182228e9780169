// Icon size, state colours, the command table and the normal-state image table.
#include "icons/toolbar_icons.h"

#include <cmath>
#include <limits>

#include "core/document/theme_colors.h"
#include "icon_test_support.h"
#include "icons/icon_shapes.h"

namespace {

// Checks toolbar icons from plain numbers up to painted pixels: size from display scale, colours
// from the theme background, the mapping between icons and commands, and the images themselves.
// Colours are packed with red in the lowest byte, the form in which the theme background is set
// and pixels are compared. The fixture's tests write a background into the global theme first,
// because the state colours are computed from it, then build or paint and read pixels back.
// Building stores an image in a shared table, while painting hands one to the caller.
constexpr int64_t Rgb(int r, int g, int b) { return int64_t(r) | (int64_t(g) << 8) | (int64_t(b) << 16); }

class ToolbarIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    // The tests overwrite this global setting, so the old value is kept for TearDown to put back.
    saved_ = AppConfig.Theme.BgColor;
  }
  void TearDown() override {
    FreeToolbarIcons();
    AppConfig.Theme.BgColor = saved_;
  }
  int64_t saved_ = 0;
};

}  // namespace

TEST(ToolbarIconSizes, FollowTheDisplayScaleRoundedHalfUp) {
  // The size is 16 times the scale, rounded half up and never below 16: 99 dpi gives 16.5 and so
  // 17, while 72 dpi gives 12 and is raised to 16.
  struct Case { double dpi; int size; } cases[] = {{96, 16},  {72, 16},  {99, 17},  {100, 17}, {110, 18}, {120, 20},
                                                   {144, 24}, {168, 28}, {192, 32}, {240, 40}, {288, 48}};
  for (const Case& c : cases) EXPECT_EQ(ToolbarIconSizeForScale(c.dpi / 96.0), c.size) << c.dpi;
  // NaN fails every ordered comparison, so it needs its own check that it still ends at the
  // minimum.
  EXPECT_EQ(ToolbarIconSizeForScale(std::numeric_limits<double>::quiet_NaN()), 16);
  EXPECT_EQ(ToolbarIconSizeForScale(0.5), 16);
}

// Dark bases gain 40 per channel when hot and 68 when pressed; light ones lose 16 and 28, clamped
// to 0..255. Grey 127 still counts as dark and 128 as light. The disabled foreground is the
// rounded-down mean of face and normal foreground: (43 + 255) / 2 = 149.
TEST_F(ToolbarIcons, StateColoursLightenDarkBasesAndDarkenLightOnes) {
  struct Case {
    int64_t base;
    int64_t hot, pressed, normalFg, disabledFg;
  } cases[] = {
      {0, Rgb(83, 83, 83), Rgb(111, 111, 111), Rgb(255, 255, 255), Rgb(149, 149, 149)},
      {Rgb(43, 43, 43), Rgb(83, 83, 83), Rgb(111, 111, 111), Rgb(255, 255, 255), Rgb(149, 149, 149)},
      {Rgb(40, 42, 54), Rgb(80, 82, 94), Rgb(108, 110, 122), Rgb(255, 255, 255), Rgb(147, 148, 154)},
      {Rgb(255, 255, 255), Rgb(239, 239, 239), Rgb(227, 227, 227), Rgb(31, 35, 40), Rgb(143, 145, 147)},
      {Rgb(127, 127, 127), Rgb(167, 167, 167), Rgb(195, 195, 195), Rgb(255, 255, 255), Rgb(191, 191, 191)},
      {Rgb(128, 128, 128), Rgb(112, 112, 112), Rgb(100, 100, 100), Rgb(31, 35, 40), Rgb(79, 81, 84)},
      {Rgb(250, 10, 10), Rgb(255, 50, 50), Rgb(255, 78, 78), Rgb(255, 255, 255), Rgb(252, 132, 132)},
      {Rgb(255, 255, 5), Rgb(239, 239, 0), Rgb(227, 227, 0), Rgb(31, 35, 40), Rgb(143, 145, 22)},
  };
  for (const Case& c : cases) {
    AppConfig.Theme.BgColor = c.base;
    // A background of 0 is replaced by the dark grey 43, so pure black is not used as a face.
    const int64_t base = c.base == 0 ? Rgb(43, 43, 43) : c.base;
    EXPECT_EQ(ToolbarIconStateColor(0), base) << c.base;
    EXPECT_EQ(ToolbarIconStateColor(3), base) << c.base;
    EXPECT_EQ(ToolbarIconStateColor(7), base) << c.base;
    EXPECT_EQ(ToolbarIconStateColor(1), c.hot) << c.base;
    EXPECT_EQ(ToolbarIconStateColor(2), c.pressed) << c.base;
    EXPECT_EQ(ToolbarIconStateForeground(0), c.normalFg) << c.base;
    // The hot foreground is chosen against the hot face, not the base.
    EXPECT_EQ(ToolbarIconStateForeground(1), TextColorForBackground(c.hot)) << c.base;
    EXPECT_EQ(ToolbarIconStateForeground(3), c.disabledFg) << c.base;
  }
}

TEST(ToolbarIconCommands, EveryIconHasItsOwnCommandBothWays) {
  const int expected[] = {1,  2,  3,  29, 30, 77, 86,  87, 88, 23,  24,  43, 122, 57, 44, 50,  52, 53,
                          101, 63, 91, 94, 95, 97, 78, 123, 45, 135, 58, 70, 139, 76, 136, 33, 51};
  // Must stop the test on a mismatch, since the loop indexes the array up to the icon count.
  ASSERT_EQ(std::size(expected), size_t(kToolbarIconCount));
  for (int i = 0; i < kToolbarIconCount; ++i) {
    EXPECT_EQ(ToolbarIconCommand(i), expected[i]);
    EXPECT_EQ(ToolbarIconForCommand(expected[i]), i);
  }
  for (int other : {0, 4, 999, -1}) EXPECT_EQ(ToolbarIconForCommand(other), -1) << other;
  // 35 is one past the last icon; here no command is 0, whereas the reverse lookup reports no icon
  // as -1.
  EXPECT_EQ(ToolbarIconCommand(35), 0);
  EXPECT_EQ(ToolbarIconCommand(-1), 0);
}

TEST_F(ToolbarIcons, OutOfRangeIndexesChangeNothing) {
  AppConfig.Theme.BgColor = 0;
  RebuildToolbarIcons();
  std::vector<int> before;
  for (int i = 0; i < kToolbarIconCount; ++i) before.push_back(ToolbarIconImage(i));
  EXPECT_EQ(BuildToolbarIconImage(35, -1), 0);
  EXPECT_EQ(BuildToolbarIconImage(-1, -1), 0);
  for (int i = 0; i < kToolbarIconCount; ++i) EXPECT_EQ(ToolbarIconImage(i), before[size_t(i)]);
  EXPECT_EQ(ToolbarIconImage(35), -1);
}

TEST_F(ToolbarIcons, BuildingTwiceLeavesOneLiveImageInTheStatesColours) {
  AppConfig.Theme.BgColor = Rgb(40, 42, 54);
  ASSERT_EQ(BuildToolbarIconImage(0, -1), 1);
  const int first = ToolbarIconImage(0);
  ASSERT_EQ(BuildToolbarIconImage(0, -1), 1);
  const int second = ToolbarIconImage(0);
  EXPECT_TRUE(Ui::IsImage(second));
  // The second build may get the same handle back; if it differs, the first image must have been
  // freed.
  EXPECT_TRUE(first == second || !Ui::IsImage(first));
  const int size = ToolbarIconSize();
  EXPECT_EQ(Ui::ImageWidth(second), size);
  EXPECT_EQ(Ui::GetImagePixel(second, 0, 0), int(Rgb(40, 42, 54) | 0xFF000000u));  // opaque face
  // The mask drops alpha, leaving the white foreground expected on this dark base.
  EXPECT_EQ(Ui::GetImagePixel(second, IconUnit(size, 3), IconUnit(size, 2)) & 0xFFFFFF, Rgb(255, 255, 255));
}

TEST_F(ToolbarIcons, TheStateImagesUseTheirFaceAndForeground) {
  AppConfig.Theme.BgColor = Rgb(43, 43, 43);
  const int image = PaintToolbarIconImage(3, 3, -1);
  ASSERT_GE(image, 0);
  const int size = ToolbarIconSize();
  EXPECT_EQ(Ui::GetImagePixel(image, size - 1, 0) & 0xFFFFFF, Rgb(43, 43, 43));
  EXPECT_EQ(Ui::GetImagePixel(image, IconUnit(size, 6), IconUnit(size, 6)) & 0xFFFFFF, Rgb(149, 149, 149));
  // A painted image is not taken from the table, so the test frees it itself.
  Ui::FreeImage(image);
  EXPECT_EQ(PaintToolbarIconImage(35, 0, -1), -1);
}
