// The tabular diff query: its exact text for the common case, its select list and sources for
// the variations, and the labels it gives when the engine runs it on small fixture files.
#include "sql/diff/tabular_diff_sql.h"

#include <gtest/gtest.h>

#include <map>

#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "tests/sql/engine_test_support.h"

namespace {

using Columns = std::vector<std::u16string>;

// Checks the diff query twice over: as text, and by what the engine returns for it. The text tests
// go through Diff, which fills in the usual delimiters and header flags and converts the query to
// UTF-8 for comparison. The engine tests write fixture files, build the query for their paths,
// wrap it in a COPY statement and read back the CSV that this writes. The column lists are passed
// in by the caller, so they have to agree with the files: the query's keys, compared columns and
// output names are made from them.
std::string Diff(const char16_t* left, const char16_t* right, const char16_t* keys, const Columns& leftColumns,
                 const Columns& rightColumns, const char16_t* leftDelim = u",", const char16_t* rightDelim = u",",
                 int leftHeader = 1, int rightHeader = 1) {
  return Utf16ToUtf8(
      BuildTabularDiffSql(left, right, keys, leftColumns, rightColumns, leftDelim, rightDelim, leftHeader, rightHeader));
}

TEST(TabularDiffSql, TheCommonCaseReadsExactlySo) {
  const std::string sql = Diff(u"/data/old.csv", u"/data/new.csv", u"id", {u"id", u"name", u"score"},
                               {u"id", u"name", u"city"});
  // The whole text is compared, line breaks included: the select list uses LF and the source
  // clauses are parted by CR LF. The presence columns __qv_l and __qv_r are true in every row of
  // their side, so after the full outer join a NULL there means that the side has no row. A NULL
  // key could not tell this, since a row may have an empty key of its own. Only name is on both
  // sides besides the key, so it alone decides CHANGED.
  EXPECT_EQ(sql,
            "SELECT CASE \n"
            "  WHEN a.__qv_l IS NULL THEN 'ADDED'\n"
            "  WHEN b.__qv_r IS NULL THEN 'REMOVED'\n"
            "  WHEN (a.\"name\" IS DISTINCT FROM b.\"name\") THEN 'CHANGED'\n"
            "  ELSE 'UNCHANGED'\n"
            "END AS _diff_status, \n"
            "  COALESCE(a.\"id\", b.\"id\") AS \"id\", \n"
            "  a.\"name\" AS \"orig_name\", b.\"name\" AS \"new_name\", \n"
            "  a.\"score\" AS \"orig_score\", \n"
            "  b.\"city\" AS \"new_city\"\r\n"
            "FROM (SELECT *, true AS __qv_l FROM read_csv('/data/old.csv', auto_detect=true, null_padding=true, "
            "buffer_size=4194304, header=1, all_varchar=true)) a\r\n"
            "FULL OUTER JOIN (SELECT *, true AS __qv_r FROM read_csv('/data/new.csv', auto_detect=true, "
            "null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) b\r\n"
            "ON a.\"id\" IS NOT DISTINCT FROM b.\"id\";");
}

TEST(TabularDiffSql, KeysSourcesAndBranchesFollowTheInputs) {
  // A plain substring search, so blanks, quotes and line breaks in the piece must match exactly.
  auto has = [](const std::string& sql, const char* piece) { return sql.find(piece) != std::string::npos; };

  // Blanks and a trailing comma around two keys: both join; the presence columns decide ADDED/REMOVED.
  std::string sql = Diff(u"/l.csv", u"/r.csv", u" id , region ,", {u"id", u"region", u"v"}, {u"id", u"region", u"v"});
  EXPECT_TRUE(has(sql, "ON a.\"id\" IS NOT DISTINCT FROM b.\"id\" AND a.\"region\" IS NOT DISTINCT FROM b.\"region\";"));
  EXPECT_TRUE(has(sql, "WHEN a.__qv_l IS NULL THEN 'ADDED'"));
  // A quote before IS NULL would be a test on a named input column. The presence columns are
  // written without quotes, so they do not match this piece.
  EXPECT_FALSE(has(sql, "\" IS NULL"));
  EXPECT_TRUE(has(sql, "COALESCE(a.\"region\", b.\"region\") AS \"region\""));
  EXPECT_TRUE(has(sql, "WHEN (a.\"v\" IS DISTINCT FROM b.\"v\") THEN 'CHANGED'"));

  // No shared non-key column: no CHANGED branch at all.
  sql = Diff(u"/l.csv", u"/r.csv", u"id", {u"id", u"x"}, {u"id", u"y"});
  // With nothing to compare, a matched row can only be UNCHANGED; a CHANGED branch would have an
  // empty condition.
  EXPECT_FALSE(has(sql, "THEN 'CHANGED'"));
  EXPECT_TRUE(has(sql, "WHEN b.__qv_r IS NULL THEN 'REMOVED'\n  ELSE 'UNCHANGED'"));

  // No key name at all.
  for (const char16_t* keys : {u"", u" , ,", u"   "}) {
    // An empty string is the only sign of failure here, so a caller has to check for it before
    // running the query.
    EXPECT_EQ(BuildTabularDiffSql(u"/l.csv", u"/r.csv", keys, {u"id"}, {u"id"}, u",", u",", 1, 1), u"");
  }

  // Sources: Parquet by extension in any case (delimiter and header ignored), delimiters, header.
  const struct {
    const char16_t* path;
    const char16_t* delimiter;
    int header;
    // The piece expected for the left side, hence the closing "a" or the __qv_l column. A comma
    // adds no delim option, and a tab is written as a backslash and t. A single quote is doubled
    // both as delimiter and in a path, while a backslash in a path stays single.
    const char* source;
  } sources[] = {
      {u"/d/T.PARQUET", u";", 0, "FROM (SELECT COLUMNS(*)::VARCHAR, true AS __qv_l FROM read_parquet('/d/T.PARQUET')) a"},
      {u"/d/t.tsv", u"\t", 1, "read_csv('/d/t.tsv', delim='\\t', auto_detect=true, null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) a"},
      {u"/d/t.csv", u";", 0, "read_csv('/d/t.csv', delim=';', auto_detect=true, null_padding=true, buffer_size=4194304, header=0, all_varchar=true)) a"},
      {u"/d/t.csv", u"'", 1, "read_csv('/d/t.csv', delim='''', auto_detect=true, null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) a"},
      {u"/d/it's\\here.csv", u",", 1, "read_csv('/d/it''s\\here.csv', auto_detect=true, null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) a"},
  };
  for (const auto& s : sources) {
    // Only the left source varies; the right one stays a plain CSV file.
    sql = Diff(s.path, u"/r.csv", u"id", {u"id"}, {u"id"}, s.delimiter, u",", s.header, 1);
    EXPECT_TRUE(has(sql, s.source)) << sql;
  }

  // Names with a double quote are doubled inside identifiers.
  sql = Diff(u"/l.csv", u"/r.csv", u"k\"ey", {u"k\"ey", u"say \"hi\""}, {u"k\"ey", u"say \"hi\""});
  // The prefix goes inside the quotes: the name say "hi" becomes "orig_say ""hi""" as one
  // identifier.
  EXPECT_TRUE(has(sql, "a.\"say \"\"hi\"\"\" AS \"orig_say \"\"hi\"\"\", b.\"say \"\"hi\"\"\" AS \"new_say \"\"hi\"\"\""));
  EXPECT_TRUE(has(sql, "ON a.\"k\"\"ey\" IS NOT DISTINCT FROM b.\"k\"\"ey\";"));
}

// Runs the diff on the engine; the status counts come from a count query of the test's own.
class TabularDiffOnEngine : public testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    EngineTest::WriteBytes(path, text);
    return path;
  }
  // The built query ends in a semicolon, which would end the statement too early when the query is
  // put in parentheses as a subquery.
  static std::u16string WithoutSemicolon(std::u16string sql) {
    while (!sql.empty() && sql.back() == u';') sql.pop_back();
    return sql;
  }
  // "ADDED=1 CHANGED=2 ..." in status order.
  std::string Counts(const std::u16string& diffSql) {
    const std::string out = dir_ + "/counts.csv";
    // Grouping leaves out a status that has no rows, so the expected strings name only those that
    // occur. ORDER BY makes their order fixed: ADDED, CHANGED, REMOVED, UNCHANGED.
    const std::u16string sql = u"COPY (SELECT _diff_status, count(*) AS n FROM (" + WithoutSemicolon(diffSql) +
                               u") GROUP BY _diff_status ORDER BY _diff_status) TO '" + EngineTest::Lit(out) +
                               u"' (HEADER, DELIMITER ',');";
    std::u16string error;
    // The engine's message is returned in place of the counts, so the caller's comparison fails
    // and shows it.
    if (!DuckDbExecuteInMemory(sql, &error, nullptr, 1024)) return "engine error: " + Utf16ToUtf8(error);
    std::string text = EngineTest::ReadBytes(out), summary;
    size_t line = text.find('\n') + 1;  // past the header
    while (line < text.size()) {
      const size_t end = text.find('\n', line);
      std::string row = text.substr(line, end - line);
      // Turns "ADDED,1" into "ADDED=1"; a status holds no comma, so the first one is the
      // separator.
      row[row.find(',')] = '=';
      summary += (summary.empty() ? "" : " ") + row;
      line = end + 1;
    }
    return summary;
  }
  std::string dir_;
};

TEST_F(TabularDiffOnEngine, LabelsEveryRow) {
  const std::string left = File("left.csv", "id,name,score\n1,ann,10\n2,bob,20\n3,cid,30\n");
  const std::string right = File("right.csv", "id,name,city\n2,bob,Oslo\n3,cyd,Rome\n4,dan,Nice\n");
  const std::u16string sql = BuildTabularDiffSql(Utf8ToUtf16(left), Utf8ToUtf16(right), u"id", {u"id", u"name", u"score"},
                                                 {u"id", u"name", u"city"}, u",", u",", 1, 1);
  // Key 2 is unchanged though one side has a score and the other a city: columns found on one side
  // only are shown but not compared.
  EXPECT_EQ(Counts(sql), "ADDED=1 CHANGED=1 REMOVED=1 UNCHANGED=1");

  // The rows themselves, as the diff writes them.
  const std::string out = dir_ + "/diff.csv";
  std::u16string error;
  // A full outer join promises no row order, so the rows are sorted before the bytes are compared.
  // The ids are text here, and with one digit each they sort as numbers would.
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM (" + WithoutSemicolon(sql) + u") ORDER BY id) TO '" +
                                      EngineTest::Lit(out) + u"' (HEADER, DELIMITER ',');",
                                  &error, nullptr, 1024),
            1)
      << Utf16ToUtf8(error);
  EXPECT_EQ(EngineTest::ReadBytes(out),
            "_diff_status,id,orig_name,new_name,orig_score,new_city\n"
            "REMOVED,1,ann,,10,\n"
            "UNCHANGED,2,bob,bob,20,Oslo\n"
            "CHANGED,3,cid,cyd,30,Rome\n"
            "ADDED,4,,dan,,Nice\n");
}

TEST_F(TabularDiffOnEngine, VariationsRunAndCountAsExpected) {
  // Duplicate keys join each with each: a and b against a and c give four rows, of which only a
  // with a is unchanged. An empty field is read as NULL, and IS NOT DISTINCT FROM lets two NULL
  // keys meet where a plain equals sign would not. In the composite case the year is empty on one
  // side and 2020 on the other, so the rows stay apart. Without a header line the engine names the
  // columns column0 and column1, and the lists must use those names.
  const struct {
    const char* what;
    std::string left, right;
    const char16_t* keys;
    Columns leftColumns, rightColumns;
    const char16_t *leftDelim, *rightDelim;
    int leftHeader, rightHeader;
    const char* counts;
  } cases[] = {
      {"two keys", "id,region,v\n1,n,a\n1,s,b\n2,n,c\n", "id,region,v\n1,n,a\n1,s,B\n3,n,d\n", u"id, region,",
       {u"id", u"region", u"v"}, {u"id", u"region", u"v"}, u",", u",", 1, 1,
       "ADDED=1 CHANGED=1 REMOVED=1 UNCHANGED=1"},
      {"no shared column: matched rows are unchanged", "id,x\n1,a\n2,b\n", "id,y\n1,z\n3,q\n", u"id", {u"id", u"x"},
       {u"id", u"y"}, u",", u",", 1, 1, "ADDED=1 REMOVED=1 UNCHANGED=1"},
      {"duplicate keys multiply", "id,v\n5,a\n5,b\n", "id,v\n5,a\n5,c\n", u"id", {u"id", u"v"}, {u"id", u"v"}, u",",
       u",", 1, 1, "CHANGED=3 UNCHANGED=1"},
      {"a left-only row with an empty key is removed", "id,v\n,a\n1,b\n", "id,v\n1,b\n", u"id",
       {u"id", u"v"}, {u"id", u"v"}, u",", u",", 1, 1, "REMOVED=1 UNCHANGED=1"},
      {"empty keys pair like any key", "id,v\n,a\n1,b\n", "id,v\n,a\n1,b\n", u"id", {u"id", u"v"},
       {u"id", u"v"}, u",", u",", 1, 1, "UNCHANGED=2"},
      {"a composite key decides by every column", "id,year,v\n1,,a\n", "id,year,v\n1,2020,a\n", u"id,year",
       {u"id", u"year", u"v"}, {u"id", u"year", u"v"}, u",", u",", 1, 1, "ADDED=1 REMOVED=1"},
      {"numbers against text compare as text", "id,v\n1,10\n2,20\n007,1\n", "id,v\n1,n/a\n2,20\n7,1\n", u"id",
       {u"id", u"v"}, {u"id", u"v"}, u",", u",", 1, 1, "ADDED=1 CHANGED=1 REMOVED=1 UNCHANGED=1"},
      {"tab, semicolon and quote delimiters", "id\tv\n1\ta\n2\tb\n", "id;v\n1;a\n2;c\n", u"id", {u"id", u"v"},
       {u"id", u"v"}, u"\t", u";", 1, 1, "CHANGED=1 UNCHANGED=1"},
      {"files without a header line", "1,a\n2,b\n", "1,a\n3,c\n", u"column0", {u"column0", u"column1"},
       {u"column0", u"column1"}, u",", u",", 0, 0, "ADDED=1 REMOVED=1 UNCHANGED=1"},
      {"names with quotes", "id,\"say \"\"hi\"\"\"\n1,a\n2,b\n", "id,\"say \"\"hi\"\"\"\n1,a\n2,x\n", u"id",
       {u"id", u"say \"hi\""}, {u"id", u"say \"hi\""}, u",", u",", 1, 1, "CHANGED=1 UNCHANGED=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The single quote and blank in the left name make every case run with a path that needs
    // quoting.
    const std::string left = File(std::string("o'left ") + c.what + ".csv", c.left);
    // The .txt ending shows that a path which is not Parquet is read as CSV whatever its
    // extension.
    const std::string right = File(std::string("right ") + c.what + ".txt", c.right);
    const std::u16string sql = BuildTabularDiffSql(Utf8ToUtf16(left), Utf8ToUtf16(right), c.keys, c.leftColumns,
                                                   c.rightColumns, c.leftDelim, c.rightDelim, c.leftHeader, c.rightHeader);
    // The query is printed on a mismatch, so that a failing case can be run by hand.
    EXPECT_EQ(Counts(sql), c.counts) << Utf16ToUtf8(sql);
  }
}

TEST_F(TabularDiffOnEngine, ParquetSidesAreReadAsParquet) {
  const std::string csv = File("base.csv", "id,v\n1,a\n2,b\n3,c\n");
  // The ending is in upper case on purpose: the reader is chosen by extension, in any case.
  const std::string parquet = dir_ + "/Changed.PARQUET";
  std::u16string error;
  // The ids are stored as integers here. Without the cast to text in the Parquet source, the join
  // would compare them with the text keys of the CSV side.
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM (VALUES (1, 'a'), (2, 'B'), (4, 'd')) AS t(id, v)) TO '" +
                                      EngineTest::Lit(parquet) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  // The Parquet side's delimiter and header flag are ignored.
  const std::u16string sql = BuildTabularDiffSql(Utf8ToUtf16(csv), Utf8ToUtf16(parquet), u"id", {u"id", u"v"},
                                                 {u"id", u"v"}, u",", u"|", 1, 0);
  // Key 1 is equal, key 2 differs only in case (b and B) and counts as changed, key 3 is in the
  // CSV only and key 4 in the Parquet file only.
  EXPECT_EQ(Counts(sql), "ADDED=1 CHANGED=1 REMOVED=1 UNCHANGED=1");

  // The cast to text keeps the Parquet columns' names and order.
  const std::string out = dir_ + "/parquet_diff.csv";
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM (" + WithoutSemicolon(sql) + u") ORDER BY id) TO '" +
                                      EngineTest::Lit(out) + u"' (HEADER, DELIMITER ',');",
                                  &error, nullptr, 1024),
            1)
      << Utf16ToUtf8(error);
  // The header has no __qv_ column: the presence columns serve the status and are not selected.
  // Integer ids come out as the same text as the CSV ids, so the key column reads alike whichever
  // side it was taken from.
  EXPECT_EQ(EngineTest::ReadBytes(out),
            "_diff_status,id,orig_v,new_v\nUNCHANGED,1,a,a\nCHANGED,2,b,B\nREMOVED,3,c,\nADDED,4,,d\n");
}

}  // namespace
