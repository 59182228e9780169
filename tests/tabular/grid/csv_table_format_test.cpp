// The choice of the delimiter, CSV file names, the parse probe and the benchmark sorts.
#include "tabular/grid/csv_table_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tabular/sort/csv_sort.h"
#include "tabular/grid/csv_benchmark_sorts.h"
#include "tabular/tabular_slots.h"
#include "tests/tabular/grid/grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::GridFixture;

// Tests how a delimiter is chosen from a document's lines, when that choice is announced through a
// slot, which paths count as CSV, the timed parse of a file and the two benchmark sorts. Detection
// stores its choice in the session's table state, and the slot is called only if the effective
// delimiter changes. Slots are globals, so the callbacks installed here work on static data, and
// the sort test clears its slot when done.
std::u16string Repeat(const std::u16string& line, int times) {
  std::u16string text;
  // The break goes before every line but the first, so n copies give exactly n lines with no empty
  // one at the end; the case at the 400-line limit depends on that.
  for (int i = 0; i < times; ++i) text += (i ? u"\n" : u"") + line;
  return text;
}

TEST_F(GridFixture, DelimiterScoresLinesBeforeOccurrences) {
  struct Case {
    const char* what;
    std::u16string text;
    std::u16string delimiter;
  } cases[] = {
      // 400 lines with one ";" (400,000,400) beat one line with ten "," (1,000,010).
      {"semicolon lines", u"a,b,c,d,e,f,g,h,i,j,k\n" + Repeat(u"x;y", 399), u";"},
      {"comma and tab tie", u"a,b\tc", u","},
      {"empty document", u"", u","},
      {"no candidate", u"plain words", u","},
      {"pipes", u"a|b|c\nd|e|f", u"|"},
      // Line 401 onwards is never read: a tab-separated body under 400 comma lines.
      {"only the first 400 lines", Repeat(u"a,b", 400) + u"\n" + Repeat(u"a\tb\tc\td", 2000), u","},
  };
  for (const Case& c : cases) {
    EditorSession* s = Plain(c.text);
    DetectCsvDelimiter(s);
    EXPECT_EQ(TableModeOf(s).CsvDelimiter, c.delimiter) << c.what;
  }
  EXPECT_EQ(CsvDetectDelimiterInLines({u"a\tb", u"c\td"}), u"\t");
  EXPECT_EQ(CsvDetectDelimiterInLines({}), u",");
  EXPECT_EQ(GetSessionDelimiter(nullptr), u",");
}

TEST_F(GridFixture, OnlyAChangedChoiceCallsTheDelimiterSlot) {
  EditorSession* s = Plain(u"a,b\n1,2");
  DetectCsvDelimiter(s);  // no slot: the choice is made all the same
  EXPECT_EQ(TableModeOf(s).CsvDelimiter, u",");
  // The callback captures nothing and can only reach static storage. Statics outlive a run of the
  // test, hence the reset of the counter below.
  static int calls = 0;
  static EditorSession* seen = nullptr;
  calls = 0;
  G_CsvDelimiterChangedSlot = [](EditorSession* changed) {
    ++calls;
    seen = changed;
  };
  DetectCsvDelimiter(s);
  EXPECT_EQ(calls, 0);
  // Replacing the text does not choose again by itself; the detection that follows finds the
  // semicolon and makes the single call.
  Document_Core::SetText(s->text, u"a;b\n1;2", "", 1);
  DetectCsvDelimiter(s);
  EXPECT_EQ(TableModeOf(s).CsvDelimiter, u";");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, s);
  EditorSession* fresh = Plain(u"x|y");
  // Asking for the delimiter of a session that has none runs the detection; asking again returns
  // the stored choice without another call.
  EXPECT_EQ(GetSessionDelimiter(fresh), u"|");  // the first choice is a change from none
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(GetSessionDelimiter(fresh), u"|");
  EXPECT_EQ(calls, 2);
  // "," is how a delimiter not chosen yet reads, so choosing it first drops no view built on it.
  EditorSession* comma = Plain(u"id,val\n1,10");
  EXPECT_EQ(GetSessionDelimiter(comma), u",");
  EXPECT_EQ(calls, 2);
}

TEST_F(GridFixture, CsvPathsByExtension) {
  struct Case {
    const char* path;
    int csv;
  } cases[] = {{"data.csv", 1}, {"/tmp/DATA.CSV ", 1}, {"  x.Csv\t", 1}, {".csv", 1},
               {"data.tsv", 0}, {"data.csv.gz", 0},    {"csv", 0},          {"", 0}};
  // Blanks around the path and letter case are ignored, but the extension must come last and have
  // its dot, so data.csv.gz and a bare csv do not count.
  for (const Case& c : cases) EXPECT_EQ(IsCsvPath(c.path), c.csv) << c.path;
}

TEST_F(GridFixture, ParseProbeOfAFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_parse_probe";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "t.csv").string();
  {
    // The inner scope closes the stream, so the whole text is on disk before the probe reads it.
    std::ofstream out(path);
    out << "a|b|c\n1|2|3|4\n5|6\n";
  }
  // The timings start below zero because a fast parse may measure 0; only a negative start shows
  // that they were written.
  int64_t fields = 0, median = -5, p95 = -5;
  EXPECT_GE(TimeCsvParseOfFile(path, 3, &fields, &median, &p95), 0);
  // The count is that of the widest row, 1|2|3|4, not of the three-field header.
  EXPECT_EQ(fields, 4);
  EXPECT_GE(median, 0);
  EXPECT_GE(p95, median);
  fields = 99;
  // A file that cannot be opened gives -1 and leaves the field count alone; the two timing outputs
  // may be null.
  EXPECT_EQ(TimeCsvParseOfFile((dir / "missing.csv").string(), 1, &fields, nullptr, nullptr), -1);
  EXPECT_EQ(fields, 99);
  std::filesystem::remove_all(dir);
}


TEST(CsvBenchmarkSorts, RunOverTheSharedArraysOnly) {
  G_CsvSortKeyArraysSlot = nullptr;
  EXPECT_EQ(RunCsvQuickSortKernel(0, 2, 1, 1, 7), 0);
  EXPECT_EQ(RunCsvRadixSortKernel(0, 2, 1, 7), 0);
  static CsvSortItem items[3];
  static int64_t order[3] = {0, 1, 2};
  // The keys 3, 1, 2 belong to rows 0, 1, 2, so ascending order is rows 1, 2, 0 and descending is
  // 0, 2, 1.
  items[0].numKey = 3, items[1].numKey = 1, items[2].numKey = 2;
  for (int i = 0; i < 3; ++i) items[i].docRow = i;
  G_CsvSortKeyArraysSlot = [] {
    CsvSortKeyArrays a;
    a.items = items;
    a.order = order;
    a.orderCount = 3;
    return a;
  };
  EXPECT_EQ(RunCsvQuickSortKernel(0, 2, 1, 1, 7), 1);
  EXPECT_EQ((std::vector<int64_t>{order[0], order[1], order[2]}), (std::vector<int64_t>{1, 2, 0}));
  // The radix run starts from the order left by the quick sort and is asked for descending, so an
  // untouched array would fail.
  EXPECT_EQ(RunCsvRadixSortKernel(0, 2, 0, 7), 1);
  EXPECT_EQ((std::vector<int64_t>{order[0], order[1], order[2]}), (std::vector<int64_t>{0, 2, 1}));
  G_CsvSortKeyArraysSlot = nullptr;
}

}  // namespace
