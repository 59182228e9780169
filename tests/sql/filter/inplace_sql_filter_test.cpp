// The in-place filter over a CSV tab: which rows match, in which order, which columns show, and
// what the row map leaves behind.
#include <gtest/gtest.h>

#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_cells.h"
#include "tests/sql/filter/sqlfilter_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tabular/state/table_state.h"

namespace {

using SqlFilterTest::SqlFilterFixture;

std::string U8(const std::u16string& t) { return Utf16ToUtf8(t); }

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\n" : u"") + lines[i];
  return text;
}

const std::u16string kPeople = JoinLines({
    u"name,age,city,price,code,score",
    u"alice,30,Boston,19.99,A,7",   // 1
    u"Bob,n/a,,19.990000001,b,3",   // 2
    u"carol,100,Austin,5,B,7",      // 3
    u"dave,9,Boston,0,c,10",        // 4
    u"Andersonville,4,,2,a_c,1",    // 5
    u"abe,25,Boston,1,abc,7",       // 6
});

struct Case {
  std::u16string query;
  std::vector<int32_t> rows;
};

TEST_F(SqlFilterFixture, ConditionsPickTheRows) {
  const Case cases[] = {
      {u"WHERE age > 25", {1, 3}},              // n/a is no number: never > 25 ...
      {u"WHERE age = 0", {}},                   // ... nor = 0
      {u"WHERE age != 0", {1, 2, 3, 4, 5, 6}},  // but != holds for it
      {u"WHERE age <> 30", {2, 3, 4, 5, 6}},
      {u"WHERE price = 19.99", {1}},            // compared in double precision
      {u"WHERE age >= '30'", {1, 2, 4, 5}},     // quoted: text order, 4 and 9 after 30, 100 before
      {u"WHERE name = 'ALICE'", {1}},
      {u"WHERE city IS NULL", {2, 5}},
      {u"WHERE city is not null AND age < 26", {4, 6}},
      {u"WHERE name LIKE 'a%'", {1, 5, 6}},
      {u"WHERE name LIKE '%son'", {}},
      {u"WHERE name LIKE '%SONVILLE'", {5}},
      {u"WHERE name LIKE '%li%'", {1}},
      {u"WHERE name LIKE 'a%e'", {1, 5, 6}},
      {u"WHERE name LIKE '%a%e%'", {1, 4, 5, 6}},  // every inner % is a wildcard
      {u"WHERE name LIKE 'a%d%e'", {5}},
      {u"WHERE code LIKE 'a_c'", {5, 6}},       // "_" stands for any one character, as for the engine
      {u"WHERE code LIKE 'a__c'", {}},
      {u"WHERE code IN ('A', 'b')", {1, 2, 3}},
      {u"WHERE score IN (7.0)", {}},            // IN compares text
      {u"WHERE city = Boston", {1, 4, 6}},      // an unquoted word is text for =
      {u"", {1, 2, 3, 4, 5, 6}},
  };
  EditorSession* s = Table(kPeople);
  for (const Case& c : cases) {
    EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, c.query, nullptr, nullptr)), "") << U8(c.query);
    EXPECT_EQ(Shown(s), c.rows) << U8(c.query);
  }
}

TEST_F(SqlFilterFixture, OrderAndLimit) {
  const Case cases[] = {
      {u"ORDER BY score", {5, 2, 1, 3, 6, 4}},           // numbers; equal keys keep document order
      {u"ORDER BY score DESC", {4, 1, 3, 6, 2, 5}},      // ... in both directions
      {u"ORDER BY score DESC LIMIT 3", {4, 1, 3}},
      {u"ORDER BY age", {3, 6, 1, 5, 4, 2}},             // n/a: all as text, 100 before 9
      {u"ORDER BY city DESC", {1, 4, 6, 3, 2, 5}},       // empty cells last, document order kept
      {u"WHERE city = 'boston' ORDER BY price DESC;", {1, 6, 4}},
      {u"ORDER BY age LIMIT 2", {3, 6}},
  };
  EditorSession* s = Table(kPeople);
  for (const Case& c : cases) {
    EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, c.query, nullptr, nullptr)), "") << U8(c.query);
    EXPECT_EQ(Shown(s), c.rows) << U8(c.query);
  }
}

TEST_F(SqlFilterFixture, TheRowMapAndTheChosenColumns) {
  EditorSession* s = Table(kPeople);
  TableState& t = TableModeOf(s);
  t.CsvHiddenColumns = {{5, 1}};
  RebuildCsvVisibleColumns(s);
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, u"SELECT age, name WHERE city = 'Boston'", nullptr, nullptr)), "");
  EXPECT_EQ(t.CsvRowMapActive, 1);
  EXPECT_EQ(t.CsvRowMapRowCount, 3);
  EXPECT_EQ(t.CsvRowMapViewToDocCapacity, 3);
  EXPECT_EQ(t.CsvRowMapDocToViewCount, 7);
  EXPECT_EQ(t.CsvRowMapDocToView, (CsvRowArray{-1, 0, -1, -1, 1, -1, 2}));
  EXPECT_EQ(U8(t.CsvRowMapColumns), "1,0");
  EXPECT_EQ(TableModeOf(s).CsvVisibleColumns, (std::vector<int64_t>{0, 1}));  // the grid's order
  EXPECT_EQ(InPlaceSqlLineToRow(s, 4), 1);
  EXPECT_EQ(InPlaceSqlLineToRow(s, 2), -1);
  EXPECT_EQ(Tabular::CsvViewRowToDocRow(s, 2), 6);

  // A refused query leaves the row map; an empty one restores exactly the hidden set from before.
  int64_t position = -1, length = -1;
  EXPECT_NE(U8(ApplyInPlaceSqlFilter(s, u"WHERE nope = 1", &position, &length)), "");
  EXPECT_EQ(position, 7);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(t.CsvRowMapRowCount, 3);
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, u"SELECT *", &position, &length)), "");
  EXPECT_EQ(position, 0);
  EXPECT_EQ(t.CsvHiddenColumns, (std::map<int64_t, int64_t>{{5, 1}}));
  ClearCsvRowMap(s);
  EXPECT_EQ(InPlaceSqlRowMapActive(s), 0);
  EXPECT_EQ(t.CsvHiddenColumns, (std::map<int64_t, int64_t>{{5, 1}}));
}

TEST_F(SqlFilterFixture, RefusalsAndEdgeDocuments) {
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(nullptr, u"", nullptr, nullptr)), "No active session.");
  EditorSession* plain = Plain(u"a,b\n1,2");
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(plain, u"", nullptr, nullptr)), "CSV mode not active.");

  EditorSession* header = Table(u"a,b");
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(header, u"WHERE a IS NULL", nullptr, nullptr)), "");
  EXPECT_EQ(InPlaceSqlRowMapActive(header), 1);
  EXPECT_EQ(TableModeOf(header).CsvRowMapRowCount, 0);
  EXPECT_EQ(GetCsvVisibleRowCount(header), 0);

  // An empty line is a data row whose cells are all empty; a final line break ends the last row
  // and starts none (the grid shows none, the engine reads none).
  EditorSession* gaps = Table(u"a,b\n1,2\n\n3,\n");
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(gaps, u"WHERE b IS NULL", nullptr, nullptr)), "");
  EXPECT_EQ(Shown(gaps), (std::vector<int32_t>{2, 3}));
}

}  // namespace

namespace {

// A record grid's rows are its model's rows, not the document's lines: the document of this tab
// holds one line of JSON, the model three records.
TEST_F(SqlFilterFixture, ARecordGridFiltersItsModelsRows) {
  static const std::vector<std::u16string> kRows = {u"name,n", u"a,1", u"\"b,c\",2", u"d,3"};
  G_CsvGridModelRowTextSlot = [](EditorSession*, int64_t row) {
    return row >= 0 && row < int64_t(kRows.size()) ? kRows[size_t(row)] : std::u16string();
  };
  G_CsvGridModelColumnCountSlot = [](EditorSession*) { return int64_t(2); };
  G_InPlaceSqlViewSlots.recordGridRowCount = [](EditorSession*) { return int64_t(kRows.size()); };
  EditorSession* s = Table(u"{\"name\": \"a\", \"n\": 1}");
  TableModeOf(s).NdjsonGridMode = 1;
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, u"WHERE n >= 2", nullptr, nullptr)), "");
  EXPECT_EQ(Shown(s), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(U8(ApplyInPlaceSqlFilter(s, u"WHERE name = 'b,c'", nullptr, nullptr)), "");
  EXPECT_EQ(Shown(s), (std::vector<int32_t>{2}));
  EXPECT_EQ(TableModeOf(s).CsvRowMapDocToViewCount, 4);
  G_CsvGridModelRowTextSlot = nullptr;
  G_CsvGridModelColumnCountSlot = nullptr;
}

}  // namespace

namespace {

// A large file's tab is read as the bytes of its mapping (after the byte-order mark), and gives
// the rows its text gives, whichever line ends (LF, CR LF, a CR alone) end them.
TEST_F(SqlFilterFixture, AMappedLargeFileGivesTheRowsOfItsText) {
  for (const std::string text : {"id,city\n1,Boston\n2,\"Austin, TX\"\n3,boston\n\n4,Paris",
                                 "id,city\r1,Boston\r\n2,\"Austin, TX\"\r3,boston\r\r4,Paris\r"}) {
    SCOPED_TRACE(text);
    const std::string path = QuorvexTest::TestDir() + "/rows.csv";
    QuorvexTest::WriteBytes(path, "\xEF\xBB\xBF" + text);
    EditorSession* mapped = Table(u"");
    LargeFile_Buffer::Init(mapped->largeIndex);
    ASSERT_EQ(LargeFile_Buffer::Open(mapped->largeIndex, path), 1);
    mapped->largeFile.largeFileMode = 1;
    // The text as a whole-file open holds it: every break an LF.
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines += text[i] == '\r' ? '\n' : text[i];
    }
    EditorSession* plain = Table(Utf8ToUtf16(lines));
    for (const char16_t* query :
         {u"WHERE city = 'boston'", u"WHERE city LIKE '%, tx'", u"ORDER BY city DESC", u"WHERE city IS NULL"}) {
      EXPECT_EQ(U8(ApplyInPlaceSqlFilter(mapped, query, nullptr, nullptr)), "") << U8(query);
      EXPECT_EQ(U8(ApplyInPlaceSqlFilter(plain, query, nullptr, nullptr)), "") << U8(query);
      EXPECT_EQ(Shown(mapped), Shown(plain)) << U8(query);
      EXPECT_FALSE(Shown(mapped).empty()) << U8(query);
    }
    EXPECT_EQ(TableModeOf(mapped).CsvRowMapDocToViewCount, text.back() == '\r' ? 7 : 6);
    mapped->largeFile.largeFileMode = 0;
    LargeFile_Buffer::Close(mapped->largeIndex);
  }
}

}  // namespace
