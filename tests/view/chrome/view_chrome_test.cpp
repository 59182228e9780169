// Tab strip, scroll bar geometry, the scroll overview, split panes' rows, the status line and
// the side-by-side diff's keys, all without a window.
#include <gtest/gtest.h>

#include "core/document/background/progress_status.h"
#include "core/document/settings_record.h"
#include "tests/view/caret_fixture.h"
#include "view/carets/diff_view_keys.h"
#include "view/chrome/scroll_bar_geometry.h"
#include "view/chrome/scroll_overview.h"
#include "view/rows/split_panes.h"
#include "view/chrome/status_line.h"
#include "view/chrome/tab_strip.h"
#include "tabular/state/table_state.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::CaretFixture;

// Widths stay within 120 to 260 pixels. A title of 30 characters is shown whole; one of 31 keeps
// its first 27 and gets three dots, so it is 30 long again.
TEST(TabStrip, TitlesAndWidths) {
  EXPECT_EQ(GetTabWidthForTitle(u"ab"), 120);
  EXPECT_EQ(GetTabWidthForTitle(std::u16string(40, u'x')), 260);
  EXPECT_EQ(GetTabWidthForTitle(u"Untitled"), 120);
  EXPECT_EQ(TabDisplayTitle(std::u16string(30, u'x')), std::u16string(30, u'x'));
  std::u16string cut(27, u'x');
  cut.append(3, u'.');
  EXPECT_EQ(TabDisplayTitle(std::u16string(31, u'x')), cut);
}

TEST_F(CaretFixture, TabTitlesHitsAndCycling) {
  EditorSession* a = Active(u"");
  EditorSession* b = Session(u"");
  a->path = "/data/file.txt";
  // The modified stamp is what adds the " *" to the title.
  b->stamp.modified = 1;
  EXPECT_EQ(GetTabTitle(a), u"file.txt");
  EXPECT_EQ(GetTabTitle(b), u"Untitled *");
  G_TabBarScrollOffset = 0;
  TabHit hit;
  // Both titles are short, so each tab is 120 wide and the strip 240: x 130 falls in the second
  // tab, while 119 is the last pixel of the first and belongs to its close button.
  ASSERT_EQ(TabBarHitTest(130, 1000, &hit), 1);
  EXPECT_EQ(hit.index, 1);
  EXPECT_EQ(hit.onClose, 0);
  ASSERT_EQ(TabBarHitTest(119, 1000, &hit), 1);
  EXPECT_EQ(hit.index, 0);
  EXPECT_EQ(hit.onClose, 1);
  EXPECT_EQ(TabBarHitTest(500, 1000, &hit), 0);
  // A miss also resets the index, so the hit of the call before does not linger in the reused
  // struct.
  EXPECT_EQ(hit.index, -1);
  // A bar narrower than the strip: the scroll buttons at its right end; left at 0 stays 0.
  ASSERT_EQ(TabBarHitTest(200 - 30, 200, &hit), 1);
  EXPECT_EQ(hit.kind, kTabHitScrollLeft);
  ClampTabBarScroll(200);
  EXPECT_EQ(G_TabBarScrollOffset, 0);
  G_TabBarScrollOffset = 1000;
  ClampTabBarScroll(200);
  // The bar of 200 leaves 156 for tabs, the other 44 going to the scroll buttons. The strip of 240
  // can therefore scroll by 84 at most.
  EXPECT_EQ(G_TabBarScrollOffset, 240 - 156);
  G_TabBarScrollOffset = 0;
  EXPECT_EQ(CycleActiveTab(&tab_, 1), 1);
  EXPECT_EQ(tab_.activeSession, b);
  EXPECT_EQ(CycleActiveTab(&tab_, 1), 1);  // wraps around
  EXPECT_EQ(tab_.activeSession, a);
  EXPECT_EQ(CycleActiveTab(nullptr, 1), 0);
}

// The track is the bar's length less 4, starting at 2. The thumb takes the visible share of the
// track but at least 24: 50 of a million rows would be a fraction of a pixel. At the last position
// it starts at 2 + (200 - 24) = 178.
TEST(ScrollBarGeometry, ThumbsOfHugeAndSmallDocuments) {
  ScrollThumb t = ComputeScrollThumb(204, 1000000, 50, 0);
  EXPECT_EQ(t.trackLength, 200);
  EXPECT_EQ(t.thumbLength, 24);
  EXPECT_EQ(t.largest, 999950);
  t = ComputeScrollThumb(204, 1000000, 50, 999950);
  EXPECT_EQ(t.thumbStart, 178);
  EXPECT_EQ(t.thumbStart + t.thumbLength, 202);  // ends at the track's end
  // Thumb positions beyond either end of the track are clamped to the largest position and to 0.
  EXPECT_EQ(ScrollPositionForThumb(t, 500), 999950);
  EXPECT_EQ(ScrollPositionForThumb(t, -10), 0);
  t = ComputeScrollThumb(204, 60, 50, 0);
  // 200 * 50 / 60 is 166.67, cut to 166. With 40 rows in a view of 50 there is nothing to scroll
  // and the thumb fills the track.
  EXPECT_EQ(t.thumbLength, 166);
  EXPECT_EQ(t.largest, 10);
  t = ComputeScrollThumb(204, 40, 50, 0);
  EXPECT_EQ(t.largest, 0);
  EXPECT_EQ(t.thumbLength, 200);
  // The low 32 bits of this row count are all zero, so narrowing it to 32 bits anywhere on the way
  // would lose the document's length.
  const int64_t billions = int64_t(3) << 32;
  t = ComputeScrollThumb(204, billions, 50, billions - 50);
  EXPECT_EQ(t.thumbStart, 178);
  // The horizontal range is one column longer.
  EXPECT_EQ(ComputeScrollThumb(204, 100, 80, 0, 1).largest, 21);
}

// The first row maps to pixel 0 and the last to height - 1, so row 500 of 1001 lands on 500 * 100
// / 1000 = 50. With a single row, rows - 1 is zero, and the answer must still be 0.
TEST(ScrollOverview, RowsToPixels) {
  EXPECT_EQ(OverviewPixelOfRow(1000, 1001, 101), 100);
  EXPECT_EQ(OverviewPixelOfRow(0, 1, 101), 0);
  EXPECT_EQ(OverviewPixelOfRow(500, 1001, 101), 50);
}

TEST_F(CaretFixture, SplitPanesRowsAndTops) {
  std::u16string text;
  // Counting from 1 gives 999 breaks and so 1000 lines; with 40 visible rows the top line can be
  // 960 at most.
  for (int i = 1; i < 1000; ++i) text += u"\n";
  EditorSession* s = Active(text);
  PaneStateOf(s).splitMode = 1;
  G_VisibleRows = 40;
  EXPECT_EQ(SetPaneTopLine(0, 990, s), 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 960);
  SetPaneTopLine(0, -5, s);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
  PaneStateOf(s).splitMode = 2;
  G_LineHeight = 20;
  Canvas(800, 606);
  ViewLayoutOf(s).splitRatio = 0.5f;
  // 606 less 6 units, halved by the ratio, is 300 for each pane, which holds 15 rows of height 20.
  EXPECT_EQ(GetPaneVisibleRows(0, s), 15);  // 300 units each
  EXPECT_EQ(GetPaneVisibleRows(1, s), 15);
  // The line height is a global, so it goes back to 16 for the tests that follow.
  G_LineHeight = 16;
}

TEST_F(CaretFixture, TheStatusLineNamesPositionEncodingLineEndsAndTabs) {
  ConfigSetDefaults();
  EditorSession* s = Active(u"x");
  s->encoding.decodedEncoding = 1;
  s->encoding.hadByteOrderMark = 1;
  s->text.lineEndingKind = 2;
  G_TabSize = 4;
  G_UseSpacesForTabs = 0;
  // Line and column are counted from 0 in the session and from 1 in the text.
  EXPECT_EQ(ComposeStatusLine().text, u"Line: 1    Column: 1    Enc: UTF-8 BOM    EOL: CRLF    Tab: 4 Tabs");
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvDelimiter = u"\t";
  TableModeOf(s).CsvCursorColumn = 2;
  TableModeOf(s).CsvSortActive = 1;
  TableModeOf(s).CsvSortColumn = 1;
  TableModeOf(s).CsvSortAscending = 0;
  // Cursor column 2 and sort column 1 are shown as C:3 and S:2, the "v" stands for the descending
  // sort, and the tab delimiter is written as an escape.
  EXPECT_NE(ComposeStatusLine().text.find(u"    CSV(\\t) C:3 S:2v"), std::u16string::npos);
  TableModeOf(s).CsvFilterRunning = 1;
  EXPECT_NE(ComposeStatusLine().text.find(u" F:..."), std::u16string::npos);
  G_ViewShellSlots.statusMessageHoldsLine = [] { return 1; };
  G_StatusMessage = u"Font: a fallback";  // given before the line existed, so never shown yet
  EXPECT_TRUE(ComposeStatusLine().keep);
  EXPECT_EQ(ComposeStatusLine().text, u"Font: a fallback");
  G_StatusMessage.clear();
  G_ViewShellSlots.statusMessageHoldsLine = nullptr;
  tab_.activeSession = nullptr;
  G_StatusBarExtraText = u"extra";
  EXPECT_EQ(ComposeStatusLine().text, u"");  // no session: empty, even with an extra text
  G_StatusBarExtraText.clear();
}

TEST_F(CaretFixture, TheSideBySideDiffRefusesEditingKeys) {
  EditorSession* s = Active(u"ab\ncd\nef");
  std::u16string said;
  Document_Core::G_DocumentHooks.setStatusText = [&](const std::u16string& t) { said = t; };
  // 0 means that the key was not taken: until the hook reports an active diff, this handler leaves
  // keys alone.
  EXPECT_EQ(HandleDiffViewKey(40, 0), 0);  // not shown
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(HandleDiffViewKey('C', kDiffKeyCtrl), 1);
  EXPECT_EQ(said, u"Action is unavailable in side-by-side diff view.");
  EXPECT_EQ(HandleDiffViewKey('C', 1), 0);  // Shift+C is typing
  EXPECT_EQ(HandleDiffViewKey(40, 0), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(HandleDiffViewKey(35, kDiffKeyCtrl), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 2);
  EXPECT_EQ(HandleDiffViewKey(9, 0), 1);
  EXPECT_EQ(G_DiffActiveSide, 1);
  // The active side is a global that the key press above switched, so it is put back.
  G_DiffActiveSide = 0;
}

}  // namespace
