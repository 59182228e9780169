// The status-bar statistics of a cell selection.
#include "tabular/editor/grid/csv_selection_stats.h"

#include <gtest/gtest.h>

#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::EditorGridFixture;

// Puts the two corners of a selection into the table state and returns the status text computed
// from them. The tests give corners in either order and past the last row, and check the row
// count, the number format and the size up to which cells are summed.
std::u16string Stats(EditorSession* s, int64_t r0, int64_t c0, int64_t r1, int64_t c1) {
  TableModeOf(s).CsvAnchorRow = r0;
  TableModeOf(s).CsvAnchorColumn = c0;
  TableModeOf(s).CsvCursorRow = r1;
  TableModeOf(s).CsvCursorColumn = c1;
  return UpdateCsvSelectionStats(s);
}

TEST_F(EditorGridFixture, SumsTheNumbersOfTheSelection) {
  EditorSession* s = Table(u"id,name,city,score\n1,Alice,\"New York, NY\",90\n2,Bob,Boston,80\n3,\"Carol \"\"C\"\"\",LA,70");
  // The block also holds the names Alice and Bob; they are skipped, so the average is 3 / 2 and
  // not 3 / 4.
  EXPECT_EQ(Stats(s, 1, 0, 2, 1), u"Selected: 2 rows | Sum: 3 | Avg: 1.5 | Min: 1 | Max: 2");
  EXPECT_EQ(Stats(s, 2, 1, 1, 0), u"Selected: 2 rows | Sum: 3 | Avg: 1.5 | Min: 1 | Max: 2");  // either order
  EXPECT_EQ(Stats(s, 1, 1, 3, 2), u"Selected: 3 rows");  // no numbers
  EXPECT_EQ(Stats(s, 1, 3, 1, 3), u"Selected: 1 rows | Sum: 90 | Avg: 90.0 | Min: 90 | Max: 90");
  // The average has at least one decimal and here at most three: 7 / 3 gives 2.333. In the last
  // case "5 kg" is no number but its row still counts, while the quoted -1 is summed: -4 / 2 =
  // -2.0.
  struct Case {
    std::u16string text;
    std::u16string stats;
  } cases[] = {
      {u"v\n1\n2\n4", u"Selected: 3 rows | Sum: 7 | Avg: 2.333 | Min: 1 | Max: 4"},
      {u"v\n1.5\n2.25", u"Selected: 2 rows | Sum: 3.75 | Avg: 1.875 | Min: 1.5 | Max: 2.25"},
      {u"v\n1000\n2500", u"Selected: 2 rows | Sum: 3,500 | Avg: 1,750.0 | Min: 1,000 | Max: 2,500"},
      {u"v\n-3\n5 kg\n\"-1\"", u"Selected: 3 rows | Sum: -4 | Avg: -2.0 | Min: -3 | Max: -1"},
  };
  for (const Case& c : cases) {
    EditorSession* t = Table(c.text);
    // Row 99 is past the end and is clamped to the last row, so the header is the only row left
    // out.
    EXPECT_EQ(Stats(t, 1, 0, 99, 0), c.stats);
  }
  TableModeOf(s).CsvTableMode = 0;
  EXPECT_EQ(Stats(s, 1, 0, 2, 1), u"");
}

TEST_F(EditorGridFixture, LargeSelectionsReadNoCells) {
  // A header and 200,001 data rows allow a selection on either side of the limit: 200,000 rows are
  // still summed, and one more gives only the count and a hint.
  std::u16string text = u"v";
  for (int i = 0; i < 200001; ++i) text += u"\n1";
  EditorSession* s = Table(text);
  EXPECT_EQ(Stats(s, 1, 0, 200000, 0), u"Selected: 200,000 rows | Sum: 200,000 | Avg: 1.0 | Min: 1 | Max: 1");
  EXPECT_EQ(Stats(s, 1, 0, 200001, 0), u"Selected: 200,001 rows | Sum/Avg: select fewer rows");
}

}  // namespace
