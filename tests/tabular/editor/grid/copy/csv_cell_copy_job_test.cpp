// The copied block's text in slices, and a block of more than a million cells copied on a
// worker: progress, Esc, and the clipboard set once it is done.
#include "tabular/editor/grid/copy/csv_cell_copy_job.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/buffer/clipboard_slot.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "tabular/editor/grid/copy/csv_cell_block_text.h"
#include "tabular/editor/grid/copy/csv_mapped_rows.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "tests/support/test_env.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

std::u16string N(int64_t v) {
  std::u16string out;
  for (const char c : std::to_string(v)) out += char16_t(c);
  return out;
}

// Rows whose cells need every kind of treatment: plain, quoted with a delimiter, an escaped
// quote, a stray quote, and short rows.
std::vector<std::u16string> MixedLines(int rows) {
  std::vector<std::u16string> lines{u"id,name,note,score"};
  for (int i = 1; i <= rows; ++i) {
    switch (i % 4) {
      case 0: lines.push_back(N(i) + u",\"x,y\",\"a\"\"b\"," + N(i * 7)); break;
      case 1: lines.push_back(N(i) + u",plain,b\"c,1"); break;
      case 2: lines.push_back(N(i)); break;
      default: lines.push_back(N(i) + u",\u00e9t\u00e9,\"quoted\",,extra"); break;
    }
  }
  return lines;
}

struct LinesReader {
  const std::vector<std::u16string>* lines;
  int64_t failAt = -1;
  bool operator()(int64_t row, std::u16string& line) const {
    if (row == failAt || row < 0 || row >= int64_t(lines->size())) return false;
    line = (*lines)[size_t(row)];
    return true;
  }
};

std::u16string Built(const CsvCellBlock& b, const std::vector<std::u16string>& lines, int slices,
                     std::atomic<int64_t>* done = nullptr, int64_t failAt = -1) {
  auto text = BuildCsvCellBlockText(
      b, [&] { return CsvBlockRowReader(LinesReader{&lines, failAt}); }, slices,
      Document_Core::MakeClipboardTextBuffer, {}, done);
  return text ? std::u16string(text->Units(), text->Size()) : u"<none>";
}

TEST(CsvCellBlockText, SlicesWriteTheSameTextAsOneWalk) {
  const std::vector<std::u16string> lines = MixedLines(70000);
  CsvCellBlock b;
  b.firstRow = 1;
  b.rowSpan = 70000;
  b.columns = {1, 2, 3, 9};
  b.newline = u"\r\n";
  std::atomic<int64_t> done{0};
  const std::u16string one = Built(b, lines, 1);
  EXPECT_EQ(Built(b, lines, 4, &done), one);
  EXPECT_EQ(done.load(), 2 * 70000);
  EXPECT_EQ(one.rfind(u"plain,\"b\"\"c\",1,\r\n,,,\r\n\u00e9t\u00e9,quoted,,\r\n\"x,y\",\"a\"\"b\",28,\r\n", 0), 0u);
  const std::u16string last = u"\r\n\"x,y\",\"a\"\"b\",490000,";  // no break after the last row
  EXPECT_EQ(one.compare(one.size() - last.size(), last.size(), last), 0);

  b.rows = {5, 1, 3};  // a projection's order
  EXPECT_EQ(Built(b, lines, 4), u"plain,\"b\"\"c\",1,\r\nplain,\"b\"\"c\",1,\r\n\u00e9t\u00e9,quoted,,");
}

TEST(CsvCellBlockText, AnUnreadableRowOrAStopGivesNoText) {
  const std::vector<std::u16string> lines = MixedLines(40000);
  CsvCellBlock b;
  b.rowSpan = 40001;
  b.columns = {0};
  EXPECT_EQ(Built(b, lines, 3, nullptr, 33333), u"<none>");
  auto stopped = BuildCsvCellBlockText(
      b, [&] { return CsvBlockRowReader(LinesReader{&lines}); }, 3, Document_Core::MakeClipboardTextBuffer,
      [] { return true; });
  EXPECT_EQ(stopped, nullptr);
  int64_t units = -1;
  auto none = BuildCsvCellBlockText(
      b, [&] { return CsvBlockRowReader(LinesReader{&lines}); }, 3, [](size_t) { return nullptr; }, {}, nullptr,
      &units);
  EXPECT_EQ(none, nullptr);  // no memory for the text
  EXPECT_GT(units, 0);
}

class CsvCellCopyJob : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    ClearBackgroundOpState();
    G_ActiveTab = &tab_;
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      clipboard_ = std::move(text);
      return true;
    };
  }
  void TearDown() override {
    FinishCsvCellCopyJobNow();
    ShutdownWorkers();
    ClearBackgroundOpState();
    G_ActiveTab = nullptr;
    G_StatusMessage.clear();
    Document_Core::G_SetClipboardText = nullptr;
    EditorGridFixture::TearDown();
  }
  // 250,001 rows x 4 columns: just over a million cells.
  EditorSession* Big() {
    EditorSession* s = Table(Lines(MixedLines(250000)));
    tab_.activeSession = s;
    TableModeOf(s).CsvAnchorRow = 250000, TableModeOf(s).CsvAnchorColumn = 3;
    TableModeOf(s).CsvCursorRow = 0, TableModeOf(s).CsvCursorColumn = 0;
    return s;
  }
  std::u16string clipboard_ = u"before";
};

TEST_F(CsvCellCopyJob, AMillionCellsAreCopiedOnAWorker) {
  EditorSession* s = Big();
  const std::u16string expected = CopyCsvSelectionAsText(s);
  int64_t rows = 0;
  ASSERT_EQ(CopyCsvSelectionToClipboard(s, &rows), 1);
  EXPECT_EQ(rows, 250001);
  ASSERT_EQ(CsvCellCopyJobRunning(), 1);
  EXPECT_EQ(G_RunningBackgroundKind.load(), kOpCsvCopy);
  EXPECT_EQ(G_StatusMessage.rfind(u"CSV copy: ", 0), 0u);
  EXPECT_NE(G_StatusMessage.find(u" / 250,001 rows"), std::u16string::npos);
  EXPECT_EQ(CopyCsvSelectionToClipboard(s), 0);  // one at a time
  EXPECT_EQ(status_, kCsvCopyBusy);
  EXPECT_EQ(clipboard_, u"before");
  FinishCsvCellCopyJobNow();
  EXPECT_EQ(CsvCellCopyJobRunning(), 0);
  EXPECT_EQ(G_RunningBackgroundKind.load(), kOpNone);
  EXPECT_EQ(clipboard_.size(), expected.size());
  EXPECT_TRUE(clipboard_ == expected);
  EXPECT_EQ(clipboard_.rfind(u"id,name,note,score\n1,plain,\"b\"\"c\",1\n2,,,\n", 0), 0u);
}

TEST_F(CsvCellCopyJob, EscCancelsAndAnEditMeanwhileDoesNotReachTheWorker) {
  EditorSession* s = Big();
  ASSERT_EQ(CopyCsvSelectionToClipboard(s), 1);
  RequestBackgroundCancel(0);  // Esc
  FinishCsvCellCopyJobNow();
  EXPECT_EQ(clipboard_, u"before");
  EXPECT_EQ(status_, kCsvCopyCanceled);

  // The worker reads its own snapshot: the text as it was when the copy started.
  const std::u16string expected = CopyCsvSelectionAsText(s);
  ASSERT_EQ(CopyCsvSelectionToClipboard(s), 1);
  Document_Core::ReplaceRange(s->text, 0, Document_Core::GetLength(s->text), u"gone");
  FinishCsvCellCopyJobNow();
  EXPECT_TRUE(clipboard_ == expected);
  EXPECT_EQ(status_, u"CSV copy: 250,001 rows copied.");
}

// A mapped large file (CR LF breaks, a chunk edit waiting to be saved): the worker reads its
// rows from a mapping of its own, as the session shows them.
TEST_F(CsvCellCopyJob, AMappedFileIsCopiedOnAWorkerWithItsWaitingEdits) {
  const std::vector<std::u16string> lines = MixedLines(250000);
  std::string bytes;
  for (const std::u16string& line : lines) bytes += Utf16ToUtf8(line) + "\r\n";
  bytes += "250001,last,\"row\",0";  // no break after the last line
  const std::string path = QuorvexTest::TestDir() + "/mapped.csv";
  std::ofstream(path, std::ios::binary) << bytes;
  EditorSession* s = Plain(u"");
  tab_.activeSession = s;
  s->largeFile.largeFileMode = 1;
  ASSERT_EQ(LargeFile_Buffer::Open(s->largeIndex, path), 1);
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  RebuildCsvVisibleColumns(s);
  ASSERT_EQ(LargeFile_Buffer::GetLineCount(s->largeIndex), 250002);  // indexed to the end
  ASSERT_EQ(GetSessionLineCount(s), 250002);
  const int64_t at = LargeFile_Buffer::GetLineStart(s->largeIndex, 5);  // "5,plain,b"c,1" -> "5,PLAIN,..."
  ASSERT_EQ(ChunkWalAddChunk(s->largeFile.chunks, at + 2, 5, reinterpret_cast<const unsigned char*>("plain"),
                             reinterpret_cast<const unsigned char*>("PLAIN")),
            1);
  TableModeOf(s).CsvAnchorRow = 250001, TableModeOf(s).CsvAnchorColumn = 3;
  TableModeOf(s).CsvCursorRow = 0, TableModeOf(s).CsvCursorColumn = 0;
  const std::u16string expected = CopyCsvSelectionAsText(s);
  ASSERT_NE(expected.find(u"\n5,PLAIN,\"b\"\"c\",1\n"), std::u16string::npos);
  ASSERT_EQ(CopyCsvSelectionToClipboard(s), 1);
  ASSERT_EQ(CsvCellCopyJobRunning(), 1);
  FinishCsvCellCopyJobNow();
  EXPECT_EQ(clipboard_.size(), expected.size());
  EXPECT_TRUE(clipboard_ == expected);
  const std::u16string last = u"\n250001,last,row,0";
  EXPECT_EQ(clipboard_.compare(clipboard_.size() - last.size(), last.size(), last), 0);

  // A reader jumps back and forth between its samples.
  const std::shared_ptr<const CsvMappedRows> rows = TakeCsvMappedRows(s, 1, 250001);
  ASSERT_NE(rows, nullptr);
  CsvBlockRowReader read = MakeCsvMappedRowReader(rows);
  std::u16string line;
  for (const int64_t row : {250001, 4097, 4098, 1, 9000, 5, 250000}) {
    ASSERT_TRUE(read(row, line)) << row;
    EXPECT_EQ(line, GetSessionLine(s, row)) << row;
  }
  EXPECT_FALSE(read(0, line));  // outside the rows taken
  LargeFile_Buffer::Close(s->largeIndex);
}

// The rows a reader of a mapped file gives are the index's lines, also where a lone CR or a CR LF
// ends them: each row read as the grid reads it, in order and from its samples.
TEST_F(CsvCellCopyJob, AMappedFilesRowsBreakAtEveryKindOfLineEnd) {
  std::string bytes = "id,name";
  const char* breaks[] = {"\r", "\r\n", "\n", "\r\r", "\r\n\r"};
  for (int i = 0; i < 20000; ++i) bytes += std::string(breaks[i % 5]) + std::to_string(i) + ",row " + std::to_string(i);
  bytes += "\r";
  const std::string path = QuorvexTest::TestDir() + "/breaks.csv";
  std::ofstream(path, std::ios::binary) << bytes;
  EditorSession* s = Plain(u"");
  tab_.activeSession = s;
  s->largeFile.largeFileMode = 1;
  ASSERT_EQ(LargeFile_Buffer::Open(s->largeIndex, path), 1);
  const int64_t count = LargeFile_Buffer::GetLineCount(s->largeIndex);
  ASSERT_EQ(count, 20000 + 20000 / 5 * 2 + 2);
  const std::shared_ptr<const CsvMappedRows> rows = TakeCsvMappedRows(s, 1, count - 1);
  ASSERT_NE(rows, nullptr);
  CsvBlockRowReader read = MakeCsvMappedRowReader(rows);
  std::u16string line;
  for (int64_t row = 1; row < count; ++row) {
    ASSERT_TRUE(read(row, line)) << row;
    ASSERT_EQ(line, GetSessionLine(s, row)) << row;
  }
  for (const int64_t row : {count - 1, int64_t(4097), int64_t(2), int64_t(9001)}) {
    ASSERT_TRUE(read(row, line)) << row;
    EXPECT_EQ(line, GetSessionLine(s, row)) << row;
  }
  EXPECT_EQ(GetSessionLine(s, 1), u"0,row 0");
  LargeFile_Buffer::Close(s->largeIndex);
}

}  // namespace
