// Reading a join or compare side: its data lines as UTF-8 from files in every encoding, the cap,
// a cancel in the middle of a load, and two files read at once.
#include "tabular/join/csv_join_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/tabular/join/csv_join_fixture.h"

namespace {

using CsvJoinLinesTest = CsvJoinTest;

// Loads the data lines of one CSV side, or of two files at once, and checks the kept lines
// together with the returned count. That count includes the header and blank lines, while the
// stored lines leave both out. Texts copies the stored lines into strings so that a whole load can
// be compared at once, and BigCsv makes files large enough to be read in several blocks, which the
// cancel test depends on.
std::vector<std::string> Texts(const CsvJoinLines& lines) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) out.emplace_back(lines[i]);
  return out;
}

// "id,v" then `rows` data lines of about 40 bytes: well over one 4 MB block from 200,000 on.
std::string BigCsv(int rows) {
  std::string text = "id,v\n";
  // At about 43 bytes a line, 250,000 rows come to nearly 11 MB, more than two blocks.
  for (int i = 1; i <= rows; ++i) text += std::to_string(i) + ",value of row " + std::to_string(i) + " padded to length\n";
  return text;
}

TEST_F(CsvJoinLinesTest, ReadsDataLinesInEveryEncoding) {
  // The last line ends in two carriage returns, and just one belongs to the line break. The other
  // stays, even where the file ends without a line feed.
  const std::vector<std::string> expected{"1,Zoë", "2,b", " 3 ,c\r"};
  struct Case {
    const char* name;
    // Built with explicit lengths for UTF-16, whose zero bytes would end a C string.
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", "id,v\n1,Zoë\n2,b\n \n \"\n 3 ,c\r\r\n"},
      {"bom_crlf_no_last_lf", "\xEF\xBB\xBF" "id,v\r\n1,Zoë\r\n2,b\r\n   \r\n 3 ,c\r\r"},
      {"utf16le", std::string("\xFF\xFE", 2) + std::string("i\0d\0,\0v\0\n\0" "1\0,\0Z\0o\0\xEB\0\n\0" "2\0,\0b\0\n\0"
                                                            " \0\n\0 \0" "3\0 \0,\0c\0\r\0\r\0\n\0", 50)},
  };
  for (const Case& c : cases) {
    CsvJoinLines lines;
    const std::string path = File(std::string(c.name) + ".csv", c.bytes);
    const int64_t read = CsvJoin_LoadFileRows(path, lines, -1);
    std::vector<std::string> want = expected;
    // A space and a lone quote are not a blank line, so the plain file keeps one line more, as the
    // third.
    if (std::string(c.name) == "plain") want.insert(want.begin() + 2, " \"");
    EXPECT_EQ(Texts(lines), want) << c.name;
    // At least the header, three data lines and a blank one; the plain file has six.
    EXPECT_GE(read, 5) << c.name;
    EXPECT_EQ(lines.Wide(0), u"1,Zoë") << c.name;
  }
}

TEST_F(CsvJoinLinesTest, CapAndFailures) {
  CsvJoinLines lines;
  const std::string path = File("big.csv", BigCsv(250000));
  // The cap counts data lines, and the header makes the count 4.
  EXPECT_EQ(CsvJoin_LoadFileRows(path, lines, 3), 4);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"1,value of row 1 padded to length", "2,value of row 2 padded to length",
                                                   "3,value of row 3 padded to length"}));
  EXPECT_LT(lines.text.capacity(), size_t(16) << 20) << "a cap reads no more than it keeps";
  EXPECT_EQ(CsvJoin_LoadFileRows(dir_ + "/missing.csv", lines, -1), -1);
  // The three lines from the load before must be gone after a failure.
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(CsvJoin_LoadFileRows(dir_, lines, -1), -1) << "a folder";
  // An empty file is a success with nothing read, which differs from the -1 of a file that cannot
  // be read.
  EXPECT_EQ(CsvJoin_LoadFileRows(File("empty.csv", ""), lines, -1), 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(CsvJoinLinesTest, CancelStopsInTheMiddle) {
  const int rows = 250000;
  const std::string big = File("big.csv", BigCsv(rows)), other = File("other.csv", BigCsv(rows));
  CsvJoinLines lines, second;
  int64_t firstAsked = -1;
  const CsvLoadCancel cancelAtOnce = [&](int64_t read) {
    // Keeps just the first count it is given, to show when the loader first asks.
    if (firstAsked < 0) firstAsked = read;
    return true;
  };
  EXPECT_EQ(CsvJoin_LoadFileRows(big, lines, -1, cancelAtOnce), kCsvLoadCanceled);
  EXPECT_GT(firstAsked, 0);
  EXPECT_LT(firstAsked, rows) << "asked before the end of the file";
  EXPECT_TRUE(lines.empty()) << "nothing half read is kept";

  int64_t a = 0, b = 0;
  // One cancel stops both loads, and each side reports it in its own count.
  CsvJoin_LoadFilePair(big, lines, &a, other, second, &b, [](int64_t) { return true; });
  EXPECT_EQ(a, kCsvLoadCanceled);
  EXPECT_EQ(b, kCsvLoadCanceled);
  // Never asked to stop, both load whole; the cancel is asked on this thread only.
  std::atomic<int> asked{0};
  CsvJoin_LoadFilePair(big, lines, &a, other, second, &b, [&](int64_t) {
    ++asked;
    return false;
  });
  EXPECT_EQ(a, rows + 1);
  EXPECT_EQ(b, rows + 1);
  EXPECT_EQ(lines.size(), size_t(rows));
  EXPECT_EQ(second[size_t(rows) - 1], "250000,value of row 250000 padded to length");
  EXPECT_GT(asked.load(), 0);
  CsvJoin_LoadFilePair(big, lines, &a, dir_ + "/missing.csv", second, &b);
  EXPECT_EQ(a, rows + 1);
  // A side that fails does not stop the other, which still loads whole.
  EXPECT_EQ(b, -1);
}

TEST_F(CsvJoinLinesTest, TabSideIsItsEditedText) {
  const std::string path = File("tab.csv", "id,v\n1,old\n");
  OpenTab(path, u"id,v\n1,new é\n\n2,x", u",");
  CsvJoinLines lines;
  // Header, two data lines and the blank one between them make 4; the text comes from the tab
  // although the file has other content.
  EXPECT_EQ(CsvJoin_LoadRows(path, lines, -1), 4);
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"1,new é", "2,x"}));
}

}  // namespace
