// Copying the grid's cell block: the text of both roads, screen order, quoting and separators.
#include "tabular/editor/grid/csv_cell_copy.h"

#include <gtest/gtest.h>

#include "core/buffer/clipboard_slot.h"
#include "core/text/json_text.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

// Drives the copying of a cell block through the session's table state and compares the clipboard
// text with the text that is only built. SetUp replaces the clipboard slot with a lambda that
// stores into clipboard_ or fails when refuse_ is set. A test writes the two corners with Select,
// then calls Copy, which runs both functions on the same selection. TearDown clears the slot
// first, because the lambda captures this and must not outlive the fixture.
class CsvCellCopy : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      // A refusal returns before the move, so clipboard_ keeps its old content.
      if (refuse_) return false;
      clipboard_ = std::move(text);
      return true;
    };
  }
  void TearDown() override {
    Document_Core::G_SetClipboardText = nullptr;
    EditorGridFixture::TearDown();
  }
  static void Select(EditorSession* s, int64_t anchorRow, int64_t anchorColumn, int64_t row, int64_t column) {
    TableModeOf(s).CsvAnchorRow = anchorRow, TableModeOf(s).CsvAnchorColumn = anchorColumn;
    TableModeOf(s).CsvCursorRow = row, TableModeOf(s).CsvCursorColumn = column;
  }
  // Both roads' text; they must agree.
  std::u16string Copy(EditorSession* s) {
    // Cleared first, so text left by an earlier call in the same test cannot pass for a fresh
    // copy.
    clipboard_.clear();
    const std::u16string built = CopyCsvSelectionAsText(s);
    int64_t rows = -1;
    const int rc = CopyCsvSelectionToClipboard(s, &rows);
    // The return code is 1 for copied text and 0 for nothing to copy. A refusing clipboard gives
    // -1, so such a test has to call the function directly.
    EXPECT_EQ(rc, built.empty() ? 0 : 1);
    EXPECT_EQ(clipboard_, built);
    return built;
  }

  std::u16string clipboard_;
  bool refuse_ = false;
};

TEST_F(CsvCellCopy, CornersInEitherOrderGiveOneText) {
  EditorSession* s = Table(u"id,name,age\n1,Alice,30\n2,Bob,25");
  Select(s, 1, 0, 2, 1);
  EXPECT_EQ(Copy(s), u"1,Alice\n2,Bob");
  Select(s, 2, 1, 1, 0);
  EXPECT_EQ(Copy(s), u"1,Alice\n2,Bob");
  Select(s, -4, -1, 99, 0);  // clamped into the table
  EXPECT_EQ(Copy(s), u"id\n1\n2");
}

TEST_F(CsvCellCopy, CellsAreQuotedAgainOnlyWhereNeeded) {
  // Stored quotes are not carried over: "plain" loses its pair, while the cells holding a quote or
  // the delimiter get one. The bare quotes in the last row come back doubled inside a quoted
  // field.
  EditorSession* s = Table(u"a,b,c\n\"a\"\"b\",\"x,y\",\"plain\"\nhello \"world\",123,z");
  Select(s, 1, 0, 1, 2);
  EXPECT_EQ(Copy(s), u"\"a\"\"b\",\"x,y\",plain");
  Select(s, 2, 0, 2, 1);
  EXPECT_EQ(Copy(s), u"\"hello \"\"world\"\"\",123");
}

TEST_F(CsvCellCopy, ShortRowsGiveEmptyCells) {
  EditorSession* s = Table(u"a,b,c\n1\n2,3,4");
  // The row "1" has one field but the block is three columns wide, so two empty cells follow it
  // and the text is "1,,".
  Select(s, 1, 0, 2, 2);
  EXPECT_EQ(Copy(s), u"1,,\n2,3,4");
}

TEST_F(CsvCellCopy, TabAndCrlfDocumentsCopyWithTheirSeparators) {
  EditorSession* s = Table(u"a\tb\r\n1\t2\r\n3\t4");
  TableModeOf(s).CsvDelimiter.assign(1, u'\t');
  // Set by hand along with the delimiter; the expected text joins its rows with CRLF.
  s->text.lineEndingKind = 2;
  Select(s, 1, 0, 2, 1);
  EXPECT_EQ(Copy(s), u"1\t2\r\n3\t4");
}

TEST_F(CsvCellCopy, ASortedGridCopiesInScreenOrder) {
  EditorSession* s = Table(u"n\nc\na\nb");
  // The view shows the rows a, b, c: document rows 2, 3, 1.
  TableModeOf(s).CsvSortActive = 1;
  TableModeOf(s).CsvSortRowCount = 4;
  // The two maps must be inverses: view row 1 shows document row 2, so entry 2 of the other map is
  // 1.
  TableModeOf(s).CsvSortViewToDoc = {0, 2, 3, 1};
  TableModeOf(s).CsvSortViewToDocCount = 4;
  TableModeOf(s).CsvSortDocToView = {0, 3, 1, 2};
  TableModeOf(s).CsvSortDocToViewCount = 4;
  Select(s, 2, 0, 1, 0);  // the corners are view rows 1 and 3
  EXPECT_EQ(Copy(s), u"a\nb\nc");
}

TEST_F(CsvCellCopy, NothingToCopyAndARefusingClipboard) {
  EditorSession* s = Plain(u"a,b");
  EXPECT_EQ(CopyCsvSelectionToClipboard(s), 0);  // not in table mode
  EXPECT_EQ(CopyCsvSelectionToClipboard(nullptr), 0);
  s = Table(u"a,b\n1,2");
  Select(s, 1, 0, 1, 1);
  refuse_ = true;
  EXPECT_EQ(CopyCsvSelectionToClipboard(s), -1);
  EXPECT_EQ(CopyCsvSelectionAsText(s), u"1,2");
}

TEST(FormatThousandsTest, GroupsDigitsInThrees) {
  EXPECT_EQ(FormatThousands(u"1234567"), u"1,234,567");
  EXPECT_EQ(FormatThousands(u"999"), u"999");
  EXPECT_EQ(FormatThousands(u""), u"0");
  EXPECT_EQ(FormatIntegerThousands(-1234), u"-1,234");
  EXPECT_EQ(FormatIntegerThousands(0), u"0");
}

}  // namespace
