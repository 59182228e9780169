// The painter's primitives, probed on icons painted offscreen.
#include "icons/icon_shapes.h"
#include "icon_test_support.h"

// Checks the arithmetic that scales a design of 16 by 16 units, then paints icons on offscreen
// images and probes single pixels, row spans and pixel counts. Each PaintIcon call starts from a
// new image filled with the background colour, so any other colour was put there by the painter.
// Expected positions are design units times size / 16, cut to whole pixels, and line widths also
// depend on whether the wide pen is allowed. The last test counts the primitives without painting.
TEST(IconGeometry, SixteenthsTruncateEachValueAndAtLeastOneNeverDropsBelowOne) {
  // 24 * 3 / 16 = 4.5 gives 4, and 24 * 13 / 16 = 19.5 gives 19. AtLeastOne cuts the same way but
  // lifts 8 * 1 / 16 = 0 to 1, so thin parts do not vanish.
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
  // (3,3) lies 4.24 from the centre (6,6), outside an exact radius of 4, yet the midpoint method
  // inks it. A plain distance test would lose these four corners.
  for (auto [x, y] : {std::pair{6, 6}, {2, 6}, {10, 6}, {6, 2}, {6, 10}, {3, 3}, {9, 3}, {3, 9}, {9, 9}})
    EXPECT_TRUE(icon.ink(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 6}, {11, 6}, {6, 1}, {2, 2}, {10, 2}, {2, 10}})
    EXPECT_FALSE(icon.ink(x, y)) << x << "," << y;
  EXPECT_TRUE(icon.ink(12, 14));  // the handle's lowest point
}

TEST(IconPainter, SizesBelowSixteenAreDrawnAsSixteen) {
  // The image stays 16 wide and only the size given to the painter is 8, so the two pixel lists
  // can be compared directly.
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
    // Column 6 lies well inside the edge, away from its ends. At size 24 the window starts at row
    // 3 - 4 = -1, which is harmless because ink answers false outside the image.
    const int x = IconUnit(c.size, 6), y = IconUnit(c.size, 2);
    EXPECT_EQ(icon.CountInColumn(x, y - 4, y + 4), c.width) << c.size << (c.pen ? " pen" : " thin");
  }
}

TEST(IconPainter, TheLensStaysAFilledDiskOnThePenRoute) {
  const PaintedIcon icon = PaintIcon(3, 32);
  EXPECT_EQ(icon.RowSpan(12), std::make_pair(4, 20));  // radius 8 around (12,12)
  // RowSpan sees just the outermost pixels and would accept a ring too; the centre pixel proves
  // the disk is filled.
  EXPECT_TRUE(icon.ink(12, 12));
}

TEST(IconPainter, IndexesOutsideTheSetDrawNothing) {
  for (int index : {-1, 35}) {
    const PaintedIcon icon = PaintIcon(index, 32);
    // ASSERT stops at the first wrong pixel instead of reporting up to 1024 of them.
    for (int p : icon.pixels) ASSERT_EQ(p, kIconBg) << index;
  }
}

TEST(IconPainter, ThePlayTriangleIsSolidAtSixteenAndKeepsOnePixelRowsWhenScaled) {
  const PaintedIcon at16 = PaintIcon(29, 16);
  const int ends16[] = {4, 5, 7, 8, 10, 12, 11, 9, 8, 6, 4};
  for (int y = 3; y <= 13; ++y) EXPECT_EQ(at16.RowSpan(y), std::make_pair(4, ends16[y - 3])) << y;
  EXPECT_EQ(at16.RowSpan(2), std::make_pair(-1, -1));
  EXPECT_EQ(at16.RowSpan(14), std::make_pair(-1, -1));

  const PaintedIcon at24 = PaintIcon(29, 24);
  std::vector<int> rows;
  for (int y = 0; y < 24; ++y)
    if (at24.RowSpan(y).first >= 0) rows.push_back(y);
  // Design rows 3 to 13 times 1.5, cut: 3 gives 4, 4 gives 6, 5 gives 7. Rows 5, 8, 11, 14 and 17
  // stay empty because each line is one pixel high.
  EXPECT_EQ(rows, (std::vector<int>{4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19}));

  const PaintedIcon at48 = PaintIcon(29, 48);  // the pen is 3 wide here, the rows are not
  EXPECT_EQ(at48.CountInColumn(IconUnit(48, 6), 0, 47), 8);  // rows 5 to 12, one pixel each
}

TEST(IconPainter, AccentIconsDrawInTheRedThatSuitsTheBackground) {
  for (int size : {16, 32}) {
    const PaintedIcon icon = PaintIcon(5, size);
    EXPECT_EQ(icon.at(IconUnit(size, 3), IconUnit(size, 3)), 0x6973FF) << size;  // 255,115,105 on a dark face
    // Two colours in the whole image mean no blended edge pixels and no stroke in the normal
    // foreground.
    for (int p : icon.pixels) ASSERT_TRUE(p == kIconBg || p == 0x6973FF) << size;
  }
}

TEST(IconPainter, TheRecordSignIsARingAroundADot) {
  const PaintedIcon at16 = PaintIcon(25, 16);
  EXPECT_TRUE(at16.ink(8, 8));
  EXPECT_TRUE(at16.ink(2, 8));
  EXPECT_TRUE(at16.ink(14, 8));
  EXPECT_FALSE(at16.ink(4, 8));  // between the ring and the dot
  // One pixel of ring on each side, at 2 and 14, plus the dot from 5 to 11.
  EXPECT_EQ(at16.CountInRow(8, 0, 15), 2 + 7);

  const PaintedIcon at32 = PaintIcon(25, 32);
  EXPECT_TRUE(at32.ink(16, 16));
  EXPECT_FALSE(at32.ink(8, 16));
  EXPECT_EQ(at32.CountInRow(16, 0, 7), 2);  // the ring in the pen's width
}

TEST(IconPainter, SplitDividersFallOnTruncatedSixteenths) {
  const PaintedIcon vertical = PaintIcon(13, 24), horizontal = PaintIcon(28, 24);
  // 7 sixteenths of 24 are 10.5, cut to 10. Rows 3 to 19 are 17 pixels, so the divider has no gap.
  EXPECT_EQ(vertical.CountInColumn(10, 3, 19), 17);
  EXPECT_EQ(horizontal.CountInRow(10, 3, 19), 17);
  EXPECT_EQ(vertical.RowSpan(3), std::make_pair(3, 19));
}

TEST(IconPainter, BulletsAreBoxesTwoSixteenthsWide) {
  struct Case { int size, side; std::vector<std::pair<int, int>> corners; } cases[] = {
      {16, 2, {{2, 3}, {2, 7}, {2, 11}}}, {24, 3, {{3, 4}, {3, 10}, {3, 16}}}};
  for (const Case& c : cases) {
    const PaintedIcon icon = PaintIcon(21, c.size);
    for (auto [x, y] : c.corners) {
      // The window reaches one pixel past the box on both sides, so a box that is too large is
      // noticed as well as one too small.
      EXPECT_EQ(icon.CountInRow(y, x - 1, x + c.side), c.side) << c.size << " " << y;
      EXPECT_EQ(icon.CountInColumn(x, y - 1, y + c.side), c.side) << c.size << " " << y;
    }
  }
}

TEST(IconPainter, EveryIconDrawsOnlyItsInksAndStaysInsideTheSquare) {
  for (int index = 0; index < kToolbarIconCount; ++index)
    for (int size : {16, 24, 32, 48}) {
      const PaintedIcon icon = PaintIcon(index, size);
      int inked = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const int p = icon.at(x, y);
          ASSERT_TRUE(p == kIconBg || p == kIconFg || p == 0x6973FF) << index << " at " << size;
          inked += p != kIconBg;
        }
      // An icon with no picture would pass the colour and margin checks, so some ink is required.
      EXPECT_GT(inked, 0) << index << " at " << size;
      for (int i = 0; i < size; ++i) EXPECT_FALSE(icon.ink(i, 0) || icon.ink(0, i)) << index << " at " << size;
    }
}

TEST(IconShapes, ThePicturesHoldTheirPrimitives) {
  // These totals change with any primitive added or removed, so an intended change to a picture
  // needs its number changed here too.
  EXPECT_EQ(CountIconShapes(IconShape::Line), 232);
  EXPECT_EQ(CountIconShapes(IconShape::Disk), 6);
  EXPECT_EQ(CountIconShapes(IconShape::Ring), 2);
  EXPECT_EQ(CountIconShapes(IconShape::Box), 4);
}
