// The selection's time span in the status line: the difference between the timestamps of its
// first and last line, the form's name as the tooltip, and when it is cleared.
#include <gtest/gtest.h>

#include "core/text/timestamps/log_timestamps.h"
#include "tests/view/caret_fixture.h"
#include "view/chrome/selection_time_span.h"
#include "view/chrome/status_line.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

// The extra text and its tooltip are globals, so they are emptied before and after each test; a
// leftover span would appear in the next status line that is composed.
class SelectionTimeSpan : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    CompileLogTimestampRegexes();
    G_StatusBarExtraText.clear();
    G_StatusBarExtraTooltip.clear();
  }
  void TearDown() override {
    G_StatusBarExtraText.clear();
    G_StatusBarExtraTooltip.clear();
    CaretFixture::TearDown();
  }
  // Writes the caret fields directly and raises the flag even when both ends are equal, which the
  // empty selection case relies on.
  static void Select(EditorSession* s, int64_t anchor, int64_t active) {
    CaretOf(s).selectionAnchor = anchor;
    CaretOf(s).selectionActive = active;
    CaretOf(s).hasStreamSelection = 1;
  }
};

// The argument is in milliseconds and its sign is dropped: 83004 gives 83 seconds and 004, -1500
// gives 1.500, and 7 is padded to 0.007.
TEST(SelectionTimeDeltaText, WholeSecondsAndThreeDigits) {
  EXPECT_EQ(SelectionTimeDeltaText(83004), u"\u0394: 83.004s");
  EXPECT_EQ(SelectionTimeDeltaText(-1500), u"\u0394: 1.500s");
  EXPECT_EQ(SelectionTimeDeltaText(7), u"\u0394: 0.007s");
  EXPECT_EQ(SelectionTimeDeltaText(0), u"\u0394: 0.000s");
}

TEST_F(SelectionTimeSpan, ASelectionAcrossStampedLinesShowsTheAbsoluteDifference) {
  const std::u16string first = u"2024-03-01 10:00:05.500 INFO start\n";
  EditorSession* s = Active(first + u"middle\n2024-03-01 10:00:04.000 INFO end");
  // The first line is 35 units long and "middle" with its break 7, so offset 45 is column 3 of the
  // third line. Both ends cut through a stamp, yet the whole stamps count: 4.000 - 5.500 = -1.5 s,
  // shown without the sign. The unstamped line between them does not matter.
  Select(s, 3, int64_t(first.size()) + 10);
  ShowSelectionTimeDelta();
  EXPECT_EQ(G_StatusBarExtraText, u"\u0394: 1.500s");
  EXPECT_EQ(G_StatusBarExtraTooltip, u"Recognized format: Standard DB Log");
  EXPECT_NE(ComposeStatusLine().text.find(u"    \u0394: 1.500s"), std::u16string::npos);
}

TEST_F(SelectionTimeSpan, ClearedWhereThereIsNoSpan) {
  const std::u16string first = u"2024-03-01 10:00:05.500 INFO start\n";
  const std::u16string text = first + u"no stamp here\n2024-03-01 10:00:04.000 INFO end";
  EditorSession* s = Active(text);
  struct Case {
    const char* what;
    int64_t anchor, active;
    bool stream, rect;
  };
  const Case cases[] = {
      {"inside one line", 2, 20, true, false},
      {"an empty selection", 5, 5, true, false},
      {"no stream selection", 0, int64_t(text.size()), false, false},
      {"a rectangular selection", 0, int64_t(text.size()), true, true},
      {"a last line without a stamp", 0, int64_t(first.size()) + 3, true, false},
  };
  for (const Case& c : cases) {
    // A stale span is planted in each round, so an empty result proves that it was cleared and not
    // merely never set.
    G_StatusBarExtraText = u"\u0394: 9.000s";
    G_StatusBarExtraTooltip = u"Recognized format: ISO 8601";
    Select(s, c.anchor, c.active);
    // Must follow Select, which has just set this flag to 1.
    CaretOf(s).hasStreamSelection = c.stream;
    RectSelectionOf(s).shown = c.rect;
    RectSelectionOf(s).anchorColumn = 0;
    // Columns 0 and 3 give the rectangle a width; the other cases keep both at 0.
    RectSelectionOf(s).activeColumn = c.rect ? 3 : 0;
    ShowSelectionTimeDelta();
    EXPECT_EQ(G_StatusBarExtraText, u"") << c.what;
    EXPECT_EQ(G_StatusBarExtraTooltip, u"") << c.what;
  }
}

TEST_F(SelectionTimeSpan, StoredTextsAreTrimmedOfBlanks) {
  Active(u"x");
  SetSelectionTimeDelta(u"  \u0394: 1.000s ", u" Recognized format: ISO 8601  ");
  EXPECT_EQ(G_StatusBarExtraText, u"\u0394: 1.000s");
  EXPECT_EQ(G_StatusBarExtraTooltip, u"Recognized format: ISO 8601");
  ClearSelectionTimeDelta();
  EXPECT_EQ(G_StatusBarExtraText, u"");
}

}  // namespace
