// Word wrap: where lines break, the segment of a column, the wrap width of each mode, and the
// mode switch.
#include "view/rows/word_wrap.h"

#include <gtest/gtest.h>

#include "tests/view/view_fixture.h"
#include "view/rows/split_panes.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::Row;
using ViewTest::ViewFixture;

std::vector<int64_t> Starts(EditorSession* s, int64_t line, int64_t width) {
  const int64_t n = GetLineWrapSegments(s, line, width, 0);
  std::vector<int64_t> starts;
  for (int64_t k = 0; k < n; ++k) starts.push_back(WrapSegmentStartAt(0, k));
  return starts;
}

TEST_F(ViewFixture, BreaksAtBlanksSeparatorsOrHard) {
  const struct {
    const char16_t* text;
    std::vector<int64_t> starts;
  } cases[] = {
      {u"abcdefghij klm", {0, 11}},             // the blank at the break starts no row
      {u"abc-defghijklm", {0, 4}},              // after the last separator before the width
      {u"abcdefghijklmnopqrstuvwxy", {0, 10, 20}},  // one token: hard breaks
      {u"short", {0}},
      {u"a/b/c/d/e/f/g/h", {0, 10}},
      {u"\tab\tcdefgh", {0, 8}},                // tabs expanded first: "    ab  cdefgh"
  };
  Wrap(1, 10);
  for (const auto& c : cases) {
    EditorSession* s = Session(c.text);
    EXPECT_EQ(Starts(s, 0, 10), c.starts) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

// A line gets as many rows as it needs; every letter is shown and no row is wider than the width.
TEST_F(ViewFixture, ALineGetsEveryRowItNeeds) {
  Wrap(1, 1);
  EditorSession* s = Session(std::u16string(300, u'q'));
  EXPECT_EQ(GetDisplayLineCount(s, 0), 300);
  for (int64_t row : {0, 255, 256, 299}) EXPECT_EQ(RowInfo(s, row), (Row{0, row, 1, row > 0, 1})) << row;
  EXPECT_EQ(RowInfo(s, 300).found, 0);
  // Four million letters with separators at width 120: counted and looked up without walking.
  std::u16string big;
  for (int k = 0; k < 400000; ++k) big += u"abcdefghi ";
  EditorSession* large = Session(big);
  Wrap(1, 120);
  EXPECT_EQ(GetDisplayLineCount(large, 0), 33334);  // 12 words (120 columns, blank swallowed) a row
  EXPECT_EQ(RowInfo(large, 33332), (Row{0, 33332 * 120, 120, 1, 1}));
  EXPECT_EQ(RowInfo(large, 33333), (Row{0, 33333 * 120, 40, 1, 1}));
  EXPECT_EQ(LogicalToVisualRow(large, 0, 4000000 - 1), 33333);
}

TEST_F(ViewFixture, SegmentBoundsAndTheLastSegmentsEnd) {
  Wrap(1, 10);
  EditorSession* s = Session(u"hello world foo\n\tx");
  EXPECT_EQ(GetWrapSegmentStart(s, 0, 9, 0), 6);
  EXPECT_EQ(GetWrapSegmentEnd(s, 0, 9, 0), 15);
  EXPECT_EQ(GetWrapSegmentEnd(s, 0, 2, 0), 5);
  EXPECT_EQ(GetWrapSegmentIndex(s, 0, -3, 0), 0);
  // Tab size 4, width 4: the expanded line "    x" breaks at 4, buffer column 1 is on row 1.
  Wrap(1, 4);
  EXPECT_EQ(GetWrapSegmentIndex(s, 1, 1, 0), 1);
  EXPECT_EQ(GetWrapSegmentEnd(s, 1, 1, 0), 5);  // the expanded length, not the raw one
  G_WordWrapMode = 0;
  EXPECT_EQ(GetWrapSegmentStart(s, 0, 9, 0), 0);
  EXPECT_EQ(GetWrapSegmentEnd(s, 0, 9, 0), 15);
}

TEST_F(ViewFixture, WrapWidthOfEachMode) {
  EditorSession* s = Session(u"x");
  G_WrapPageColumn = 77;
  const struct {
    int64_t mode, width;
  } modes[] = {{0, 0}, {1, 120}, {3, 77}};
  for (const auto& m : modes) {
    G_WordWrapMode = m.mode;
    EXPECT_EQ(GetWrapWidthColumns(s, 0), m.width);
  }
  G_WordWrapMode = 2;
  Canvas(862);  // text area 862 - 60 - 2 = 800 pixels: 100 cells of 8
  EXPECT_EQ(GetWrapWidthColumns(s, 0), 100);
  Canvas(0);    // no canvas (or a 0-wide one): still one column, never a division by 0
  EXPECT_EQ(GetWrapWidthColumns(s, 0), 1);
  G_CharWidth = 0;
  EXPECT_EQ(GetWrapWidthColumns(s, 0), 1);
  // A large document never wraps.
  s->document.largeDocument = 1;
  EXPECT_EQ(GetDisplayLineCount(s, 0), 1);
  EXPECT_EQ(GetWrapWidthColumns(s, 0), 1);
}

TEST_F(ViewFixture, SwitchingTheModeResetsTheViewOnlyWhenItChanges) {
  EditorSession* s = Session(u"a\nb\nc");
  int layouts = 0, checks = 0;
  G_ViewShellSlots.layoutMainWindow = [&](EditorSession*) { ++layouts; };
  G_ViewShellSlots.updateModeMenuChecks = [&] { ++checks; };
  PaneStateOf(s).TopLineValue = 2;
  PaneStateOf(s).firstColumnPane0 = 5;
  SetWordWrapMode(s, 0);  // the current mode again: nothing, the top row included
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 2);
  EXPECT_EQ(layouts, 0);
  SetWordWrapMode(s, 7);  // out of range: 0, the current one
  EXPECT_EQ(layouts, 0);
  SetWordWrapMode(s, 1);
  EXPECT_EQ(G_WordWrapMode, 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 0);  // wrapped text never scrolls sideways
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(checks, 1);
}

TEST_F(ViewFixture, TheCaretColumnWithinItsRow) {
  Wrap(1, 10);
  EditorSession* s = Session(u"hello world foo");
  CaretOf(s).caretColumn = 15;
  EXPECT_EQ(GetCaretVisualColumn(s), 9);
  G_WordWrapMode = 0;
  EXPECT_EQ(GetCaretVisualColumn(s), 15);
}

}  // namespace
