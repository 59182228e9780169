// The peek: header, first lines, delimiter and row estimate of a file or of the tab that holds it.
#include "tabular/join/csv_table_peek.h"

#include "core/text/text_utf.h"
#include "tabular/fields/csv_table_info.h"
#include "tests/tabular/join/csv_join_fixture.h"

namespace {

using CsvTablePeek = CsvJoinTest;

// Peeks at files and open tabs and checks what the table info then holds: column names, delimiter,
// raw preview lines and a row estimate. A file's estimate comes from its size and the average
// length of the first lines, while an open tab gives its edited text and its own delimiter. The
// info is often reused between peeks, so old values must be replaced.
TEST_F(CsvTablePeek, EmptyAndHeaderOnlyFilesHaveNoRows) {
  CsvTableInfo info;
  ASSERT_EQ(CsvPeekFile(File("empty.csv", ""), &info, 5), 1);
  EXPECT_EQ(info.columnCount, 1);
  ASSERT_EQ(info.columns.size(), 1u);
  EXPECT_EQ(info.columns[0], u"");
  EXPECT_EQ(info.estimatedRowCount, 0);
  EXPECT_EQ(info.previewLineCount, 0);

  ASSERT_EQ(CsvPeekFile(File("header.csv", "id,name\n"), &info, 5), 1);
  EXPECT_EQ(info.columnCount, 2);
  EXPECT_EQ(info.estimatedRowCount, 0);
  EXPECT_TRUE(info.previewLines.empty());
  EXPECT_EQ(info.fromOpenTab, 0);
}

TEST_F(CsvTablePeek, MissingFileKeepsThePathAndTheDefaults) {
  CsvTableInfo info;
  // A wrong count put in beforehand, to show that a failed peek resets it.
  info.columnCount = 9;
  const std::string path = dir_ + "/absent.csv";
  EXPECT_EQ(CsvPeekFile(path, &info, 5), 0);
  EXPECT_EQ(info.path, path);
  EXPECT_EQ(info.delimiter, u",");
  EXPECT_EQ(info.columnCount, 0);
  EXPECT_EQ(info.estimatedRowCount, 0);
  EXPECT_EQ(CsvPeekFile(path, nullptr, 5), 0);
}

TEST_F(CsvTablePeek, FileRoadSniffsEstimatesAndKeepsRawPreviewLines) {
  // A byte-order mark, a quoted header field holding the delimiter, CRLF lines, an empty line.
  std::string text = "\xEF\xBB\xBFid;\"a;b\";c\r\n1;x;y\r\n\r\n";
  for (int i = 0; i < 100; ++i) text += "22;xy;zz\r\n";
  CsvTableInfo info;
  ASSERT_EQ(CsvPeekFile(File("semi.csv", text), &info, 3), 1);
  EXPECT_EQ(info.delimiter, u";");
  ASSERT_EQ(info.columns, (std::vector<std::u16string>{u"id", u"a;b", u"c"}));
  // Preview lines stay raw: the blank line takes one of the three places, though loading rows for
  // a join would skip it.
  ASSERT_EQ(info.previewLines, (std::vector<std::u16string>{u"1;x;y", u"", u"22;xy;zz"}));
  EXPECT_EQ(info.previewLineCount, 3);
  // Each line counts as its UTF-8 length + 2: (10 + 2) + (5 + 2) + (0 + 2) + (8 + 2) = 31 over 4.
  EXPECT_EQ(info.estimatedRowCount, int64_t(double(text.size()) / (31.0 / 4)) - 1);

  ASSERT_EQ(CsvPeekFile(File("semi.csv", text), &info, 0), 1);
  EXPECT_TRUE(info.previewLines.empty());
  EXPECT_EQ(info.columnCount, 3) << "the header alone decides the delimiter";
}

TEST_F(CsvTablePeek, AnOpenTabGivesItsEditedTextAndItsDelimiter) {
  const std::string path = File("tab.csv", "stale,header\n1,2\n");
  OpenTab(path, u"id|name\n1|Alice\n2|Bob\n3|Carol", u"|");
  CsvTableInfo info;
  ASSERT_EQ(CsvPeekFile(path, &info, 2), 1);
  EXPECT_EQ(info.fromOpenTab, 1);
  EXPECT_EQ(info.delimiter, u"|");
  EXPECT_EQ(info.columns, (std::vector<std::u16string>{u"id", u"name"}));
  EXPECT_EQ(info.previewLines, (std::vector<std::u16string>{u"1|Alice", u"2|Bob"}));
  // All three rows of the tab are counted although the preview stops at two.
  EXPECT_EQ(info.estimatedRowCount, 3);
}

TEST_F(CsvTablePeek, UtfSixteenFilesAreDecoded) {
  const std::u16string text = u"id\tst\u00e4dt\n1\tZ\u00fcrich\n";
  std::string bytes = "\xFF\xFE";
  // Writes the low byte first, to agree with the FF FE mark at the start.
  for (char16_t c : text) bytes += char(c & 0xFF), bytes += char(c >> 8);
  CsvTableInfo info;
  ASSERT_EQ(CsvPeekFile(File("wide.csv", bytes), &info, 5), 1);
  EXPECT_EQ(info.delimiter, u"\t");
  EXPECT_EQ(info.columns, (std::vector<std::u16string>{u"id", u"st\u00e4dt"}));
  EXPECT_EQ(info.previewLines, (std::vector<std::u16string>{u"1\tZ\u00fcrich"}));
}

}  // namespace
