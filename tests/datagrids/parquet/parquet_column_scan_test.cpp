// An in-place query over a Parquet grid reads the columns it names from the engine, with what
// cannot match left out there; the rows it matches must be the ones the grid's own rows give
// (the row-by-row road), whatever the column's type and text: generated queries over a file of
// awkward values (letters that lower-case to ASCII from outside it, empty texts beside NULLs,
// NaN, infinities, numbers the engine writes with an exponent, FLOAT and DECIMAL columns).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "datagrids/parquet/parquet_column_scan.h"
#include "datagrids/parquet/parquet_grid.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/filter/inplace_sql_query.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::Lit;

constexpr int kRows = 20000;

class ParquetColumnScan : public testing::Test {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  // Writes the rows `select` gives to `path` with the engine and opens it as a grid.
  void WriteAndOpen(const std::string& select, const std::string& path, const char16_t* copyOptions) {
    std::u16string error;
    ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (" + Utf8ToUtf16(select) + u") TO '" + Lit(path) + u"' (" + copyOptions +
                                        u");",
                                    &error, nullptr, 0),
              1)
        << Utf16ToUtf8(error);
    ASSERT_EQ(ParquetGrid_Open(path, &grid_), 1);
    for (const ParquetColumn& c : grid_->columns) names_.push_back(c.name);
  }
  std::string dir_;
  ParquetGrid* grid_ = nullptr;
  std::vector<std::u16string> names_;
};

// Every value of each text list appears in turn; NULL every so often.
const char* const kWords[] = {"Paris", "paris", "PARIS", "\xC4\xB0stanbul", "istanbul", "\xE2\x84\xAA" "elvin", "kelvin",
                              "", "a,b", "say \"hi\"", "\xC3\x84rger", "\xC3\xA4rger", "O'Hare", "  spaced ", "10", "9",
                              "1e5", "a_c", "A%C"};

std::string WordList() {
  std::string list;
  for (const char* w : kWords) {
    std::string quoted;
    for (const char* p = w; *p; ++p) quoted += *p == '\'' ? std::string("''") : std::string(1, *p);
    list += (list.empty() ? "'" : ", '") + quoted + "'";
  }
  return "[" + list + "]";
}

TEST_F(ParquetColumnScan, GeneratedQueriesMatchTheRowsTheGridShows) {
  const std::string path = dir_ + "/awkward.parquet";
  const std::string words = WordList();
  const std::string n = std::to_string(std::size(kWords));
  const std::string select =
      "SELECT i AS id, CASE WHEN i % 23 = 0 THEN NULL ELSE " + words + "[(i * 7) % " + n + " + 1] END AS city, " +
      words + "[(i * 11) % " + n + " + 1] AS code, CASE WHEN i % 13 = 0 THEN NULL ELSE (i * 7919) % 201 - 100 END AS score, "
      "[0.1, 2.5, -0.0, 1e20, 'nan'::DOUBLE, 'inf'::DOUBLE, '-inf'::DOUBLE, 99.5, 1234567.125, 3.0, 1.5e-7]"
      "[i % 11 + 1] AS price, ((i % 50) / 10.0)::FLOAT AS ratio, ((i % 300) / 4.0)::DECIMAL(10,2) AS cost, "
      "(i % 3 = 0) AS flag FROM range(" + std::to_string(kRows) + ") t(i)";
  ASSERT_NO_FATAL_FAILURE(WriteAndOpen(select, path, u"FORMAT PARQUET, ROW_GROUP_SIZE 4096"));
  ParquetGrid* const m = grid_;
  const std::vector<std::u16string>& names = names_;

  std::mt19937 random(20261230);
  const auto pick = [&](size_t count) { return size_t(std::uniform_int_distribution<size_t>(0, count - 1)(random)); };
  const auto quoted = [](std::u16string text) {
    std::u16string out = u"'";
    for (char16_t c : text) out += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
    return out + u"'";
  };
  const auto word = [&] {
    std::u16string w = Utf8ToUtf16(kWords[pick(std::size(kWords))]);
    if (pick(3) == 0)
      for (char16_t& c : w)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return w;
  };
  static const char16_t* const kOps[] = {u"=", u"!=", u"<", u">", u"<=", u">="};
  static const char16_t* const kTextColumns[] = {u"city", u"code", u"flag"};
  static const char16_t* const kNumberColumns[] = {u"score", u"price", u"ratio", u"cost", u"id"};
  static const char16_t* const kNumbers[] = {u"0", u"-0", u"2.5", u"0.1", u"99.5", u"100000000000000000000",
                                             u"-50", u"10", u"3", u"1234567.125", u"7"};
  const auto condition = [&]() -> std::u16string {
    if (pick(2) == 0) {
      const std::u16string column = kTextColumns[pick(3)];
      switch (pick(6)) {
        case 0: return column + (pick(2) ? u" IS NULL" : u" IS NOT NULL");
        case 1: return column + u" IN (" + quoted(word()) + u", " + quoted(word()) + u")";
        case 2: return column + u" LIKE " + quoted(u"%" + word().substr(0, 2) + u"%");
        default: return column + u" " + kOps[pick(6)] + u" " + quoted(word());
      }
    }
    const std::u16string column = kNumberColumns[pick(5)];
    if (pick(8) == 0) return column + (pick(2) ? u" IS NULL" : u" IS NOT NULL");
    return column + u" " + kOps[pick(6)] + u" " + kNumbers[pick(std::size(kNumbers))];
  };

  InPlaceSqlRowSource columns;
  columns.columnScan = ParquetGrid_ColumnScanMaker(m, 64);
  ASSERT_TRUE(columns.columnScan);
  columns.lineCount = ParquetGrid_RowCount(m);
  columns.keepTextsUpTo = 64;
  // The grid's rows, read once (a page at a time).
  std::vector<std::u16string> shown;
  for (int64_t row = 0; row < ParquetGrid_RowCount(m); ++row) shown.push_back(ParquetGrid_GetRowText(m, row));
  InPlaceSqlRowSource rows;
  rows.rowText = [&shown](int64_t row) { return shown[size_t(row)]; };
  rows.lineCount = ParquetGrid_RowCount(m);
  // Besides the generated ones: equalities that keep fewer rows than the texts wanted, twice as
  // many, and more (the engine's first rows are then all the rows that can match, or not); a
  // negative zero beside NaN in the same pages.
  static const char16_t* const kFixed[] = {u"SELECT * WHERE id = 17", u"SELECT * WHERE city = 'PARIS' AND score = 7",
                                           u"SELECT * WHERE id IN (3, 19999, 4000)",
                                           u"SELECT * WHERE code = 'kelvin' AND score > 40", u"SELECT * WHERE city = 'x'",
                                           u"SELECT * WHERE price = -0"};
  int matchedSome = 0;
  for (size_t query = 0; query < 60 + std::size(kFixed); ++query) {
    std::u16string where = condition();
    if (pick(3) == 0) where += u" AND " + condition();
    const std::u16string text = query < std::size(kFixed) ? std::u16string(kFixed[query])
                                : u"SELECT * WHERE " + where + (pick(4) == 0 ? u" ORDER BY price DESC LIMIT 30" : u"");
    SCOPED_TRACE(Utf16ToUtf8(text));
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    ASSERT_TRUE(ParseInPlaceSqlText(names, text, q, e, names)) << Utf16ToUtf8(e.message);
    InPlaceSqlResult byColumns, byRows;
    ASSERT_EQ(EvaluateInPlaceSql(q, columns, InPlaceSqlControl{}, byColumns), 1) << Utf16ToUtf8(byColumns.error);
    ASSERT_EQ(EvaluateInPlaceSql(q, rows, InPlaceSqlControl{}, byRows), 1);
    EXPECT_EQ(byColumns.rows, byRows.rows);
    EXPECT_EQ(byColumns.lineCount, byRows.lineCount);
    matchedSome += byRows.rows.empty() ? 0 : 1;
    // The first matches come with their texts, as the grid's own rows.
    ASSERT_EQ(byColumns.rowTexts.size(), std::min<size_t>(byColumns.rows.size(), 64));
    for (const auto& [row, rowText] : byColumns.rowTexts) EXPECT_EQ(rowText, shown[size_t(row)]);
  }
  EXPECT_GT(matchedSome, 20);
  ParquetGrid_Free(m);
}

// The first matches' texts come with the result wherever in a big file they lie: in the first
// row groups, far past them, or behind many rows the engine keeps and the filter turns down.
TEST_F(ParquetColumnScan, TheFirstMatchesComeWithTheirTextsFarIntoABigFile) {
  constexpr int kBigRows = 400000;  // row groups of 122,880 rows
  const std::string path = dir_ + "/big.parquet";
  ASSERT_NO_FATAL_FAILURE(WriteAndOpen("SELECT i AS id, 'n' || i AS name, i % 1000 AS score FROM range(" +
                                           std::to_string(kBigRows) + ") t(i)",
                                       path, u"FORMAT PARQUET"));
  ParquetGrid* const m = grid_;
  const std::vector<std::u16string>& names = names_;
  InPlaceSqlRowSource columns;
  columns.columnScan = ParquetGrid_ColumnScanMaker(m, 64);
  ASSERT_TRUE(columns.columnScan);
  columns.lineCount = ParquetGrid_RowCount(m);
  columns.keepTextsUpTo = 64;
  struct Case {
    const char16_t* query;
    bool (*holds)(int id);
  } cases[] = {
      {u"SELECT * WHERE id < 5", [](int id) { return id < 5; }},
      {u"SELECT * WHERE id >= 300000", [](int id) { return id >= 300000; }},
      {u"SELECT * WHERE score = 999 AND id > 250000", [](int id) { return id % 1000 == 999 && id > 250000; }},
      {u"SELECT * WHERE name LIKE '%39999%'",
       [](int id) { return ("n" + std::to_string(id)).find("39999") != std::string::npos; }},
      {u"SELECT * WHERE id = 399999", [](int id) { return id == 399999; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.query));
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    ASSERT_TRUE(ParseInPlaceSqlText(names, c.query, q, e, names)) << Utf16ToUtf8(e.message);
    InPlaceSqlResult r;
    ASSERT_EQ(EvaluateInPlaceSql(q, columns, InPlaceSqlControl{}, r), 1) << Utf16ToUtf8(r.error);
    std::vector<int32_t> expected;
    for (int id = 0; id < kBigRows; ++id)
      if (c.holds(id)) expected.push_back(id + 1);
    EXPECT_EQ(r.rows, expected);
    ASSERT_EQ(r.rowTexts.size(), std::min<size_t>(expected.size(), 64));
    for (size_t k = 0; k < r.rowTexts.size(); ++k) {
      EXPECT_EQ(r.rowTexts[k].first, expected[k]);
      EXPECT_EQ(r.rowTexts[k].second, ParquetGrid_GetRowText(m, r.rowTexts[k].first));
    }
  }
  ParquetGrid_Free(m);
}

// A condition the engine can decide on a column's own values leaves the other rows out there;
// one it cannot leaves every row to the filter.
TEST_F(ParquetColumnScan, ThePrefilterKeepsEveryRowAConditionCouldHoldFor) {
  const std::vector<std::u16string> names = {u"\"n\"", u"\"t\"", u"\"f\""};
  const std::vector<std::u16string> types = {u"BIGINT", u"VARCHAR", u"FLOAT"};
  const std::vector<std::u16string> header = {u"n", u"t", u"f"};
  struct Case {
    const char16_t* query;
    const char16_t* where;
  } cases[] = {
      {u"WHERE n >= 5", u"CAST(\"n\" AS DOUBLE) >= CAST('5' AS DOUBLE)"},
      {u"WHERE n != 5", u"\"n\" IS NOT NULL"},
      {u"WHERE n IS NULL", u"\"n\" IS NULL"},
      {u"WHERE t IS NULL", u"(\"t\" IS NULL OR \"t\" = '')"},
      {u"WHERE t LIKE 'a%'", u"\"t\" <> ''"},
      {u"WHERE t = 'Ab'", u"((strlen(\"t\") IN (2) AND lower(\"t\") IN ('ab')))"},
      {u"WHERE t IN ('x', 'Kit')",
       u"((strlen(\"t\") IN (1, 3) AND lower(\"t\") IN ('x', 'kit')) OR contains(\"t\", '\u0130') OR "
       u"contains(\"t\", '\u212A'))"},
      {u"WHERE t = 'ärger'", u"\"t\" <> ''"},
      {u"WHERE f > 0.1", u"\"f\" IS NOT NULL"},
      {u"WHERE f IS NULL", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.query));
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    ASSERT_TRUE(ParseInPlaceSqlText(header, c.query, q, e));
    EXPECT_EQ(ParquetScanPrefilter(q, names, types), c.where);
  }
}

}  // namespace
