// The painter's primitives, probed on icons painted offscreen.
#include "icons/icon_shapes.h"
#include "icon_test_support.h"

TEST(IconGeometry, SixteenthsTruncateEachValueAndAtLeastOneNeverDropsBelowOne) {
  EXPECT_EQ(IconUnit(24, 3), 4);
  EXPECT_EQ(IconUnit(24, 5), 7);
  EXPECT_EQ(IconUnit(24, 13), 19);
  struct Case { int size, k, want; } cases[] = {{16, 1, 1}, {31, 1, 1}, {32, 1, 2}, {47, 1, 2}, {48, 1, 3},
                                                {16, 2, 2}, {24, 2, 3}, {8, 1, 1},  {4, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(AtLeastOne(c.size, c.k), c.want) << c.size << "/" << c.k;
}

TEST(IconPainter, AtSixteenTheNewPageSpansItsDesignCoordinates) {
  const PaintedIcon icon = PaintIcon(0, 16);
  EXPECT_EQ(icon.RowSpan(2), std::make_pair(3, 9));    // the top ends where the fold starts
  EXPECT_EQ(icon.RowSpan(13), std::make_pair(3, 12));  // the bottom edge
  for (int y = 2; y <= 13; ++y) EXPECT_TRUE(icon.ink(3, y)) << y;
  for (int y = 0; y < 16; ++y) {
    EXPECT_FALSE(icon.ink(2, y));
    EXPECT_FALSE(icon.ink(13, y));
  }
  EXPECT_EQ(icon.RowSpan(1), std::make_pair(-1, -1));
  EXPECT_EQ(icon.RowSpan(14), std::make_pair(-1, -1));
  EXPECT_TRUE(icon.ink(6, 9));  // the plus sign's crossing
}

TEST(IconPainter, TheFindLensIsAMidpointDiskOfRadiusFour) {
  const PaintedIcon icon = PaintIcon(3, 16);
  for (auto [x, y] : {std::pair{6, 6}, {2, 6}, {10, 6}, {6, 2}, {6, 10}, {3, 3}, {9, 3}, {3, 9}, {9, 9}})
    EXPECT_TRUE(icon.ink(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 6}, {11, 6}, {6, 1}, {2, 2}, {10, 2}, {2, 10}})
    EXPECT_FALSE(icon.ink(x, y)) << x << "," << y;
  EXPECT_TRUE(icon.ink(12, 14));  // the handle's lowest point
}

TEST(IconPainter, SizesBelowSixteenAreDrawnAsSixteen) {
  const PaintedIcon small = PaintIcon(0, 16, true, 8);
  const PaintedIcon normal = PaintIcon(0, 16);
  EXPECT_EQ(small.pixels, normal.pixels);
}

TEST(IconPainter, LinesGrowWithThePenFromThirtyTwoAndStayThinWithoutIt) {
  // The top edge of the New page: design row 2, from column 3 to 9.
  struct Case { int size; bool pen; int width; } cases[] = {{24, true, 1}, {31, true, 1}, {32, false, 1},
                                                            {32, true, 2}, {48, true, 3}};
  for (const Case& c : cases) {
    const PaintedIcon icon = PaintIcon(0, c.size, c.pen);
    const int x = IconUnit(c.size, 6), y = IconUnit(c.size, 2);
    EXPECT_EQ(icon.CountInColumn(x, y - 4, y + 4), c.width) << c.size << (c.pen ? " pen" : " thin");
  }
}

TEST(IconPainter, TheLensStaysAFilledDiskOnThePenRoute) {
  const PaintedIcon icon = PaintIcon(3, 32);
  EXPECT_EQ(icon.RowSpan(12), std::make_pair(4, 20));  // radius 8 around (12,12)
  EXPECT_TRUE(icon.ink(12, 12));
}

TEST(IconPainter, IndexesOutsideTheSetDrawNothing) {
  for (int index : {-1, 35}) {
    const PaintedIcon icon = PaintIcon(index, 32);
    for (int p : icon.pixels) ASSERT_EQ(p, kIconBg) << index;
  }
}
