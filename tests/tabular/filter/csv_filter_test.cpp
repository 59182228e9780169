// The column filter's pattern notation, its row test and inline run, and the sliced scan over a
// snapshot of the rows.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/filter/csv_filter_pattern.h"
#include "tabular/filter/csv_filter_scan.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

TEST(CsvFilterPattern, SlashFormBareTextAndEmptyInputs) {
  struct Case {
    std::u16string input;
    int result;
    std::u16string pattern;
    int64_t flags;
  };
  const Case cases[] = {
      {u"/error/i", 1, u"error", Regex_NoCase},
      {u"/error/", 1, u"error", 0},
      {u"/a\\/b/", 1, u"a\\/b", 0},    // the escaped slash stays in the pattern
      {u"/a\\/", 1, u"/a\\/", 0},      // no closing slash: all of it is the pattern
      {u"/error/gix", 1, u"error", Regex_NoCase},
      {u"/error/I", 1, u"error", Regex_NoCase},
      {u"/error", 1, u"/error", 0},
      {u"  error  ", 1, u"error", 0},
      {u"a.b*", 1, u"a.b*", 0},        // bare text is a regular expression as typed
      {u"//", 0, u"", 0},
  };
  for (const Case& c : cases) {
    std::u16string pattern = u"unset";
    int64_t flags = -1;
    EXPECT_EQ(CsvFilterParsePattern(c.input, &pattern, &flags), c.result) << std::string(c.input.begin(), c.input.end());
    EXPECT_EQ(pattern, c.pattern) << std::string(c.input.begin(), c.input.end());
    EXPECT_EQ(flags, c.flags) << std::string(c.input.begin(), c.input.end());
  }
  for (const char16_t* blank : {u"", u"   "}) {
    std::u16string pattern = u"kept";
    int64_t flags = 5;
    EXPECT_EQ(CsvFilterParsePattern(blank, &pattern, &flags), 0);
    EXPECT_EQ(pattern, u"kept");
    EXPECT_EQ(flags, 5);
  }
  EXPECT_EQ(CsvFilterParsePattern(u"/x/i", nullptr, nullptr), 1);
}

struct Lines {
  std::vector<std::u16string> lines;
  std::function<std::u16string(EditorSession*, int64_t)> Reader() const {
    return [this](EditorSession*, int64_t row) {
      return row >= 0 && row < int64_t(lines.size()) ? lines[size_t(row)] : std::u16string();
    };
  }
};

CsvFilterTask Task(const Lines& l, const std::u16string& pattern, int64_t column, int64_t flags = 0) {
  CsvFilterTask t;
  t.rowCount = int64_t(l.lines.size());
  t.column = column;
  t.pattern = pattern;
  t.flags = flags;
  t.lineCallback = l.Reader();
  return t;
}

const Lines kTable{{u"name,state", u"a,Error", u"b,ok", u"c", u"\"a,b\",error", u"d,\"x\"\"y\""}};

TEST(CsvFilterSync, MatchesACellAnywhereWithItsOwnRules) {
  struct Case {
    std::u16string pattern;
    int64_t column, flags;
    std::vector<int32_t> rows;
  };
  const Case cases[] = {
      {u"error", 1, Regex_NoCase, {1, 4}},
      {u"error", 1, 0, {4}},            // without i only the case written
      {u"state", 1, 0, {0}},            // the header is a row like the others
      {u"^$", 1, 0, {3}},               // a short row is tested against ""
      {u"x", 1, 0, {5}},
      {u"^a,b$", 0, 0, {4}},            // a quoted cell is unquoted first
      {u"^x\"y$", 1, 0, {5}},           // a doubled quote is one quote
  };
  for (const Case& c : cases) {
    CsvFilterTask t = Task(kTable, c.pattern, c.column, c.flags);
    ASSERT_EQ(CSV_ApplyColumnFilterSync(&t), 1);
    EXPECT_EQ(t.state, kCsvFilterRunDone);
    EXPECT_EQ(t.resultRows, c.rows) << std::string(c.pattern.begin(), c.pattern.end());
    EXPECT_EQ(t.resultCount, int64_t(c.rows.size()));
    EXPECT_EQ(t.resultCapacity, t.rowCount);
  }
}

TEST(CsvFilterSync, RowMapsRefusalsAndStops) {
  // A row map shorter than the rows: the rest are their own document rows; -1 is skipped.
  CsvFilterTask t = Task(kTable, u".", 0);
  const int32_t map[] = {5, -1, 0};
  t.rowMap = map;
  t.rowMapCount = 3;
  ASSERT_EQ(CSV_ApplyColumnFilterSync(&t), 1);
  EXPECT_EQ(t.resultRows, (std::vector<int32_t>{5, 0, 3, 4, 5}));

  CsvFilterTask none = Task(kTable, u"[x", 0);
  none.rowCount = 0;  // nothing to scan: no compile either
  EXPECT_EQ(CSV_ApplyColumnFilterSync(&none), 1);
  EXPECT_EQ(none.resultCount, 0);
  CsvFilterTask invalid = Task(kTable, u"[x", 0);
  EXPECT_EQ(CSV_ApplyColumnFilterSync(&invalid), 0);
  CsvFilterTask empty = Task(kTable, u"", 0);
  EXPECT_EQ(CSV_ApplyColumnFilterSync(&empty), 0);
  CsvFilterTask noReader = Task(kTable, u"a", 0);
  noReader.lineCallback = nullptr;
  EXPECT_EQ(CSV_ApplyColumnFilterSync(&noReader), 0);
  EXPECT_EQ(CSV_ApplyColumnFilterSync(nullptr), 0);

  // A stop keeps what was found so far and still answers 1.
  CsvFilterTask stopped = Task(kTable, u".", 0);
  int calls = 0;
  stopped.cancelCallback = [&](EditorSession*, int64_t generation) { return ++calls > 2 && generation == 7; };
  stopped.generation = 7;
  ASSERT_EQ(CSV_ApplyColumnFilterSync(&stopped), 1);
  EXPECT_EQ(stopped.state, kCsvFilterRunStopped);
  EXPECT_EQ(stopped.resultRows, (std::vector<int32_t>{0, 1}));
  std::atomic<int> flag{1};
  CsvFilterTask flagged = Task(kTable, u".", 0);
  flagged.cancelFlag = &flag;
  ASSERT_EQ(CSV_ApplyColumnFilterSync(&flagged), 1);
  EXPECT_EQ(flagged.resultCount, 0);
}

// 30 "a" and a "b": (a+)+$ backtracks at every start of every row.
Lines Backtracking(int rows) {
  Lines l;
  for (int i = 0; i < rows; ++i) l.lines.push_back(u"x," + std::u16string(30, u'a') + u"b");
  return l;
}

TEST(CsvFilterSync, ALimitIsNoNonMatch) {
  const Lines l = Backtracking(11999);
  CsvFilterTask t = Task(l, u"(a+)+$", 1);
  EXPECT_EQ(CSV_ApplyColumnFilterSync(&t), 0);
  EXPECT_EQ(t.state, kCsvFilterRunTooComplex);
  EXPECT_EQ(t.resultCount, 0);
  EXPECT_TRUE(t.resultRows.empty());
}

std::u16string Text(int rows) {
  std::u16string text = u"id,region\n";
  const char16_t* regions[] = {u"North", u"east", u"\"EAST,x\"", u"south", u"West"};
  for (int i = 0; i < rows; ++i) {
    for (char c : std::to_string(i)) text.push_back(char16_t(c));
    text += u",";
    text += regions[i % 5];
    text += u"\n";
  }
  return text;
}

class CsvFilterScan : public ::testing::Test {
 protected:
  void Load(const std::u16string& text, int64_t rows) {
    auto table = std::make_shared<Document_Core::PieceTable>();
    Document_Core::InsertText(*table, 0, text);
    source_.table = table;
    source_.rowCount = rows;
    source_.lineCount = table->lineCount;
    lines_.lines.clear();
    std::u16string line;
    Document_Core::MappedLocateCache cache;
    for (int64_t i = 0; i < table->lineCount; ++i) {
      Document_Core::ReadLineText(*table, i, cache, line);
      lines_.lines.push_back(line);
    }
  }
  CsvSortSource source_;
  Lines lines_;
};

TEST_F(CsvFilterScan, SlicesGiveTheInlineAnswerInViewOrder) {
  constexpr int kRows = 20000;  // four slices
  Load(Text(kRows), kRows + 2);
  // A reversed view over every row but the last, as a sort would give.
  for (int32_t d = kRows + 1; d >= 1; --d) source_.viewToDoc.push_back(d);
  CsvFilterScanRequest request{1, u"east", Regex_NoCase};
  CsvFilterScanControl control;
  int64_t lastProgress = -1;
  control.progress = [&](int64_t rows) { lastProgress = rows; };
  CsvFilterScanOutcome out;
  ASSERT_EQ(RunCsvFilterScan(source_, request, control, out), kCsvFilterRunDone);
  EXPECT_EQ(lastProgress, kRows + 2);

  CsvFilterTask t = Task(lines_, u"east", 1, Regex_NoCase);
  t.rowCount = kRows + 2;
  t.rowMap = source_.viewToDoc.data();
  t.rowMapCount = int64_t(source_.viewToDoc.size());
  ASSERT_EQ(CSV_ApplyColumnFilterSync(&t), 1);
  EXPECT_EQ(out.viewToDoc, t.resultRows);
  EXPECT_EQ(out.viewToDoc.size(), size_t(2 * kRows / 5));
  ASSERT_EQ(int64_t(out.docToView.size()), source_.lineCount);
  for (size_t i = 0; i < out.viewToDoc.size(); ++i) EXPECT_EQ(out.docToView[size_t(out.viewToDoc[i])], int32_t(i));
  EXPECT_EQ(out.docToView[0], -1);
}

TEST_F(CsvFilterScan, StopsLimitsAndBadInput) {
  Load(Text(9000), 9002);
  CsvFilterScanOutcome out;
  std::atomic<int> stop{1};
  CsvFilterScanControl stopped;
  stopped.stop = &stop;
  EXPECT_EQ(RunCsvFilterScan(source_, {1, u"east", 0}, stopped, out), kCsvFilterRunStopped);
  EXPECT_TRUE(out.docToView.empty());

  EXPECT_EQ(RunCsvFilterScan(source_, {1, u"[x", 0}, {}, out), kCsvFilterRunFailed);
  EXPECT_EQ(RunCsvFilterScan(source_, {1, u"", 0}, {}, out), kCsvFilterRunFailed);

  const Lines l = Backtracking(12000);
  std::u16string text;
  for (const std::u16string& line : l.lines) text += line + u"\n";
  Load(text, 12000);
  EXPECT_EQ(RunCsvFilterScan(source_, {1, u"(a+)+$", 0}, {}, out), kCsvFilterRunTooComplex);
  EXPECT_TRUE(out.viewToDoc.empty());
}

// The file's bytes (an unedited mapped original) give what its decoded lines give: CR LF and LF
// breaks, quoted cells with doubled quotes, letters past ASCII, the last empty line.
TEST_F(CsvFilterScan, TheBytesOfAFileGiveWhatItsLinesGive) {
  std::string bytes = "id,region\r\n";
  const char* regions[] = {"East", "\"ea\"\"st,x\"", "north", "\xC3\x89" "ast", "s\xC3\xA9" "east", "", "east"};
  for (int i = 0; i < 12000; ++i) {
    bytes += std::to_string(i) + "," + regions[i % 7];
    bytes += i % 5 == 1 ? "\r\n" : "\n";
  }
  const std::u16string text = Utf8ToUtf16(bytes);
  for (const char16_t* pattern : {u"east", u"^$", u"\"st", u"^\u00e9ast$", u"s\u00e9e"}) {
    Load(text, 0);
    source_.rowCount = source_.lineCount;
    CsvFilterScanOutcome lines, raw;
    ASSERT_EQ(RunCsvFilterScan(source_, {1, pattern, Regex_NoCase}, {}, lines), kCsvFilterRunDone);
    source_.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    source_.byteCount = int64_t(bytes.size());
    source_.loneCrBreaks = true;
    const auto table = std::move(source_.table);  // so that only the bytes can answer
    int64_t progress = 0;
    CsvFilterScanControl control;
    control.progress = [&](int64_t rows) { progress = rows; };
    ASSERT_EQ(RunCsvFilterScan(source_, {1, pattern, Regex_NoCase}, control, raw), kCsvFilterRunDone);
    EXPECT_EQ(raw.viewToDoc, lines.viewToDoc) << std::string(pattern, pattern + 3);
    EXPECT_EQ(raw.docToView, lines.docToView);
    EXPECT_FALSE(lines.viewToDoc.empty());
    EXPECT_EQ(progress, source_.rowCount);
    source_.table = table;
  }
  // Bytes whose lines are not the document's are not trusted: the text store answers.
  source_.byteCount = 10;
  CsvFilterScanOutcome out;
  ASSERT_EQ(RunCsvFilterScan(source_, {1, u"east", Regex_NoCase}, {}, out), kCsvFilterRunDone);
  EXPECT_EQ(out.viewToDoc.size(), size_t(12000 / 7 * 3 + 1));  // rows i % 7 in {0, 4, 6}
  source_.table.reset();
  EXPECT_EQ(RunCsvFilterScan(source_, {1, u"east", Regex_NoCase}, {}, out), kCsvFilterRunFailed);
}

}  // namespace
