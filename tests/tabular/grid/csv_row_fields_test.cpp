// The grid's per-row field index, cell text, quoting for output and lines without hidden columns.
#include "tabular/grid/csv_row_fields.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tabular/fields/csv_cells.h"
#include "tests/tabular/grid/grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::GridFixture;

// Pins down how a line is split into fields and what is built on that split: cell text, the
// per-row cache, column counts, copies without hidden columns and quoting for output. The split
// records a start, a length and a quoted flag per field, and the cell reader takes those same
// three numbers, so a change in their meaning reaches every reader. The last test covers a
// separate matter, reading a byte order mark from an open file.
struct Field {
  int64_t start, length, quoted;
  bool operator==(const Field&) const = default;
};

std::vector<Field> Fields(const std::u16string& text, const std::u16string& delimiter = u",") {
  CsvRowFields e;
  // The returned count bounds the loop below, since the arrays are sized by capacity and can be
  // longer than the number of fields.
  const int64_t n = SplitCsvRowFields(nullptr, text, delimiter, &e);
  std::vector<Field> out;
  for (int64_t i = 0; i < n; ++i) out.push_back({e.starts[size_t(i)], e.lengths[size_t(i)], e.quoted[size_t(i)]});
  return out;
}

TEST(CsvRowFields, QuotesOpenOnlyAtAFieldsStart) {
  // Starts count from 1 and a quoted field's length includes its quotes: "b,c" begins at character
  // 3 and is 5 long, so d lands at 9.
  EXPECT_EQ(Fields(u"a,\"b,c\",d"), (std::vector<Field>{{1, 1, 0}, {3, 5, 1}, {9, 1, 0}}));
  EXPECT_EQ(Fields(u"a,b\"c,d"), (std::vector<Field>{{1, 1, 0}, {3, 3, 0}, {7, 1, 0}}));
  // Without a closing quote the field runs to the end of the line, comma included, and is flagged
  // as unquoted, so its quote is kept as text.
  EXPECT_EQ(Fields(u"a,\"b,c"), (std::vector<Field>{{1, 1, 0}, {3, 4, 0}}));  // never closed
  EXPECT_EQ(Fields(u"\"x\"\"y\",z"), (std::vector<Field>{{1, 6, 1}, {8, 1, 0}}));
  // An empty line still has one field, of length 0.
  EXPECT_EQ(Fields(u""), (std::vector<Field>{{1, 0, 0}}));
  EXPECT_EQ(Fields(u"a;b;", u";"), (std::vector<Field>{{1, 1, 0}, {3, 1, 0}, {5, 0, 0}}));
  EXPECT_EQ(Fields(u"a;b", u""), (std::vector<Field>{{1, 3, 0}}));  // "" counts as ","
  EXPECT_EQ(SplitCsvRowFields(nullptr, u"a", u",", nullptr), 0);
}

TEST(CsvRowFields, CapacityDoublesFromEight) {
  CsvRowFields e;
  // Asking for no fields still allocates the minimum of 8; asking for 9 doubles that to 16.
  EXPECT_EQ(EnsureCsvRowFieldCapacity(nullptr, &e, 0), 1);
  EXPECT_EQ(e.capacity, 8);
  EXPECT_EQ(EnsureCsvRowFieldCapacity(nullptr, &e, 9), 1);
  EXPECT_EQ(e.capacity, 16);
  EXPECT_EQ(e.starts.size(), 16u);
  EXPECT_EQ(EnsureCsvRowFieldCapacity(nullptr, nullptr, 1), 0);
}

TEST_F(GridFixture, CellTextUnquotesAndCuts) {
  const std::u16string line = u"1,\"Carol \"\"C\"\"\",LA";
  // The arguments after the line are start, length, quoted flag and a length limit, where 0 means
  // no limit. A limit of 6 counts the three dots, which leaves room for "Car".
  EXPECT_EQ(CsvCellText(nullptr, line, 3, 13, 1, 0), u"Carol \"C\"");
  EXPECT_EQ(CsvCellText(nullptr, line, 3, 13, 0, 0), u"\"Carol \"\"C\"\"\"");
  EXPECT_EQ(CsvCellText(nullptr, line, 3, 13, 1, 6), u"Car...");
}

TEST_F(GridFixture, RowCacheReusesAnEntryWhileItsTextHolds) {
  EditorSession* s = Table(u"h1,h2\n1,2");
  EXPECT_EQ(GetCsvRowFieldCount(s, 1, u"1,2"), 2);
  // The address of the array is kept so that the second call with the same text can be seen to
  // leave the entry's storage in place.
  const int32_t* before = TableModeOf(s).CsvRowCache.at(1).starts.data();
  EXPECT_EQ(GetCsvRowFieldCount(s, 1, u"1,2"), 2);
  EXPECT_EQ(TableModeOf(s).CsvRowCache.at(1).starts.data(), before);
  // The entry remembers the text it was split from, and a different text for the same row forces a
  // new split. The four fields found also raise the grid's column count from 2 to 4.
  EXPECT_EQ(GetCsvRowFieldCount(s, 1, u"1,2,3,4"), 4);  // the line was edited
  EXPECT_EQ(TableModeOf(s).CsvRowCache.at(1).text, u"1,2,3,4");
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 4);
  EXPECT_EQ(GetCsvRowFieldCount(s, -1, u"x"), 0);
  EXPECT_EQ(GetCsvRowFieldCount(nullptr, 0, u"x"), 0);
}

TEST_F(GridFixture, EveryReaderCountsTheGridsFields) {
  EditorSession* s = Table(u"a,b\"c,d\nx,\"y,z\"");
  EXPECT_EQ(GetCsvColumnCount(s, 0), 3);  // the quote in mid-field is an ordinary character
  EXPECT_EQ(GetCsvColumnCount(s, 1), 2);
  // A row past the end counts as one column, the same as an empty line.
  EXPECT_EQ(GetCsvColumnCount(s, 9), 1);
  EXPECT_EQ(GetCsvCellText(s, 0, 1), u"b\"c");
  EXPECT_EQ(GetCsvCellText(s, 1, 1), u"y,z");
  EXPECT_EQ(GetCsvCellText(s, 1, 5), u"");
  EditorSession* semi = Table(u"a;b\n1;2");
  EXPECT_EQ(GetCsvCellText(semi, 1, 1), u"2");  // read with the detected delimiter
}

TEST_F(GridFixture, LinesWithoutHiddenColumns) {
  EditorSession* s = Table(u"a,b,c");
  EXPECT_EQ(CsvLineWithoutHiddenColumns(u"a,b,c", u",", s), u"a,b,c");
  TableModeOf(s).CsvHiddenColumns[1] = 1;
  EXPECT_EQ(CsvLineWithoutHiddenColumns(u"a,b,c", u",", s), u"a,c");
  // Kept fields are copied as written, so "q" keeps quotes that it does not need.
  EXPECT_EQ(CsvLineWithoutHiddenColumns(u"a,\"x,y\",\"q\"", u",", s), u"a,\"q\"");
  TableModeOf(s).CsvHiddenColumns = {{0, 1}};
  EXPECT_EQ(CsvLineWithoutHiddenColumns(u"a,,c", u",", s), u",c");  // the empty field survives
  EXPECT_EQ(CsvLineWithoutHiddenColumns(u"a,b", u",", nullptr), u"a,b");
}

TEST(CsvQuoting, OnlyValuesThatNeedIt) {
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"plain", u","), u"plain");
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"a,b", u","), u"\"a,b\"");
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"say \"hi\"", u","), u"\"say \"\"hi\"\"\"");
  // A comma is ordinary text when the delimiter is a semicolon, whereas a line break needs quotes
  // under either.
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"a,b", u";"), u"a,b");
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"two\nlines", u";"), u"\"two\nlines\"");
  EXPECT_EQ(QuoteCsvValueForDelimiter(u"a,b", u""), u"a,b");  // an empty delimiter never matches
  EXPECT_EQ(QuoteCsvValueForComma(u"x\ry"), u"\"x\ry\"");
}

TEST(CsvBom, MarksAreReadAndConsumed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_csv_bom";
  std::filesystem::create_directories(dir);
  // The field next is the byte that a read must deliver after detection, so a mark has to be
  // consumed whole and unmarked bytes left unread. The UTF-32 little-endian mark begins with the
  // two bytes of the UTF-16 one; stopping at the shorter match would leave a zero byte next
  // instead of x. Explicit lengths keep strings with embedded zero bytes from ending early.
  struct Case {
    std::string bytes;
    BomFormat format;
    char next;
  } cases[] = {{"\xEF\xBB\xBFx", BomFormat::Utf8, 'x'},         {"\xFF\xFEx\0", BomFormat::Utf16Le, 'x'},
               {std::string("\xFE\xFF\0x", 4), BomFormat::Utf16Be, '\0'},        {std::string("\xFF\xFE\0\0x", 5), BomFormat::Utf32Le, 'x'},
               {std::string("\0\0\xFE\xFFx", 5), BomFormat::Utf32Be, 'x'}, {"abc", BomFormat::Utf8, 'a'}};
  for (const Case& c : cases) {
    const std::string path = (dir / "f").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadBomFormatDefaultUtf8(fd), c.format) << c.bytes;
    // No case expects the value 1, so a read that stores nothing cannot pass for a match.
    char next = 1;
    EXPECT_EQ(read(fd, &next, 1), 1);
    EXPECT_EQ(next, c.next) << c.bytes;
    close(fd);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
