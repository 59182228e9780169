// The side-by-side view's rows: aligned from the diff's blocks, gaps on the side without a line,
// the current hunk's kinds, navigation from changed row to changed row, and the files that cannot
// be opened.
#include "tests/search/diff_fixture.h"
#include "view/state/caret_state.h"

namespace {

class SideBySide : public DiffFixture {
 protected:
  struct Row {
    int64_t left, right;
    int kind;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int64_t r = 0; r < GetSideBySideRowCount(); ++r)
      rows.push_back({GetSideBySideRowLine(0, r), GetSideBySideRowLine(1, r), GetSideBySideRowKind(r)});
    return rows;
  }
};

TEST_F(SideBySide, InsertedLinesGetGapsOnTheLeft) {
  ShowSideBySide("a0\na1\na2\na3\na4", "a0\na1\nins_x\nins_y\na2\na3\na4");
  // The only hunk is current: its added rows carry the current kind.
  EXPECT_EQ(Rows(), (std::vector<Row>{{0, 0, 0}, {1, 1, 0}, {-1, 2, kRowAddedCurrent}, {-1, 3, kRowAddedCurrent},
                                      {2, 4, 0}, {3, 5, 0}, {4, 6, 0}}));
  EXPECT_EQ(GetSideBySideRowOfLine(1, 3), 3);
  EXPECT_EQ(GetSideBySideRowOfLine(0, 2), 4);
  EXPECT_EQ(GetSideBySideRowOfLine(0, 9), -1);
  G_CurrentDiffHunk = -1;
  InvalidateSideBySideMapKeys();
  EXPECT_EQ(GetSideBySideRowKind(2), kRowAdded);
}

TEST_F(SideBySide, ASwapShowsTheRemovedRowFirst) {
  ShowSideBySide("x\ny", "y\nx");
  EXPECT_EQ(Rows(), (std::vector<Row>{{0, -1, kRowRemovedCurrent}, {1, 0, 0}, {-1, 1, kRowAddedCurrent}}));
}

TEST_F(SideBySide, ChangedLinesPairByPosition) {
  ShowSideBySide("x", "y");
  EXPECT_EQ(Rows(), (std::vector<Row>{{0, 0, kRowPairedCurrent}}));
  std::string a, b;
  for (int i = 0; i < 600; ++i) {
    a += "left " + std::to_string(i) + "\n";
    b += "right " + std::to_string(i) + "\n";
  }
  ShowSideBySide(a, b);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 601u);  // and the empty last line of both
  for (int i = 0; i < 600; ++i) ASSERT_EQ(rows[size_t(i)], (Row{i, i, kRowPairedCurrent})) << i;
  EXPECT_EQ(rows[600], (Row{600, 600, 0}));
}

TEST_F(SideBySide, NextVisitsChangedRowsAndWraps) {
  ShowSideBySide("AAAAAAAAAA\nBBBBBBBBBB\nCCCCCCCCCC", "AAAAAAAAAA\naaaaaaa\nBBBBBBBBBB\nzzzzzzzzzzzzzzzzzz\nq\nCCCCCCCCCC");
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  const int64_t expectLeft[] = {0, -1, 1, -1, -1, 2};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(rows[size_t(r)].left, expectLeft[r]) << r;
    EXPECT_EQ(rows[size_t(r)].right, r) << r;
    const bool added = expectLeft[r] < 0;
    EXPECT_EQ((rows[size_t(r)].kind & kRowRightChange) != 0, added) << r;
    EXPECT_EQ(rows[size_t(r)].kind & kRowLeftChange, 0) << r;
  }
  G_CurrentDiffHunk = -1;
  CaretOf(session).caretLine = 0;
  for (auto [step, row] : {std::pair{1, 1}, {1, 3}, {1, 4}, {1, 1}, {-1, 4}, {-1, 3}, {-1, 1}}) {
    ASSERT_EQ(NavigateDiffHunk(step), 1);
    EXPECT_EQ(CaretOf(session).caretLine, row);
    EXPECT_EQ(G_CurrentDiffHunk, 0);
  }
  EXPECT_EQ(GetHunkStartRow(0), 1);
  EXPECT_EQ(HunkIndexOfRow(5), 0);
}

// A diff too large for the minimal pass reports blocks that still hold equal lines: in each, the
// equal line pairs with itself as unchanged, the rest shows removed before added. A block too big
// for the table stays by position.
TEST_F(SideBySide, EqualLinesInsideALargeDiffsBlocksPairAsUnchanged) {
  std::string a, b;
  const int groups = 3000;  // 12,000 changed lines: past what the minimal pass takes
  for (int i = 0; i < groups; ++i) {
    const std::string n = std::to_string(i);
    a += "x" + n + "\nC" + n + "\nS" + n + "\nT" + n + "\n";
    b += "C" + n + "\ny" + n + "\nS" + n + "\nT" + n + "\n";
  }
  ShowSideBySide(a, b);
  const std::vector<Row> rows = Rows();
  ASSERT_GE(rows.size(), size_t(5 * groups));
  for (int i = 0; i < groups; i += 997) {
    SCOPED_TRACE("group " + std::to_string(i));
    const int64_t r = GetSideBySideRowOfLine(0, 4 * i);
    ASSERT_GE(r, 0);
    const Row x = rows[size_t(r)], c = rows[size_t(r + 1)], y = rows[size_t(r + 2)];
    EXPECT_EQ(x.left, 4 * i);
    EXPECT_EQ(x.right, -1);
    EXPECT_NE(x.kind & kRowLeftChange, 0) << "x is removed";
    EXPECT_EQ(c, (Row{4 * i + 1, 4 * i, 0})) << "C pairs with C, unchanged";
    EXPECT_EQ(y.left, -1);
    EXPECT_EQ(y.right, 4 * i + 1);
    EXPECT_NE(y.kind & kRowRightChange, 0) << "y is added";
    EXPECT_EQ(rows[size_t(r + 3)], (Row{4 * i + 2, 4 * i + 2, 0}));
  }
  // Another current hunk recolours the rows; the alignment stays.
  G_CurrentDiffHunk = DiffHunkCount() - 1;
  InvalidateSideBySideMapKeys();
  EXPECT_EQ(GetSideBySideRowLine(1, GetSideBySideRowOfLine(0, 1)), 0);

}

TEST_F(SideBySide, ClosingEmptiesRowsAndHunks) {
  ShowSideBySide("a\nb\n", "a\nc\n");
  EXPECT_EQ(DiffHunkCount(), 1);
  CloseSideBySideDiffView();
  EXPECT_EQ(IsSideBySideViewActive(), 0);
  EXPECT_EQ(DiffHunkCount(), 0);
  EXPECT_EQ(GetSideBySideRowCount(), -1);
  EXPECT_EQ(GetSideBySideRowLine(0, 0), -1);
}

TEST_F(SideBySide, AFileThatCannotBeMappedKeepsTheViewClosed) {
  std::vector<std::u16string> boxes;
  Document_Core::G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    boxes.push_back(title + u"|" + text);
    return 1;
  };
  const std::string a = File("a.txt", "a");
  EXPECT_EQ(OpenSideBySideDocuments(a, dir + "/missing.txt"), 0);
  EXPECT_EQ(IsSideBySideViewActive(), 0);
  const std::string missing = dir + "/missing.txt";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Diff|Could not open second file:\r\n" + std::u16string(missing.begin(), missing.end()));
}

}  // namespace
