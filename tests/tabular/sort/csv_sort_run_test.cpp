// The parallel CSV sort: slicing, the order of both key roads against the single-threaded
// kernels, the automatic numeric rule, code-point order and cancellation.
#include "tabular/sort/csv_sort_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_key_slots.h"

namespace {

// Returns the length of each planned slice and checks on the way that the slices join without gap
// or overlap. lastRow is inclusive, hence the + 1 both in the length and in the expected start of
// the next slice.
std::vector<int64_t> SliceSizes(int64_t firstRow, int64_t rowCount, bool single) {
  std::vector<int64_t> sizes;
  int64_t next = firstRow;
  for (const CsvKeySlice& s : PlanCsvKeySlices(firstRow, rowCount, single)) {
    EXPECT_EQ(s.firstRow, next);
    next = s.lastRow + 1;
    sizes.push_back(s.lastRow - s.firstRow + 1);
  }
  // rowCount is the end of the range, not its length: firstRow 1 with rowCount 3001 covers 3000
  // rows. An empty plan has no last slice whose end could be checked.
  if (!sizes.empty()) {
    EXPECT_EQ(next, rowCount);
  }
  return sizes;
}

// 5000 rows give two slices, because three would hold about 1666 rows each, below the minimum;
// 3000 rows stay in one for the same reason. A remainder goes to the first slices one row at a
// time: 10003 rows are 4 * 2500 + 3, so three slices get 2501 and the last 2500. The single flag
// overrides the cutting, and a range with no rows plans no slice.
TEST(CsvKeySlices, RowsAreCutIntoAtMostFourSlicesOfAtLeast2048) {
  struct Case {
    int64_t firstRow, rowCount;
    bool single;
    std::vector<int64_t> sizes;
  } cases[] = {
      {1, 3001, false, {3000}},
      {0, 10000, false, {2500, 2500, 2500, 2500}},
      {1, 10004, false, {2501, 2501, 2501, 2500}},
      {0, 5000, false, {2500, 2500}},
      {0, 100000, true, {100000}},
      {1, 1, false, {}},
      {0, 1, false, {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(SliceSizes(c.firstRow, c.rowCount, c.single), c.sizes) << c.rowCount;
}

// One column file "key,row" per line, no header.
struct Fixture {
  std::string bytes;
  std::u16string text;
};

// The keys go in as they are, without quoting, so a case that wants a quoted field writes the
// quotes itself. The row number after the comma keeps a line with an empty key from being an empty
// line, and leaving out the last line break makes the line count equal keys.size().
Fixture Lines(const std::vector<std::u16string>& keys) {
  Fixture f;
  for (size_t i = 0; i < keys.size(); ++i) {
    f.text += keys[i] + u"," + Utf8ToUtf16(std::to_string(i));
    if (i + 1 < keys.size()) f.text += u"\n";
  }
  f.bytes = Utf16ToUtf8(f.text);
  return f;
}

// Sorts by column 0 on the bytes road or the text road and answers the view order.
std::vector<int32_t> Sort(const Fixture& f, size_t rows, bool bytesRoad, int mode, int ascending, int64_t firstRow = 0,
                          CsvSortOutcome* outcome = nullptr) {
  CsvSortSource source;
  source.rowCount = source.lineCount = int64_t(rows);
  if (bytesRoad) {
    // The source holds a bare pointer into the fixture's string, so the fixture has to outlive the
    // run.
    source.bytes = reinterpret_cast<const unsigned char*>(f.bytes.data());
    source.byteCount = int64_t(f.bytes.size());
  } else {
    auto table = std::make_shared<Document_Core::PieceTable>();
    Document_Core::SetText(*table, f.text, "", 1);
    source.table = table;
  }
  CsvSortRequest request;
  request.mode = mode;
  request.ascending = ascending;
  request.firstRow = firstRow;
  CsvSortOutcome out;
  EXPECT_EQ(RunCsvSort(source, request, CsvSortControl{}, out), 1);
  // Checks which road the run really took. Without this a bytes run that fell back to the text
  // store would still pass on its order alone.
  EXPECT_EQ(out.mappedKeys, bytesRoad ? 1 : 0);
  // The inverse matches the order.
  EXPECT_EQ(out.docToView.size(), rows);
  // For example, viewToDoc {1, 2, 0} needs docToView {2, 0, 1}: document row 1 is shown at
  // position 0.
  for (size_t p = 0; p < out.viewToDoc.size(); ++p) EXPECT_EQ(out.docToView[size_t(out.viewToDoc[p])], int32_t(p));
  if (outcome) *outcome = out;
  return out.viewToDoc;
}

// In mode 0 one key that is no number, such as x, turns the whole column to text, where "10" comes
// before "9". In mode 2 the keys 7, empty, abc and -1 count as 7, 0, 0 and -1, giving rows 3, 1,
// 2, 0 with the tie in row order. Descending reverses the ties too: the two b rows list as 2, 0
// and the two a rows as 3, 1.
TEST(CsvSortRun, BothRoadsOrderSmallTablesAlike) {
  const std::u16string smile = u"\U0001F600";
  // U+1F600 starts with the UTF-16 unit D83D, which is below FFFD, so a plain comparison of code
  // units would swap the two rows of the code point case. In the quote case the first key reads
  // a"c and therefore follows a"b, while the quoted a is a prefix of both and leads.
  struct Case {
    const char* what;
    std::vector<std::u16string> keys;
    int mode, ascending;
    int64_t firstRow;
    // Document rows in the order they are shown, a kept header included.
    std::vector<int32_t> order;
    int numeric;
  } cases[] = {
      {"automatic text", {u"10", u"9", u"x"}, 0, 1, 0, {0, 1, 2}, 0},
      {"automatic numbers", {u"10", u"9", u"-2.5"}, 0, 1, 0, {2, 1, 0}, 1},
      {"numeric mode: empty and abc count as 0", {u"7", u"", u"abc", u"-1"}, 2, 1, 0, {3, 1, 2, 0}, 1},
      {"descending equal keys from the last row", {u"b", u"a", u"b", u"a"}, 1, 0, 0, {2, 0, 3, 1}, 0},
      {"a kept header stays first", {u"name", u"b", u"a"}, 0, 1, 1, {0, 2, 1}, 0},
      {"code points: U+FFFD before U+1F600", {smile, u"\uFFFD", u"a"}, 1, 1, 0, {2, 1, 0}, 0},
      {"case-sensitive, prefix first", {u"b", u"A", u"a", u"B", u"aa"}, 1, 1, 0, {1, 3, 2, 4, 0}, 0},
      {"a doubled quote is one quote", {u"\"a\"\"c\"", u"a\"b", u"\"a\""}, 1, 1, 0, {2, 1, 0}, 0},
      {"missing field sorts first", {u"b", u"", u"a"}, 0, 1, 0, {1, 2, 0}, 0},
  };
  for (const Case& c : cases) {
    const Fixture f = Lines(c.keys);
    for (bool bytes : {true, false}) {
      CsvSortOutcome out;
      EXPECT_EQ(Sort(f, c.keys.size(), bytes, c.mode, c.ascending, c.firstRow, &out), c.order)
          << c.what << (bytes ? " (bytes)" : " (text)");
      EXPECT_EQ(out.numeric, c.numeric) << c.what;
    }
  }
}

// The text ends in a line break, so it has five lines and row 4 is empty. That row does not make
// the column text, and it sorts below the numbers: right after the header when ascending (4, then
// -2.5, 9, 10) and at the very end when descending.
TEST(CsvSortRun, TheEmptyLineAfterTheLastLineBreakKeepsNumbersNumeric) {
  Fixture f;
  f.text = u"score\n10\n9\n-2.5\n";
  f.bytes = Utf16ToUtf8(f.text);
  for (bool bytes : {true, false}) {
    CsvSortOutcome out;
    EXPECT_EQ(Sort(f, 5, bytes, 0, 1, 1, &out), (std::vector<int32_t>{0, 4, 3, 2, 1})) << bytes;
    EXPECT_EQ(out.numeric, 1);
    EXPECT_EQ(Sort(f, 5, bytes, 0, 0, 1), (std::vector<int32_t>{0, 1, 2, 3, 4})) << bytes;
  }
  // An empty cell is a value that is not a number: the column sorts as text.
  f.text = u"score\n10\n,\n9";
  // Row 2 is now a lone comma, a line with an empty first field. The text order is empty, "10",
  // "9", which gives rows 2, 1, 3 after the header.
  f.bytes = Utf16ToUtf8(f.text);
  CsvSortOutcome out;
  EXPECT_EQ(Sort(f, 4, true, 0, 1, 1, &out), (std::vector<int32_t>{0, 2, 1, 3}));
  EXPECT_EQ(out.numeric, 0);
}

// The single-threaded kernel's order over the same keys, as document rows.
std::vector<int32_t> KernelOrder(const std::vector<std::u16string>& keys, bool numeric, int ascending) {
  std::vector<CsvSortItem> items(keys.size());
  std::vector<int64_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    // The document row equals the item index, so the sorted item indexes can be returned as
    // document rows without a lookup.
    items[i].docRow = int64_t(i);
    items[i].textKey = keys[i];
    // std::stod throws on text that is no number, so the numeric form may be called only with keys
    // that all parse.
    items[i].numKey = numeric ? std::stod(Utf16ToUtf8(keys[i])) : 0.0;
    order[i] = int64_t(i);
  }
  CsvSortContext ctx;
  ctx.items = items.data();
  ctx.order = order.data();
  ctx.count = int64_t(keys.size());
  const int64_t hi = int64_t(keys.size()) - 1;
  // Numbers go through the radix kernel and text through the quicksort; hi is inclusive, hence
  // count - 1 above.
  EXPECT_EQ(numeric ? CsvSortNumericMappedRadixWithData(&ctx, 0, hi, ascending)
                    : CsvSortItemsInPlaceWithData(&ctx, 0, hi, 0, ascending),
            1);
  return std::vector<int32_t>(order.begin(), order.end());
}

// 12000 rows make four slices of 3000, so the result depends on the merge of the slices as well as
// on the sort inside each. The many equal keys show whether ties keep their document order across
// slice borders, in both directions.
TEST(CsvSortRun, FourSlicesGiveTheSingleThreadedKernelsOrder) {
  std::mt19937 rng(11);
  // U+E000 and U+FFFF lie above the surrogates as UTF-16 units but below U+1F600 as code points,
  // so a road that compared code units would differ from one that compares UTF-8 bytes.
  const char16_t alphabet[] = {u'a', u'b', u'Z', u'\u00e9', u'\uE000', u'\uFFFF', u'0'};
  std::vector<std::u16string> words, numbers;
  for (int i = 0; i < 12000; ++i) {
    std::u16string w;
    const int len = int(rng() % 5);  // short keys: many ties, many shared prefixes
    for (int k = 0; k < len; ++k) w.push_back(alphabet[rng() % 7]);
    if (rng() % 9 == 0) w += u"\U0001F600";
    // An empty word becomes x, so no key in this table is empty.
    words.push_back(w.empty() ? u"x" : w);
    // Whole numbers from -250 to 249, about a third with .5 appended: at most 1000 different texts
    // over 12000 rows, so ties are certain.
    numbers.push_back(Utf8ToUtf16(std::to_string(int(rng() % 500) - 250) + (rng() % 3 ? "" : ".5")));
  }
  const Fixture text = Lines(words), nums = Lines(numbers);
  for (int ascending : {1, 0}) {
    const std::vector<int32_t> kernel = KernelOrder(words, false, ascending);
    CsvSortOutcome out;
    EXPECT_EQ(Sort(text, words.size(), true, 1, ascending, 0, &out), kernel) << ascending;
    EXPECT_EQ(out.slices, 4);
    EXPECT_EQ(Sort(text, words.size(), false, 1, ascending), kernel) << ascending;
    EXPECT_EQ(Sort(nums, numbers.size(), true, 0, ascending), KernelOrder(numbers, true, ascending)) << ascending;
  }
}

// A mapped original breaks its lines at LF, CR LF and a lone CR; the bytes road must count and
// cut them alike, a CR LF cut by a chunk boundary included.
TEST(CsvSortRun, TheBytesRoadBreaksLinesAsTheTextStore) {
  // The mixed case reads as the lines k, b, a, c and an empty one after the final CR; the empty
  // line is row 4 and comes first below the header, giving 0, 4, 2, 1, 3.
  struct Case {
    const char* what;
    std::string bytes;
    int64_t lines;
    std::vector<int32_t> order;
  } cases[] = {
      {"lone CRs", "k\rc\ra\rb", 4, {0, 2, 3, 1}},
      {"mixed breaks, a CR at the end", "k\rb\r\na\nc\r", 5, {0, 4, 2, 1, 3}},
      {"a CR inside LF lines is no break", "k\nb\n\ra\na", 4, {0, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    CsvSortSource source;
    source.bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    source.byteCount = int64_t(c.bytes.size());
    // There is no text store to fall back on here, so a road that counted the lines differently
    // would make the run return 0.
    source.rowCount = source.lineCount = c.lines;
    // With the flag off, the third case has four lines and its row 2 is a CR followed by a. CR is
    // below every letter, so that row precedes the plain a in row 3. Breaking at the CR would give
    // five lines.
    source.loneCrBreaks = std::string(c.what) != "a CR inside LF lines is no break";
    CsvSortRequest request;
    request.mode = 1;
    request.firstRow = 1;
    CsvSortOutcome out;
    ASSERT_EQ(RunCsvSort(source, request, CsvSortControl{}, out), 1) << c.what;
    EXPECT_EQ(out.mappedKeys, 1) << c.what;
    EXPECT_EQ(out.viewToDoc, c.order) << c.what;
  }
  // Many CR LF and lone-CR lines; padding the first line moves the chunk boundaries across
  // every byte of a break.
  std::mt19937 rng(5);
  std::vector<std::string> keys;
  // One to three copies of one of five letters, so there are 15 possible keys over 9000 rows and
  // the tie order matters nearly everywhere.
  for (int i = 0; i < 9000; ++i) keys.push_back(std::string(1 + rng() % 3, char('a' + rng() % 5)));
  for (int pad = 0; pad < 4; ++pad) {
    std::string bytes = "h" + std::string(size_t(pad), 'x');
    // The break is written before each key, a lone CR for every third one, so the text does not
    // end in a break and has exactly keys.size() + 1 lines.
    for (size_t i = 0; i < keys.size(); ++i) bytes += (i % 3 ? "\r\n" : "\r") + keys[i];
    std::vector<int32_t> expected(keys.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = int32_t(i);
    // The header in row 0 stays out of the sort; document row r holds keys[r - 1]. The stable sort
    // leaves equal keys in row order, as an ascending run must.
    std::stable_sort(expected.begin() + 1, expected.end(),
                     [&](int32_t a, int32_t b) { return keys[size_t(a - 1)] < keys[size_t(b - 1)]; });
    CsvSortSource source;
    source.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    source.byteCount = int64_t(bytes.size());
    source.rowCount = source.lineCount = int64_t(expected.size());
    source.loneCrBreaks = true;
    CsvSortRequest request;
    request.mode = 1;
    request.firstRow = 1;
    CsvSortOutcome out;
    ASSERT_EQ(RunCsvSort(source, request, CsvSortControl{}, out), 1) << pad;
    EXPECT_EQ(out.viewToDoc, expected) << pad;
  }
}

// An edited mapped file is read from its text store: four slices at once, each finding its own
// way through the mapped UTF-8 (many checkpoints apart), in the kernels' order.
TEST(CsvSortRun, AnEditedMappedTextStoreIsReadInFourSlices) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "csv_sort_run_edited";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "keys.csv").string();
  std::mt19937 rng(23);
  const char16_t alphabet[] = {u'a', u'b', u'\u00e9', u'\uFFFD', u'z'};
  std::vector<std::u16string> keys;
  for (int i = 0; i < 12000; ++i) {
    // The fill character is only a placeholder: the loop below replaces each unit. The length is
    // one to four, so no key is empty.
    std::u16string w(1 + rng() % 4, u'a');
    for (char16_t& ch : w) ch = alphabet[rng() % 5];
    if (rng() % 7 == 0) w += u"\U0001F600";
    keys.push_back(w);
  }
  const Fixture f = Lines(keys);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << f.bytes;
  auto table = std::make_shared<Document_Core::PieceTable>();
  ASSERT_EQ(Document_Core::InitFromMappedFile(*table, path), 1);
  // If the file were loaded into memory instead of mapped, the test would pass without touching
  // the mapped reading it is meant for.
  ASSERT_EQ(table->mapped, 1);
  // The inserted character goes in front of the line with index 5000, and the next statement makes
  // the same change to the expected keys. It adds no line break, so the line count must stay the
  // same.
  Document_Core::InsertText(*table, Document_Core::GetLineStart(*table, 5000), u"\u00e9");  // the edit
  keys[5000] = u"\u00e9" + keys[5000];
  ASSERT_EQ(Document_Core::GetLineCount(*table), int64_t(keys.size()));
  CsvSortSource source;
  // The byte pointer stays unset, which leaves the text store as the source of the keys;
  // mappedKeys is 0 below for that reason.
  source.table = table;
  source.rowCount = source.lineCount = int64_t(keys.size());
  for (int ascending : {1, 0}) {
    CsvSortRequest request;
    request.mode = 1;
    request.ascending = ascending;
    CsvSortOutcome out;
    ASSERT_EQ(RunCsvSort(source, request, CsvSortControl{}, out), 1);
    EXPECT_EQ(out.mappedKeys, 0);
    EXPECT_EQ(out.slices, 4);
    EXPECT_EQ(out.viewToDoc, KernelOrder(keys, false, ascending)) << ascending;
  }
  // Both shared pointers have to go before the directory is removed, because Windows does not
  // delete a file that is still mapped.
  table.reset();
  source.table.reset();
  std::filesystem::remove_all(dir);
}

// The flag is set before the run starts. The result is then 0 with canceled set and an empty
// order, so a caller cannot mistake a partial order for a finished one.
TEST(CsvSortRun, ACanceledRunAnswersNothing) {
  const Fixture f = Lines({u"b", u"a"});
  CsvSortSource source;
  source.rowCount = source.lineCount = 2;
  source.bytes = reinterpret_cast<const unsigned char*>(f.bytes.data());
  source.byteCount = int64_t(f.bytes.size());
  std::atomic<int> cancel{1};
  CsvSortControl control;
  control.cancel = &cancel;
  CsvSortOutcome out;
  EXPECT_EQ(RunCsvSort(source, CsvSortRequest{}, control, out), 0);
  EXPECT_EQ(out.canceled, 1);
  EXPECT_TRUE(out.viewToDoc.empty());
  // Lines that no longer match the count asked for (the file changed) and no text store: nothing.
  source.rowCount = source.lineCount = 5;
  // This call has no cancel flag, so the 0 comes from the line count alone: the bytes hold two
  // lines, not five.
  EXPECT_EQ(RunCsvSort(source, CsvSortRequest{}, CsvSortControl{}, out), 0);
}

}  // namespace
