// The keyed row diff over files: loading, matching and classifying in one call, from the GUI
// thread's road and the worker's, and its failures.
#include "sql/diff/csv_row_diff.h"

#include <gtest/gtest.h>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_table_peek.h"
#include "tests/support/file_bytes.h"

namespace {

// Writes small CSV files, peeks each into a CsvTableInfo and runs the keyed row diff over pairs of
// them. The first two tests go through the DiffRun pointer type, so RunDiff and RunDiffFromFiles
// must give the same answers to the same calls. Peeking comes first because the diff gets no path
// or column list besides the one in the record. One call fills the match result and the row
// result, and the tests check them side by side. The last test cancels RunDiffFromFiles while it
// is still loading.
CsvTableInfo Peeked(const std::string& path, const std::string& bytes) {
  QuorvexTest::WriteBytes(path, bytes);
  CsvTableInfo info;
  EXPECT_EQ(CsvPeekFile(path, &info, 5), 1) << path;
  return info;
}

using DiffRun = int (*)(const CsvTableInfo*, std::u16string_view, const CsvTableInfo*, std::u16string_view,
                        const CsvMatchOptions*, CsvMatchResult*, CsvRowDiffResult*, const CsvRowDiffCancel&);

TEST(CsvRowDiff, BothRoadsGiveTheSameDiff) {
  const std::string dir = QuorvexTest::TestDir();
  // Key 1 changes its score, key 2 is equal, key 3 is left only and key 4 right only, so each
  // count is 1. The left file ends its lines with CR LF: a CR kept in the last field would make
  // key 2 differ.
  const CsvTableInfo left = Peeked(dir + "/left.csv", "id,name,score\r\n1,Alice,90\r\n2,Bob,80\r\n3,Cy,70\r\n");
  const CsvTableInfo right = Peeked(dir + "/right.csv", "id,name,score\n1,Alice,95\n2,Bob,80\n4,Di,60\n");
  for (const DiffRun run : {DiffRun(RunDiff), DiffRun(RunDiffFromFiles)}) {
    CsvMatchResult match;
    CsvRowDiffResult rows;
    const CsvMatchOptions options{1};
    ASSERT_EQ(run(&left, u"id", &right, u"id", &options, &match, &rows, {}), 1);
    EXPECT_EQ(match.Ok, 1);
    EXPECT_EQ(rows.Ok, 1);
    EXPECT_EQ(rows.Unchanged, 1);
    EXPECT_EQ(rows.Modified, 1);
    EXPECT_EQ(rows.Added, 1);
    EXPECT_EQ(rows.Removed, 1);
    ASSERT_EQ(rows.Rows.size(), 4u);
    // Columns count from 0 with the key included, so score is 2.
    EXPECT_EQ(rows.Rows[0].ChangedColumns, std::vector<int64_t>{2});
    EXPECT_EQ(rows.Rows[2].Status, CsvRow_Removed);
    EXPECT_EQ(rows.Rows[3].Status, CsvRow_Added);
    // Data rows count from 0 without the header, so key 4 is right row 2.
    EXPECT_EQ(rows.Rows[3].RightRow, 2);
    // Without a row diff record only the matching is done.
    ASSERT_EQ(run(&left, u"id", &right, u"id", nullptr, &match, nullptr, {}), 1);
    EXPECT_EQ(match.Pairs.size(), 4u);
  }
}

TEST(CsvRowDiff, Failures) {
  const std::string dir = QuorvexTest::TestDir();
  const CsvTableInfo left = Peeked(dir + "/left.csv", "id,v\n1,a\n");
  CsvTableInfo gone = Peeked(dir + "/gone.csv", "id,v\n1,a\n");
  // Deleted after the peek: the record still looks valid, and the failure comes only when the rows
  // are loaded.
  std::remove(gone.path.c_str());
  for (const DiffRun run : {DiffRun(RunDiff), DiffRun(RunDiffFromFiles)}) {
    CsvMatchResult match;
    CsvRowDiffResult rows;
    EXPECT_EQ(run(&left, u"id", nullptr, u"id", nullptr, &match, &rows, {}), 0);
    EXPECT_EQ(match.ErrorCode, 2);
    EXPECT_EQ(rows.ErrorCode, 2);
    EXPECT_EQ(run(&left, u"id", &gone, u"id", nullptr, &match, &rows, {}), 0);
    EXPECT_EQ(match.ErrorCode, 2);
    EXPECT_EQ(rows.ErrorCode, 2);
    EXPECT_EQ(run(&left, u"id", &left, u"nope", nullptr, &match, &rows, {}), 0);
    EXPECT_EQ(match.ErrorCode, CsvMatchErr_BadKeyColumn);
    EXPECT_EQ(rows.Ok, 0);
    // A cancel at the classifying stage leaves nothing counted.
    EXPECT_EQ(run(&left, u"id", &left, u"id", nullptr, &match, &rows,
                  [](int stage, int64_t) { return stage == 2; }),
              0);
    // Ok 0 with ErrorCode 0 is how a caller tells a cancel from a failure.
    EXPECT_EQ(rows.Ok, 0);
    EXPECT_EQ(rows.ErrorCode, 0);
  }
}

TEST(CsvRowDiff, CancelWhileLoading) {
  // Two files of several read blocks each: the worker's road stops inside the load.
  const std::string dir = QuorvexTest::TestDir();
  std::string bytes = "id,name\n";
  const int64_t rows = 300000;
  // About 13 MB for each side, so that one read cannot take in a whole file.
  for (int64_t i = 1; i <= rows; ++i) bytes += std::to_string(i) + ",a name long enough to fill the blocks\n";
  const CsvTableInfo left = Peeked(dir + "/left.csv", bytes), right = Peeked(dir + "/right.csv", bytes);
  int64_t askedAt = -1;
  CsvMatchResult match;
  CsvRowDiffResult diff;
  EXPECT_EQ(RunDiffFromFiles(&left, u"id", &right, u"id", nullptr, &match, &diff,
                             [&](int stage, int64_t done) {
                               // Keeps the first count only, since later calls may report more
                               // rows.
                               if (stage == 0 && askedAt < 0) askedAt = done;
                               return stage == 0;
                             }),
            0);
  EXPECT_GT(askedAt, 0);
  EXPECT_LT(askedAt, rows) << "asked before a side was read whole";
  EXPECT_EQ(match.ErrorCode, 0);
  EXPECT_EQ(diff.ErrorCode, 0);
  EXPECT_EQ(diff.Ok, 0);
}

}  // namespace
