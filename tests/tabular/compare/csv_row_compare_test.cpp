// Classifying matched rows (by column name, trimmed text, fast path for equal lines) and the
// per-row lookup the grid asks while it paints a compare.
#include "tabular/compare/csv_row_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"

namespace {

using Names = std::vector<std::u16string>;

CsvTableInfo Table(Names columns, const char16_t* delimiter = u",") {
  CsvTableInfo t;
  t.delimiter = delimiter;
  t.columns = std::move(columns);
  // Counted from t.columns because the parameter has already been moved from.
  t.columnCount = int64_t(t.columns.size());
  return t;
}

// Data rows only: the column names come from Table, so row 0 is the first line given here.
CsvJoinLines Lines(std::initializer_list<const char16_t*> lines) {
  CsvJoinLines rows;
  for (const char16_t* line : lines) rows.push_back(line);
  return rows;
}

// Joins the changed column indexes, so columns 1 and 2 give "1,2" and a row without changes gives
// an empty string. That lets the cases state their expectation as one string per row.
std::string Changed(const CsvRowDiff& row) {
  std::string s;
  for (const int64_t c : row.ChangedColumns) s += (s.empty() ? "" : ",") + std::to_string(c);
  return s;
}

TEST(CsvRowCompare, ClassifiesByColumnName) {
  const struct {
    const char* what;
    Names leftColumns, rightColumns;
    CsvJoinLines leftLines, rightLines;
    // Row indexes into the two line lists, with -1 for no partner. In the last case {0, 0} is
    // unchanged, {1, -1} removed and {-1, 1} added, while {-1, -1} and {5, 0}, whose left row is
    // past the two lines, add to no count.
    std::vector<CsvMatchPair> pairs;
    int64_t unchanged, modified, added, removed;
    std::vector<std::string> changed;  // per row
    // Kept last with a default so that cases where both sides use commas can leave it out.
    const char16_t* rightDelimiter = u",";
  } cases[] = {
      {"equal rows", {u"id", u"name", u"score"}, {u"id", u"name", u"score"},
       Lines({u"1,Alice,90", u"2,Bob,80"}), Lines({u"1,Alice,90", u"2,Bob,80"}), {{0, 0}, {1, 1}}, 2, 0, 0, 0,
       {"", ""}},
      {"one score changed", {u"id", u"name", u"score"}, {u"id", u"name", u"score"},
       Lines({u"1,Alice,90", u"2,Bob,80"}), Lines({u"1,Alice,95", u"2,Bob,80"}), {{0, 0}, {1, 1}}, 1, 1, 0, 0,
       {"2", ""}},
      {"a left-only column is no difference", {u"id", u"name", u"extra"}, {u"id", u"name"},
       Lines({u"1,Alice,foo"}), Lines({u"1,Alice"}), {{0, 0}}, 1, 0, 0, 0, {""}},
      {"columns pair by name", {u"id", u"name", u"score"}, {u"score", u"name", u"id"}, Lines({u"1,Alice,90"}),
       Lines({u"90,Alice,1"}), {{0, 0}}, 1, 0, 0, 0, {""}},
      {"spaces around fields and a quoted field", {u"id", u"name"}, {u"id", u"name"}, Lines({u"1, Alice "}),
       Lines({u"1,\"Alice\""}), {{0, 0}}, 1, 0, 0, 0, {""}},
      {"a missing field reads empty", {u"id", u"name", u"score"}, {u"id", u"name", u"score"},
       Lines({u"1,Alice", u"2,Bob"}), Lines({u"1,Alice,", u"2,Bob,7"}), {{0, 0}, {1, 1}}, 1, 1, 0, 0, {"", "2"}},
      {"different delimiters", {u"id", u"name"}, {u"id", u"name"}, Lines({u"1,Alice", u"2,Bob"}),
       Lines({u"1;Alice", u"2;Rob"}), {{0, 0}, {1, 1}}, 1, 1, 0, 0, {"", "1"}, u";"},
      {"added, removed and pairs that count nowhere", {u"id"}, {u"id"}, Lines({u"1", u"2"}), Lines({u"1", u"3"}),
       {{0, 0}, {1, -1}, {-1, 1}, {-1, -1}, {5, 0}}, 1, 0, 1, 1, {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Named variables, since the compare takes the tables by address.
    const CsvTableInfo left = Table(c.leftColumns), right = Table(c.rightColumns, c.rightDelimiter);
    CsvRowDiffResult r;
    ASSERT_EQ(CompareMatchedRows(&left, &right, c.pairs, c.leftLines, c.rightLines, &r), 1);
    EXPECT_EQ(r.Ok, 1);
    EXPECT_EQ(r.Unchanged, c.unchanged);
    EXPECT_EQ(r.Modified, c.modified);
    EXPECT_EQ(r.Added, c.added);
    EXPECT_EQ(r.Removed, c.removed);
    // Pairs that count nowhere still produce a row, so rows and pairs line up by index. This has
    // to be an ASSERT because the loop below indexes pairs and changed with the row number.
    ASSERT_EQ(r.Rows.size(), c.pairs.size());
    for (size_t i = 0; i < r.Rows.size(); ++i) {
      EXPECT_EQ(r.Rows[i].LeftRow, c.pairs[i].LeftRow);
      EXPECT_EQ(r.Rows[i].RightRow, c.pairs[i].RightRow);
      EXPECT_EQ(Changed(r.Rows[i]), c.changed[i]) << "row " << i;
    }
  }
}

TEST(CsvRowCompare, MissingInputAndCancel) {
  const CsvTableInfo t = Table({u"id"});
  const CsvJoinLines lines = Lines({u"1", u"2"});
  EXPECT_EQ(CompareMatchedRows(&t, &t, {{0, 0}}, lines, lines, nullptr), 0);
  CsvRowDiffResult r;
  // A stale count, to show that a failed call resets the result instead of leaving old numbers
  // behind.
  r.Unchanged = 9;
  EXPECT_EQ(CompareMatchedRows(nullptr, &t, {{0, 0}}, lines, lines, &r), 0);
  EXPECT_EQ(r.ErrorCode, 2);
  EXPECT_EQ(r.Unchanged, 0);
  EXPECT_EQ(r.Ok, 0);
  // Stopped before the second pair: ErrorCode 0, not Ok.
  EXPECT_EQ(CompareMatchedRows(&t, &t, {{0, 0}, {1, 1}}, lines, lines, &r,
                               [](int64_t done) { return done >= 1; }),
            0);
  // The same result object held ErrorCode 2 from the failure above, so 0 here also shows that it
  // was reset. A caller tells a cancel from missing input by this code, as Ok is 0 for both.
  EXPECT_EQ(r.ErrorCode, 0);
  EXPECT_EQ(r.Ok, 0);
  // The callback gets the number of pairs done: 0 lets the first pair through and 1 stops before
  // the second, and the finished row stays in the result.
  EXPECT_EQ(r.Rows.size(), 1u);
}

TEST(CsvRowCompare, LookupByLeftRow) {
  // Left ids 1, 2, 3 against right 1 (changed score), 2, 4.
  const CsvTableInfo t = Table({u"id", u"name", u"score"});
  const CsvJoinLines left = Lines({u"1,Alice,90", u"2,Bob,80", u"3,Cy,70"});
  const CsvJoinLines right = Lines({u"1,Alice,95", u"2,Bob,80", u"4,Di,60"});
  CsvRowDiffResult r;
  // In order, the pairs come out as modified (90 against 95), unchanged, removed and added.
  ASSERT_EQ(CompareMatchedRows(&t, &t, {{0, 0}, {1, 1}, {2, -1}, {-1, 2}}, left, right, &r), 1);
  for (int round = 0; round < 2; ++round) {  // freeing and building again gives the same answers
    SCOPED_TRACE(round);
    CsvCompareResult* lookup = BuildFastLookup(&r);
    ASSERT_NE(lookup, nullptr);
    // Four pairs but three entries: the lookup is indexed by left row, and the added pair has
    // none.
    EXPECT_EQ(lookup->Entries.size(), 3u);
    EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 0), CsvRow_Modified);
    EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 0, 2), 1);
    EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 0, 1), 0);
    EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 1), CsvRow_Unchanged);
    EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 2), CsvRow_Removed);
    // A removed row has no right side to compare with, so its cells are not reported as changed.
    EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 2, 2), 0);
    // Rows outside the lookup read as unchanged. The value 1 << 40 would become 0 if cut to 32
    // bits and then hit row 0, which is modified, so narrowing the index would fail here.
    for (const int64_t row : {int64_t(-1), int64_t(3), int64_t(1) << 40})
      EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, row), CsvRow_Unchanged);
    EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 0, -1), 0);
    EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 0, 99), 0);
    // An entry keeps its partner's row, with -1 for a removed row, so 0 stays a real row number.
    EXPECT_EQ(lookup->Entries[2].RightRow, -1);
    EXPECT_EQ(lookup->Entries[0].RightRow, 0);
    // The caller owns each lookup and frees it here; the row diff it was built from stays usable
    // for the next round.
    FreeCsvCompareResult(lookup);
  }
  // The queries and the free accept null, so a caller without a lookup sees plain unchanged rows.
  EXPECT_EQ(CsvCompareResult_GetRowStatus(nullptr, 0), CsvRow_Unchanged);
  EXPECT_EQ(CsvCompareResult_GetCellChange(nullptr, 0, 0), 0);
  FreeCsvCompareResult(nullptr);

  // Not Ok, or no result: no lookup. A later pair for one left row replaces the earlier one.
  CsvRowDiffResult notOk;
  EXPECT_EQ(BuildFastLookup(&notOk), nullptr);
  EXPECT_EQ(BuildFastLookup(nullptr), nullptr);
  CsvRowDiffResult twice;
  // Filled in by hand, so Ok must be set or no lookup would be built.
  twice.Ok = 1;
  twice.Rows = {{1, 0, CsvRow_Modified, {2}}, {1, -1, CsvRow_Removed, {}}};
  CsvCompareResult* lookup = BuildFastLookup(&twice);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 1), CsvRow_Removed);
  // No pair names left row 0, yet the lookup answers for it: the gap below row 1 reads as
  // unchanged.
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 0), CsvRow_Unchanged);
  // Replacing the earlier pair drops its changed column 2 as well as its status.
  EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 1, 2), 0);
  FreeCsvCompareResult(lookup);
}

}  // namespace
