// A CSV too big for the editor's own buffer, opened by the File road in the real main window: it is
// mapped and its line index is built by a thread in steps. The grid is drawn from the lines
// indexed so far: the open and the first paint do not index the whole file, and after every step
// the rows the window draws are those of the same bytes opened whole (and, where a record is one
// line, Python's csv reading of the file). Once the index is whole, Ctrl+End shows the last row
// and the grid holds the whole file's row count. The file has a byte-order mark, CR LF line ends
// and quoted fields (commas, doubled quotes, line breaks), some of them across a step's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_index_thread.h"
#include "tests/support/test_env.h"
#include "tests/support/window/drawn_rows.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/display_rows.h"
#include "view/state/view_metrics.h"
#include "view/ui/scroll_bar_canvas.h"
#include "tabular/state/table_state.h"
#include "view/state/pane_state.h"

namespace {

using Drawn = std::vector<std::string>;

using QuorvexTest::HeldIndexThread;

struct Corpus {
  std::string bytes;
  std::set<int64_t> openQuoteLines;  // lines that end inside a quoted field (its line break)
  int64_t lines = 0;                 // document lines, the empty one after the final break left out
};

// id, a word, a number and a note; one record in three has a line break inside its quoted note.
Corpus MakeCorpus(uint32_t seed, int records) {
  static const char* const kWords[] = {"alpha", "bravo", "caf\xC3\xA9", "delta", "echo", "fox"};
  std::mt19937 random(seed);
  Corpus c;
  c.bytes = "\xEF\xBB\xBFid,word,amount,note\r\n";
  c.lines = 1;
  for (int i = 0; i < records; ++i) {
    const std::string word = kWords[random() % 6];
    std::string note;
    switch (random() % 4) {
      case 0: note = "plain" + std::to_string(random() % 100); break;
      case 1: note = "\"" + word + ", " + std::to_string(random() % 10) + "\""; break;
      case 2: note = "\"say \"\"" + word + "\"\"\""; break;
      default:
        c.openQuoteLines.insert(c.lines);
        note = "\"two" + std::string(random() % 2 ? "\r\n" : "\n") + "lines\"";
        ++c.lines;
        break;
    }
    c.bytes += std::to_string(i) + "," + word + "," + std::to_string(random() % 100000) + "." +
               std::to_string(random() % 10) + "," + note + "\r\n";
    ++c.lines;
  }
  return c;
}

// Python's csv over the file: for each record that is one line, its line and its fields.
std::map<int64_t, Drawn> PythonRecords(const std::string& path) {
  const std::string script =
      "import csv,sys\n"
      "r = csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''))\n"
      "for rec in r:\n"
      "    if not any('\\n' in f or '\\r' in f for f in rec):\n"
      "        sys.stdout.write(str(r.line_num - 1) + '\\x1f' + '\\x1f'.join(rec) + '\\x1e')\n";
  const std::string out = QuorvexTest::CommandOutput("python3 -c \"" + script + "\" '" + path + "' 2>&1");
  std::map<int64_t, Drawn> records;
  size_t at = 0;
  for (size_t end; (end = out.find('\x1e', at)) != std::string::npos; at = end + 1) {
    Drawn fields;
    for (size_t f = at, g;; f = g + 1) {
      g = std::min(out.find('\x1f', f), end);
      fields.push_back(out.substr(f, g - f));
      if (g == end) break;
    }
    const int64_t line = std::stoll(fields.front());
    fields.erase(fields.begin());
    records[line] = fields;
  }
  return records;
}

// The texts the grid draws on view row `row`: its number in the gutter, then the cells.
Drawn DrawnRow(EditorSession* s, int64_t row) { return QuorvexTest::DrawnRowTexts(s, row, 1000); }

int64_t IndexedLines(EditorSession* s) { return HeldIndexThread::IndexedLines(s); }

int64_t LastTopRow(EditorSession* s) {
  int64_t trackTop = 0, trackLength = 0, thumbTop = 0, thumbLength = 0, largest = 0;
  GetScrollBarThumbGeometry(s, &trackTop, &trackLength, &thumbTop, &thumbLength, &largest, 0);
  return largest;
}

struct EntryCase {
  const char* name;
  const char* fileName;
  bool gridByKey;  // a text file switched to the grid by Ctrl+Shift+C
};

class CsvMappedGridOpenWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<EntryCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    threshold_ = Document_Core::G_LargeViewThresholdBytes;
  }
  void TearDown() override {
    HeldIndexThread::Release();  // a held thread finishes before its tab closes
    MainWindowFixture::TearDown();
    HeldIndexThread::Restore();
    Document_Core::G_LargeViewThresholdBytes = threshold_;
  }
  EditorSession* OpenAsGrid(const std::string& path) {
    EditorSession* s = Open(path);
    if (s && GetParam().gridByKey) Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 2));
    return s;
  }
  static void CtrlEnd() { Key(Ui::KeyCtrl | Ui::VK_End); }
  int64_t threshold_ = 0;
};

TEST_P(CsvMappedGridOpenWindow, TheGridIsDrawnFromTheIndexedLinesAfterEveryStep) {
  const Corpus corpus = MakeCorpus(20261230, 90000);
  ASSERT_GT(corpus.bytes.size(), size_t(5) << 19) << "the first MiB is indexed at once";
  const std::string path = QuorvexTest::TestDir() + "/" + GetParam().fileName;
  QuorvexTest::WriteBytes(path, corpus.bytes);
  const std::map<int64_t, Drawn> python = PythonRecords(path);
  ASSERT_GT(python.size(), size_t(corpus.lines / 2)) << "python3 read the file";

  // The whole-file answer: the same bytes in the editor's own buffer.
  std::vector<Drawn> whole;
  int64_t wholeRows = 0, wholeLastTop = 0;
  {
    EditorSession* s = OpenAsGrid(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IsMappedLargeFile(s), 0);
    ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
    wholeRows = GetDisplayLineCount(s, 0);
    ASSERT_EQ(wholeRows, corpus.lines);
    for (int64_t row = 0; row < wholeRows; ++row) whole.push_back(DrawnRow(s, row));
    CtrlEnd();
    wholeLastTop = LastTopRow(s);
    DestroyEditorSession(s);
  }
  for (const auto& [line, fields] : python) {
    ASSERT_LT(line, int64_t(whole.size()));
    Drawn expected{std::to_string(line + 1)};
    expected.insert(expected.end(), fields.begin(), fields.end());
    ASSERT_EQ(whole[size_t(line)], expected) << "line " << line;
  }

  // The mapped view, its index thread held between steps of 64 KiB.
  Document_Core::G_LargeViewThresholdBytes = 1 << 20;
  HeldIndexThread::Install(65536);
  EditorSession* s = OpenAsGrid(path);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
  ASSERT_EQ(TableModeOf(s).CsvGridView, 1);
  EXPECT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 0) << "the open and its paint left the rest to the thread";
  for (int64_t row = 0; row < G_VisibleRows; ++row) EXPECT_EQ(DrawnRow(s, row), whole[size_t(row)]) << "row " << row;

  int steps = 0, edgesInQuotes = 0;
  while (!LargeFile_Buffer::IsIndexComplete(s->largeIndex)) {
    ASSERT_LT(steps, 1000);
    const int64_t before = IndexedLines(s);
    HeldIndexThread::Allow(1);
    for (int i = 0; i < 5000 && IndexedLines(s) == before && !LargeFile_Buffer::IsIndexComplete(s->largeIndex); ++i)
      MainLoopPass(1);
    ++steps;
    Pump();
    // The lines below the step's edge, scrolled into view: drawn as the whole file draws them.
    const int64_t edge = IndexedLines(s) - 1;
    if (LargeFile_Buffer::IsIndexComplete(s->largeIndex)) break;
    ASSERT_GT(edge, 2);
    edgesInQuotes += corpus.openQuoteLines.count(edge - 1) ? 1 : 0;
    PaneStateOf(s).TopLineValue = std::max<int64_t>(0, edge - G_VisibleRows);
    Pump();
    for (int64_t row = std::max<int64_t>(0, edge - 3); row < edge; ++row)
      ASSERT_EQ(DrawnRow(s, row), whole[size_t(row)]) << "row " << row << " after step " << steps;
    EXPECT_GE(GetDisplayLineCount(s, 0), edge) << "the grid's rows while the index grows";
    EXPECT_EQ(LargeFile_Buffer::IsIndexComplete(s->largeIndex), 0) << "drawing the edge indexed no further";
  }
  EXPECT_GT(steps, 20);
  EXPECT_GT(edgesInQuotes, 0) << "a step ended on the line break inside a quoted field";

  // The done event comes through the main loop; then the grid counts the whole file's rows.
  for (int i = 0; i < 200 && s->largeIndex.indexingThread; ++i) MainLoopPass(1);
  Pump();
  EXPECT_EQ(GetDisplayLineCount(s, 0), wholeRows);
  CtrlEnd();
  EXPECT_EQ(LastTopRow(s), wholeLastTop);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, wholeLastTop);
  EXPECT_EQ(DrawnRow(s, wholeRows - 1), whole.back());
  for (const auto& [line, fields] : python) {
    if (line % 97) continue;  // a sample through the file
    EXPECT_EQ(DrawnRow(s, line), whole[size_t(line)]) << "row " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, CsvMappedGridOpenWindow,
                         testing::Values(EntryCase{"csv_by_its_name", "rows.csv", false},
                                         EntryCase{"text_then_ctrl_shift_c", "rows.txt", true}),
                         [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

}  // namespace
