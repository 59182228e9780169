// The evaluator's roads: mapped bytes read in chunks on several threads give the rows the text
// store gives, in document order; cancelling stops it.
#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "tabular/sort/csv_sort_source.h"
#include "tests/sql/filter/sqlfilter_fixture.h"

namespace {

using SqlFilterTest::SqlFilterFixture;

// About 40,000 rows (over a megabyte): quoted fields with delimiters and doubled quotes, empty
// lines, non-ASCII text, numbers and words.
std::u16string Corpus(int rows) {
  std::u16string text = u"id,name,amount,status";
  const char16_t* names[] = {u"\"Smith, J\"", u"Élodie", u"\"say \"\"hi\"\"\"", u"abc", u"", u"zoë"};
  const char16_t* states[] = {u"Active", u"inactive", u"ACTIVE", u"n/a"};
  for (int i = 1; i < rows; ++i) {
    text += u'\n';
    if (i % 97 == 0) continue;  // an empty line
    std::string amount = std::to_string((i * 7919) % 1000) + (i % 3 ? ".5" : "");
    text += Utf8ToUtf16(std::to_string(i)) + u"," + names[i % 6] + u"," + Utf8ToUtf16(amount) + u"," + states[i % 4];
  }
  return text + u"\n";
}

InPlaceSqlQuery Parse(const std::u16string& query) {
  const std::vector<std::u16string> header = {u"id", u"name", u"amount", u"status"};
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  EXPECT_TRUE(ParseInPlaceSqlText(header, query, q, e)) << Utf16ToUtf8(e.message);
  return q;
}

TEST_F(SqlFilterFixture, MappedBytesAndTheTextStoreAgree) {
  const std::u16string text = Corpus(40000);
  EditorSession* s = Table(text);
  const std::string lf = Utf16ToUtf8(text);
  std::string crlf;
  for (char c : lf) c == '\n' ? crlf += "\r\n" : crlf += c;
  const char16_t* queries[] = {
      u"WHERE amount > 500 AND status = 'Active'", u"WHERE name LIKE '%, J%'",     u"WHERE name = 'say \"hi\"'",
      u"WHERE name IS NULL ORDER BY amount DESC",  u"ORDER BY name LIMIT 100",      u"WHERE id LIKE '%17%'",
      u"WHERE status IN ('n/a') ORDER BY amount LIMIT 50", u"WHERE name = 'ÉLODIE' AND amount <= 3"};
  for (const char16_t* query : queries) {
    const InPlaceSqlQuery q = Parse(query);
    InPlaceSqlResult single, byText, byBytes, byCrLf;
    InPlaceSqlRowSource textSource = InPlaceSqlSourceOfSession(s);
    ASSERT_TRUE(textSource.table);
    ASSERT_EQ(EvaluateInPlaceSql(q, textSource, InPlaceSqlControl{nullptr, nullptr, 1}, single), 1);
    ASSERT_EQ(EvaluateInPlaceSql(q, textSource, InPlaceSqlControl{}, byText), 1);
    InPlaceSqlRowSource bytes;
    bytes.bytes = reinterpret_cast<const unsigned char*>(lf.data());
    bytes.byteCount = int64_t(lf.size());
    ASSERT_EQ(EvaluateInPlaceSql(q, bytes, InPlaceSqlControl{}, byBytes), 1);
    bytes.bytes = reinterpret_cast<const unsigned char*>(crlf.data());
    bytes.byteCount = int64_t(crlf.size());
    ASSERT_EQ(EvaluateInPlaceSql(q, bytes, InPlaceSqlControl{}, byCrLf), 1);
    EXPECT_FALSE(single.rows.empty()) << Utf16ToUtf8(query);
    EXPECT_EQ(byText.rows, single.rows) << Utf16ToUtf8(query);
    EXPECT_EQ(byBytes.rows, single.rows) << Utf16ToUtf8(query);
    EXPECT_EQ(byCrLf.rows, single.rows) << Utf16ToUtf8(query);
    EXPECT_EQ(byBytes.lineCount, GetSessionLineCount(s));
    EXPECT_EQ(byCrLf.lineCount, GetSessionLineCount(s));
  }
}

TEST_F(SqlFilterFixture, OnlyAStrayCarriageReturnBreaksALineWhenAsked) {
  const std::string text = "a,b\r1,x\r\n2,y\r3,x";
  InPlaceSqlRowSource src;
  src.bytes = reinterpret_cast<const unsigned char*>(text.data());
  src.byteCount = int64_t(text.size());
  src.loneCrBreaks = true;
  InPlaceSqlResult r;
  ASSERT_EQ(EvaluateInPlaceSql(Parse(u"WHERE id = 'x'"), src, InPlaceSqlControl{}, r), 1);
  EXPECT_EQ(r.lineCount, 4);
  ASSERT_EQ(EvaluateInPlaceSql(Parse(u"WHERE name = 'x'"), src, InPlaceSqlControl{}, r), 1);
  EXPECT_EQ(r.rows, (std::vector<int32_t>{1, 3}));
  src.loneCrBreaks = false;  // a large file's lines break at LF only
  ASSERT_EQ(EvaluateInPlaceSql(Parse(u"WHERE name = 'x'"), src, InPlaceSqlControl{}, r), 1);
  EXPECT_EQ(r.lineCount, 2);
}

TEST_F(SqlFilterFixture, ACanceledRunReportsItAndKeepsNoRows) {
  EditorSession* s = Table(Corpus(20000));
  std::atomic<int> cancel{1};
  std::atomic<int64_t> done{0};
  InPlaceSqlResult r;
  EXPECT_EQ(EvaluateInPlaceSql(Parse(u""), InPlaceSqlSourceOfSession(s), InPlaceSqlControl{&cancel, &done, 8}, r), 0);
  EXPECT_EQ(r.canceled, 1);
  EXPECT_TRUE(r.rows.empty());
  cancel = 0;
  EXPECT_EQ(EvaluateInPlaceSql(Parse(u""), InPlaceSqlSourceOfSession(s), InPlaceSqlControl{&cancel, &done, 8}, r), 1);
  // Every row of the corpus (its header aside); the empty line after a final line break is none.
  EXPECT_EQ(int64_t(r.rows.size()), 20000 - 1);
  EXPECT_EQ(done.load(), 20000 - 1);
}

}  // namespace

namespace {

// A worker reads the snapshot it was handed, whatever the tab does meanwhile.
TEST_F(SqlFilterFixture, ASnapshotKeepsTheRowsItWasTakenWith) {
  EditorSession* s = Table(u"id,name,amount,status\n1,a,5,x\n2,b,7,y\n3,c,9,x");
  auto snapshot = std::make_shared<CsvSortSource>();
  snapshot->table = CopyTextStoreForReading(s->text);
  snapshot->lineCount = GetSessionLineCount(s);
  const InPlaceSqlRowSource source = InPlaceSqlSourceOfSnapshot(snapshot);
  snapshot.reset();
  Document_Core::InsertText(s->text, 0, u"zz,zz,zz,x\n");
  InPlaceSqlResult r;
  ASSERT_EQ(EvaluateInPlaceSql(Parse(u"WHERE status = 'x'"), source, InPlaceSqlControl{}, r), 1);
  EXPECT_EQ(r.rows, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(r.lineCount, 4);
  EXPECT_EQ(InPlaceSqlSourceOfSnapshot(nullptr).lineCount, 0);
}

}  // namespace
