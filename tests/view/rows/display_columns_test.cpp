// Buffer and visual columns, and the pane scroll columns.
#include "view/rows/display_columns.h"

#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

TEST(DisplayColumns, TabsExpandToTheNextMultipleOfTheTabSize) {
  // Columns past the end count one cell each, so 5 in "ab" stays 5, and negative columns become 0.
  const struct {
    const char16_t* text;
    int64_t column, visual;
  } toVisual[] = {{u"a\tb", 2, 4}, {u"\tx", 1, 4}, {u"ab", 5, 5}, {u"ab", -3, 0}, {u"", 7, 7}, {u"\t\t", 2, 8}};
  for (const auto& c : toVisual) EXPECT_EQ(BufferColToVisualCol(c.text, c.column, 4), c.visual) << c.column;
  // The tab covers cells 0 to 3 and a cell goes to the nearer edge: 1 gives column 0, while 2,
  // halfway, already gives 1. The line is 5 cells wide, so cell 9 lies 4 past the end and gives 2
  // + 4 = 6.
  const struct {
    int64_t visual, column;
  } toBuffer[] = {{1, 0}, {2, 1}, {4, 1}, {9, 6}, {0, 0}, {-2, 0}};
  for (const auto& c : toBuffer) EXPECT_EQ(VisualColToBufferCol(u"\tx", c.visual, 4), c.column) << c.visual;
  EXPECT_EQ(ExpandTabsInLine(u"a\tbc\td", 4), u"a   bc  d");
  // A tab size of 0 takes the live one; when that is 0 too, 4.
  const int64_t saved = G_TabSize;
  G_TabSize = 8;
  EXPECT_EQ(BufferColToVisualCol(u"\tx", 1, 0), 8);
  G_TabSize = 0;
  EXPECT_EQ(BufferColToVisualCol(u"\tx", 1, 0), 4);
  // EXPECT failures do not leave the test, so the global is restored for later tests even after
  // one.
  G_TabSize = saved;
}

TEST(DisplayColumns, PaneOneHasAColumnOfItsOwnOnlyInASplit) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  SetPaneScrollColumn(s, 1, 7);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 7);  // no split: pane 1 is pane 0
  PaneStateOf(s).splitMode = 2;
  SetPaneScrollColumn(s, 1, -4);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane1, 0);
  PaneStateOf(s).activePane = 1;
  // Goes to pane 1, the active one, and must leave the 7 in pane 0 alone.
  SetActivePaneScrollColumn(s, 3);
  EXPECT_EQ(GetActivePaneScrollColumn(s), 3);
  EXPECT_EQ(GetPaneScrollColumn(s, 0), 7);
  EXPECT_EQ(GetPaneScrollColumn(nullptr, 0), 0);
  DestroyEditorSession(s);
}

}  // namespace

namespace {

// A slice of the expanded line is the expanded line's own cells, whatever the tabs around it.
TEST(DisplayColumns, ExpandedSlicesAreTheExpandedLinesCells) {
  // The emoji is two UTF-16 units, so some slices begin or end between its halves.
  const std::u16string texts[] = {u"", u"plain text", u"\tab\tcd\t\te", u"x\t\U0001F600\ty", u"\t\t\t"};
  for (const std::u16string& text : texts) {
    for (const int64_t tab : {1, 4, 8}) {
      const std::u16string expanded = ExpandTabsInLine(text, tab);
      // Runs past the end on purpose: a slice from there is empty.
      for (int64_t from = 0; from <= int64_t(expanded.size()) + 2; ++from) {
        for (const int64_t count : {0, 1, 3, 100}) {
          // The full expanded length must be reported even for an empty slice; -1 shows when it
          // was not set.
          int64_t length = -1;
          const std::u16string slice = ExpandTabsSlice(text, tab, from, count, &length);
          EXPECT_EQ(length, int64_t(expanded.size()));
          // substr throws when its start is beyond the size, hence the check.
          const std::u16string expected =
              from < int64_t(expanded.size()) ? expanded.substr(size_t(from), size_t(count)) : std::u16string();
          EXPECT_EQ(slice, expected) << "tab " << tab << " from " << from << " count " << count;
        }
      }
    }
  }
}

}  // namespace
