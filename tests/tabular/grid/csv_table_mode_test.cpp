// Table mode on and off, by command and by file name, and the choice of the delimiter.
#include "tabular/grid/csv_table_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tabular/grid/csv_row_fields.h"
#include "tests/tabular/grid/grid_fixture.h"
#include "view/rows/split_panes.h"

namespace {

using GridTest::GridFixture;

// Follows table mode from the choice of a delimiter to entering and leaving the grid, by toggle or
// by file name, and ends with the parse probe and the benchmark sorts. Entering detects the
// delimiter, moves the cell cursor to the caret's line and builds the visible columns. A changed
// delimiter drops whatever was computed from the old split, namely sort, filter views and cached
// rows, while the filter patterns survive. The tests read the session's table state directly, so
// they depend on its row maps and counts agreeing.
std::u16string Repeat(const std::u16string& line, int times) {
  std::u16string text;
  // Joining with breaks only between the copies makes the line count equal to the argument, which
  // the 400-line cases need.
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
    EXPECT_EQ(s->table.CsvDelimiter, c.delimiter) << c.what;
  }
  // The same choice can be made from a plain list of lines without a session; no lines at all give
  // the comma.
  EXPECT_EQ(CsvDetectDelimiterInLines({u"a\tb", u"c\td"}), u"\t");
  EXPECT_EQ(CsvDetectDelimiterInLines({}), u",");
  EXPECT_EQ(GetSessionDelimiter(nullptr), u",");
}

TEST_F(GridFixture, OnlyAChangedDelimiterResetsSortFilterAndGrid) {
  EditorSession* s = Table(u"a,b\n1,2\n3,4");
  DetectCsvDelimiter(s);
  SessionTableMode& t = s->table;
  // Fills in by hand what a finished sort and filter would leave. The sort swaps rows 1 and 2
  // under the header, a map that is its own inverse, so both directions read 0, 2, 1. The filter
  // shows document row 1 alone, so the reverse map holds 0 there and -1 for the hidden rows. Each
  // count has to match the length of its vector.
  const auto install = [&] {
    t.CsvSortActive = 1;
    t.CsvSortColumn = 1;
    t.CsvSortViewToDoc = {0, 2, 1};
    t.CsvSortDocToView = {0, 2, 1};
    t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = t.CsvSortRowCount = 3;
    t.CsvFilterActive = 1;
    t.CsvFilterPatterns[0] = u"1";
    t.CsvFilterViewToDoc = {1};
    t.CsvFilterDocToView = {-1, 0, -1};
    t.CsvFilterRowCount = t.CsvFilterViewToDocCount = 1;
    t.CsvFilterDocToViewCount = 3;
    // This call is made for its side effect of putting row 1 into the row cache.
    GetCsvRowFieldCount(s, 1, u"1,2");
  };
  install();
  // Detecting the same delimiter again must cost nothing: the sort, the filter and the cached row
  // all stay.
  DetectCsvDelimiter(s);  // still ","
  EXPECT_EQ(t.CsvSortActive, 1);
  EXPECT_EQ(t.CsvFilterActive, 1);
  EXPECT_EQ(t.CsvRowCache.count(1), 1u);
  Document_Core::SetText(s->text, u"a;b\n1;2\n3;4", "", 1);
  // The cached fields and both views came from splitting at commas, so none of them holds once the
  // delimiter is a semicolon.
  DetectCsvDelimiter(s);
  EXPECT_EQ(t.CsvDelimiter, u";");
  EXPECT_EQ(t.CsvSortActive, 0);
  EXPECT_EQ(t.CsvSortColumn, -1);
  EXPECT_TRUE(t.CsvSortViewToDoc.empty());
  EXPECT_EQ(t.CsvFilterActive, 0);
  EXPECT_TRUE(t.CsvFilterViewToDoc.empty());
  EXPECT_EQ(t.CsvFilterPatterns.size(), 1u);  // the patterns stay for a later run
  EXPECT_TRUE(t.CsvRowCache.empty());
}

TEST_F(GridFixture, CsvPathsByExtension) {
  struct Case {
    const char* path;
    int csv;
  } cases[] = {{"data.csv", 1}, {"/tmp/DATA.CSV ", 1}, {"  x.Csv\t", 1}, {".csv", 1},
               {"data.tsv", 0}, {"data.csv.gz", 0},    {"csv", 0},          {"", 0}};
  // The comparison ignores case and surrounding blanks and looks at the last extension only.
  for (const Case& c : cases) EXPECT_EQ(IsCsvPath(c.path), c.csv) << c.path;
}

TEST_F(GridFixture, EnteringPutsTheCellCursorOnTheCaretLine) {
  EditorSession* s = Plain(u"id;name\n1;Ann\n2;Bob");
  // Lines count from 0, so this is the last of the three. The cursor column and hover row set next
  // are leftovers that entering has to clear.
  s->caret.caretLine = 2;
  s->table.CsvCursorColumn = 3;
  s->table.CsvHoverRow = 1;
  ToggleCsvTableMode(s);
  // A reference, not a copy, so the check after the second toggle sees the mode go off.
  const SessionTableMode& t = s->table;
  EXPECT_EQ(t.CsvTableMode, 1);
  EXPECT_EQ(t.CsvDelimiter, u";");
  EXPECT_EQ(t.CsvCursorRow, 2);
  EXPECT_EQ(t.CsvCursorColumn, 0);
  EXPECT_EQ(t.CsvAnchorRow, 2);
  EXPECT_EQ(t.CsvAnchorColumn, 0);
  EXPECT_EQ(t.CsvHoverRow, -1);
  EXPECT_EQ(t.CsvVisibleColumns, (std::vector<int64_t>{0, 1}));  // the untitled tab's default layout
  ToggleCsvTableMode(s);
  EXPECT_EQ(t.CsvTableMode, 0);
}

TEST_F(GridFixture, LiveTailRefusesTheModeAfterEndingTheSplit) {
  EditorSession* s = Plain(u"a,b\n1,2");
  // The split has to be active first, or its end could not be observed below.
  ASSERT_EQ(ToggleSplitView(s, 1, 0), 1);
  s->liveTail.LiveTailEnabledState = 1;
  // The refusal comes after the split has been closed, so a refused toggle still changes the view:
  // the mode stays off and the split is gone.
  ToggleCsvTableMode(s);
  EXPECT_EQ(s->table.CsvTableMode, 0);
  EXPECT_EQ(status_, u"CSV table mode: unavailable while Live Tail is active.");
  EXPECT_EQ(IsSplitViewActive(s), 0);
}

TEST_F(GridFixture, OpeningByNameEntersOnlyForCsv) {
  EditorSession* s = Plain(u"a,b\n1,2");
  AutoToggleCsvTableMode(s, "/tmp/sheet.CSV ");
  EXPECT_EQ(s->table.CsvTableMode, 1);
  // Opening by name sets the mode to match the path rather than flipping it, so a second CSV name
  // must not switch it off.
  AutoToggleCsvTableMode(s, "/tmp/sheet.csv");  // already in: nothing changes
  EXPECT_EQ(s->table.CsvTableMode, 1);
  // Any other extension leaves the mode, even that of a tab-separated file.
  AutoToggleCsvTableMode(s, "/tmp/sheet.tsv");
  EXPECT_EQ(s->table.CsvTableMode, 0);
  AutoToggleCsvTableMode(s, "/tmp/sheet.json");
  EXPECT_EQ(s->table.CsvTableMode, 0);
}

TEST_F(GridFixture, ParseProbeOfAFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_parse_probe";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "t.csv").string();
  {
    // The stream's own scope ends before the probe runs, which gets the text written out and the
    // file closed.
    std::ofstream out(path);
    out << "a|b|c\n1|2|3|4\n5|6\n";
  }
  int64_t fields = 0, median = -5, p95 = -5;
  EXPECT_GE(TimeCsvParseOfFile(path, 3, &fields, &median, &p95), 0);
  // Four fields come from the second line, the widest; this also shows that the pipe was taken as
  // the delimiter.
  EXPECT_EQ(fields, 4);
  EXPECT_GE(median, 0);
  EXPECT_GE(p95, median);
  fields = 99;
  // On failure the result is -1 and the earlier 99 must remain, so a caller cannot take the count
  // as a sign of success.
  EXPECT_EQ(TimeCsvParseOfFile((dir / "missing.csv").string(), 1, &fields, nullptr, nullptr), -1);
  EXPECT_EQ(fields, 99);
  std::filesystem::remove_all(dir);
}

}  // namespace

#include "tabular/csv_sort.h"
#include "tabular/grid/csv_benchmark_sorts.h"
#include "tabular/tabular_slots.h"

namespace {

TEST(CsvBenchmarkSorts, RunOverTheSharedArraysOnly) {
  // Without a provider of the shared arrays both kernels answer 0 and sort nothing.
  G_CsvSortKeyArraysSlot = nullptr;
  EXPECT_EQ(RunCsvQuickSortKernel(0, 2, 1, 1, 7), 0);
  EXPECT_EQ(RunCsvRadixSortKernel(0, 2, 1, 7), 0);
  // The provider below is a lambda without captures that hands out pointers, so the arrays are
  // static and outlast each call.
  static CsvSortItem items[3];
  static int64_t order[3] = {0, 1, 2};
  items[0].numKey = 3, items[1].numKey = 1, items[2].numKey = 2;
  for (int i = 0; i < 3; ++i) items[i].docRow = i;
  G_CsvSortKeyArraysSlot = [] {
    CsvSortKeyArrays a;
    a.items = items;
    a.order = order;
    a.orderCount = 3;
    return a;
  };
  // The bounds 0 and 2 are both included, covering all three entries. The kernel reorders the
  // indices in order: keys 1, 2, 3 stand at items 1, 2, 0.
  EXPECT_EQ(RunCsvQuickSortKernel(0, 2, 1, 1, 7), 1);
  EXPECT_EQ((std::vector<int64_t>{order[0], order[1], order[2]}), (std::vector<int64_t>{1, 2, 0}));
  EXPECT_EQ(RunCsvRadixSortKernel(0, 2, 0, 7), 1);
  EXPECT_EQ((std::vector<int64_t>{order[0], order[1], order[2]}), (std::vector<int64_t>{0, 2, 1}));
  // The slot is global, so it is cleared to keep later tests from sorting these arrays.
  G_CsvSortKeyArraysSlot = nullptr;
}

}  // namespace
