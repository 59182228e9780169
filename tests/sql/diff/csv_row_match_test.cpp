// Keyed row matching: pairing by order of occurrence, the schema and key type warnings, bad keys,
// trimming and cancel.
#include "sql/diff/csv_row_match.h"

#include <gtest/gtest.h>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"
#include "tests/sql/engine_test_support.h"

namespace {

using Names = std::vector<std::u16string>;

// Checks how the rows of two tables are paired by the text of their keys. Most tests build the
// table records and rows in memory and call MatchRowsByKey; the last one writes files and calls
// MatchRows, which loads the rows itself. The pairs are turned into one string, so a single
// comparison covers their order and the rows without a partner. Several tests reuse one result
// record, so a call must also clear what the call before it left there.
CsvTableInfo Table(Names columns, const char16_t* delimiter = u",") {
  CsvTableInfo t;
  t.delimiter = delimiter;
  t.columns = std::move(columns);
  t.columnCount = int64_t(t.columns.size());
  return t;
}

// Takes data rows without a header line, so the first one given is row 0 in the pairs.
CsvJoinLines Rows(std::initializer_list<const char16_t*> lines) {
  CsvJoinLines rows;
  for (const char16_t* line : lines) rows.push_back(line);
  return rows;
}

// Writes the pairs in result order, with -1 for the side that has no row: "(2,-1)" is left row 2
// without a partner. No pairs give an empty string.
std::string PairsText(const CsvMatchResult& r) {
  std::string s;
  for (const CsvMatchPair& p : r.Pairs) {
    s += (s.empty() ? "(" : " (") + std::to_string(p.LeftRow) + "," + std::to_string(p.RightRow) + ")";
  }
  return s;
}

TEST(CsvRowMatch, DuplicateKeysPairByOccurrence) {
  const CsvTableInfo left = Table({u"id", u"v"}), right = Table({u"id", u"v"});
  CsvMatchResult r;
  ASSERT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", Rows({u"1,a", u"1,b", u"2,c"}),
                           Rows({u"1,x", u"1,y", u"1,z", u"3,w"}), nullptr, &r),
            1);
  // Key 1 stands twice on the left and three times on the right: first pairs with first, second
  // with second, and right row 2 is left over. Left rows come first in their order, then the
  // unpaired right rows in theirs.
  EXPECT_EQ(PairsText(r), "(0,0) (1,1) (2,-1) (-1,2) (-1,3)");
  EXPECT_EQ(r.Ok, 1);
  EXPECT_EQ(r.WarningCode, 0);
  EXPECT_EQ(r.ErrorCode, 0);

  // Keys compare as text: 007 is not 7, 1.0 is not 1; a quoted key is its unquoted text.
  ASSERT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", Rows({u"007,a", u"1.0,b", u"\"q,1\",c"}),
                           Rows({u"7,a", u"1,b", u"q\\,1,c", u"\"q,1\",d"}), nullptr, &r),
            1);
  // Only the quoted keys meet, left row 2 with right row 3. The right row with a backslash before
  // its comma does not give the key q,1.
  EXPECT_EQ(PairsText(r), "(0,-1) (1,-1) (2,3) (-1,0) (-1,1) (-1,2)");
}

TEST(CsvRowMatch, SchemaAndKeyTypeWarnings) {
  const struct {
    const char* what;
    Names leftColumns, rightColumns;
    CsvJoinLines leftRows, rightRows;
    // The warning is 0 for none, 1 when one side's keys are numeric and the other's are not, and 2
    // when only the columns differ. The schema flag is set apart from it, so a key type warning
    // does not hide a schema difference.
    int warning, schema;
    // Names found on one side only, in column order; a name that stands twice there is listed
    // twice.
    Names leftOnly, rightOnly;
  } cases[] = {
      {"other columns", {u"id", u"name"}, {u"id", u"city"}, Rows({u"1,a"}), Rows({u"1,b"}), 2, 1, {u"name"}, {u"city"}},
      {"reordered is the same schema", {u"score", u"name", u"id"}, {u"id", u"name", u"score"}, Rows({u"1,a,1"}),
       Rows({u"1,a,1"}), 0, 0, {}, {}},
      {"numeric against text key", {u"id", u"v"}, {u"id", u"v"}, Rows({u"1,a", u"2,b"}), Rows({u"x,a", u"2,b"}), 1, 0,
       {}, {}},
      {"key type wins over schema", {u"id", u"name"}, {u"id", u"city"}, Rows({u"1,a"}), Rows({u"k1,a"}), 1, 1,
       {u"name"}, {u"city"}},
      {"a name twice on one side", {u"id", u"x", u"x"}, {u"id"}, Rows({u"1,a,b"}), Rows({u"1"}), 2, 1, {u"x", u"x"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvTableInfo left = Table(c.leftColumns), right = Table(c.rightColumns);
    CsvMatchResult r;
    ASSERT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", c.leftRows, c.rightRows, nullptr, &r), 1);
    EXPECT_EQ(r.WarningCode, c.warning);
    EXPECT_EQ(r.SchemaDifference, c.schema);
    EXPECT_EQ(r.LeftOnlyColumns, c.leftOnly);
    EXPECT_EQ(r.RightOnlyColumns, c.rightOnly);
    // The check on its own must agree with the flag set by the matching.
    EXPECT_EQ(CsvSchemaDiffers(&left, &right), c.schema);
  }
  // Two null tables count as different, not as equal.
  EXPECT_EQ(CsvSchemaDiffers(nullptr, nullptr), 1);
}

TEST(CsvRowMatch, ErrorsTrimAndCancel) {
  const CsvTableInfo left = Table({u"id", u"v"}), right = Table({u"id", u"v"}, u";");
  const CsvJoinLines leftRows = Rows({u" 1,a", u"2,b"}), rightRows = Rows({u"1;a", u"2;b"});
  CsvMatchResult r;

  EXPECT_EQ(MatchRowsByKey(&left, u"nope", &right, u"id", leftRows, rightRows, nullptr, &r), 0);
  EXPECT_EQ(r.Ok, 0);
  EXPECT_EQ(r.ErrorCode, CsvMatchErr_BadKeyColumn);
  EXPECT_EQ(MatchRowsByKey(nullptr, u"id", &right, u"id", leftRows, rightRows, nullptr, &r), 0);
  EXPECT_EQ(r.ErrorCode, CsvMatchErr_NoInput);
  // Without a result record there is nowhere to put an error code, so the return value alone tells
  // of the failure.
  EXPECT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", leftRows, rightRows, nullptr, nullptr), 0);

  // Trimmed by default and when asked; not when the flag is clear. Each side uses its delimiter.
  CsvMatchOptions trim;
  ASSERT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", leftRows, rightRows, &trim, &r), 1);
  // The left key " 1" loses its blank and meets "1".
  EXPECT_EQ(PairsText(r), "(0,0) (1,1)");
  CsvMatchOptions exact;
  exact.TrimKeys = 0;
  ASSERT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", leftRows, rightRows, &exact, &r), 1);
  // With the blank kept, " 1" and "1" are two keys, so row 0 of each side stands alone. Key 2 has
  // no blank and still pairs.
  EXPECT_EQ(PairsText(r), "(0,-1) (1,1) (-1,0)");

  // A cancel at the first row: nothing paired, no error.
  std::vector<int64_t> asked;
  EXPECT_EQ(MatchRowsByKey(&left, u"id", &right, u"id", leftRows, rightRows, nullptr, &r,
                           [&](int64_t done) {
                             asked.push_back(done);
                             return true;
                           }),
            0);
  // The record held pairs from the calls above, so an empty list shows that the cancelled call
  // cleared them.
  EXPECT_TRUE(r.Pairs.empty());
  EXPECT_EQ(r.Ok, 0);
  EXPECT_EQ(r.ErrorCode, 0);
  // Asked once, with 0 rows done: the first true ends the matching, and there is no second
  // question.
  EXPECT_EQ(asked, std::vector<int64_t>{0});
}

TEST(CsvRowMatch, MatchRowsLoadsTheFiles) {
  const std::string dir = EngineTest::TestFolder();
  // These records are built by hand and not peeked, so the column names come from here and the
  // files supply the rows.
  CsvTableInfo left = Table({u"id", u"v"}), right = Table({u"id", u"v"});
  left.path = dir + "/left.csv";
  right.path = dir + "/right.csv";
  // The blank line is not counted as a row: key 2 is left row 1, not 2, and pairs with right row
  // 0.
  EngineTest::WriteBytes(left.path, "id,v\r\n1,a\r\n\r\n2,b\r\n");
  EngineTest::WriteBytes(right.path, "id,v\n2,b\n3,c\n");
  CsvMatchResult r;
  ASSERT_EQ(MatchRows(&left, u"id", &right, u"id", nullptr, &r), 1);
  EXPECT_EQ(PairsText(r), "(0,-1) (1,0) (-1,1)");

  right.path = dir + "/missing.csv";
  EXPECT_EQ(MatchRows(&left, u"id", &right, u"id", nullptr, &r), 0);
  // A file that cannot be loaded gives the same code as a null table.
  EXPECT_EQ(r.ErrorCode, CsvMatchErr_NoInput);
  EXPECT_EQ(MatchRows(&left, u"id", nullptr, u"id", nullptr, &r), 0);
  EXPECT_EQ(r.ErrorCode, CsvMatchErr_NoInput);
}

}  // namespace
