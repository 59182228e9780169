// The mapped large-file line index: lazy and background indexing, line reads, positions,
// estimates while indexing, growth, and a file truncated under the mapping.
#include "core/document/large/large_file_buffer.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/buffer/scan_parts.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/held_index_thread.h"
#include "tests/support/test_env.h"

namespace {

using namespace LargeFile_Buffer;

std::string Fixture(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  QuorvexTest::WriteBytes(path, bytes);
  return path;
}

// Invariants 1 to 3 of the index, against the file's bytes: a line starts after each LF, each
// CR LF and each CR that no LF follows.
void ExpectIndexAgrees(MappedLineIndex& index, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(*index.mutex);
  ASSERT_EQ(index.lineStartCount, index.lineStarts.size());
  ASSERT_FALSE(index.lineStarts.empty());
  EXPECT_EQ(index.lineStarts[0], index.textStart);
  std::vector<int64_t> expected{index.textStart};
  for (int64_t i = index.textStart; i < index.indexedTo; ++i)
    if (bytes[size_t(i)] == '\n' ||
        (bytes[size_t(i)] == '\r' && (size_t(i) + 1 == bytes.size() || bytes[size_t(i) + 1] != '\n')))
      expected.push_back(i + 1);
  EXPECT_EQ(index.lineStarts.Flat(), expected);
  EXPECT_EQ(index.complete, index.indexedTo >= int64_t(bytes.size()) ? 1 : 0);
}

TEST(LargeFileBuffer, LinesOfSmallFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"empty", "", {u""}},
      {"no_lf", "abc", {u"abc"}},
      {"final_lf", "a\nb\n", {u"a", u"b", u""}},
      {"crlf_and_a_lone_cr", "x\r\ny\rz\r\n", {u"x", u"y", u"z", u""}},
      {"cr_only", "a\rb\rc", {u"a", u"b", u"c"}},
      {"final_cr", "a\r", {u"a", u""}},
      {"breaks_only", "\r\r\n\n\r", {u"", u"", u"", u"", u""}},
      {"cr_after_mark", "\xEF\xBB\xBF\rx", {u"", u"x"}},
      {"bom",
       "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e\nend",
       {u"Gr\u00FC\u00DFe", u"end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MappedLineIndex index;
    Init(index);
    ASSERT_EQ(Open(index, Fixture("f.txt", c.bytes)), 1);
    EXPECT_EQ(GetLineCount(index), int64_t(c.lines.size()));
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(GetLineText(index, int64_t(k)), c.lines[k]);
    EXPECT_EQ(GetLineText(index, int64_t(c.lines.size())), u"");
    ExpectIndexAgrees(index, c.bytes);
    Close(index);
  }
  MappedLineIndex bom;
  Init(bom);
  ASSERT_EQ(Open(bom, Fixture("b.txt", "\xEF\xBB\xBFhi\nyo")), 1);
  EXPECT_EQ(bom.textStart, 3);
  EXPECT_EQ(GetTextLength(bom), 5);
  EXPECT_EQ(LineColToPos(bom, 1, 1), 4);
  EXPECT_EQ(LineFromPos(bom, 4), 1);
  EXPECT_EQ(LineColToPos(bom, 7, 0), 3);    // past the end: the last line
  EXPECT_EQ(LineColToPos(bom, 0, 99), 2);   // column clamped to the line
  EXPECT_EQ(ClampColumn(bom, 4), 1);
  Close(bom);
  MappedLineIndex missing;
  Init(missing);
  EXPECT_EQ(Open(missing, QuorvexTest::TempDir() + "/missing.txt"), 0);
  EXPECT_EQ(IsOpen(missing), 0);
}

TEST(LargeFileBuffer, LongLinesAreCutWhenRead) {
  std::string bytes(2000000, 'q');
  bytes.append("\nnext");
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, Fixture("long.txt", bytes)), 1);
  const std::u16string line = GetLineText(index, 0);
  ASSERT_GE(line.size(), size_t(kMaxDecodedLine));
  EXPECT_EQ(line.find_first_not_of(u'q'), size_t(kMaxDecodedLine));
  EXPECT_EQ(line.substr(size_t(kMaxDecodedLine)), u" \u2026[line truncated at 1 MB]");
  const unsigned char* p = nullptr;
  int64_t n = 0;
  ASSERT_EQ(GetLineBytes(index, 0, &p, &n), 1);
  EXPECT_EQ(n, 2000000);
  EXPECT_EQ(GetLineText(index, 1), u"next");
  Close(index);
}

std::mutex g_eventsMutex;
std::vector<std::pair<int, intptr_t>> g_events;
void RecordEvent(int id, intptr_t data) {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.emplace_back(id, data);
}

TEST(LargeFileBuffer, BackgroundIndexingMeetsLazyReadsAndReportsOnce) {
  std::string bytes;
  for (int k = 0; k < 300000; ++k) bytes += "row " + std::to_string(k) + ",value,more text here\n";
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, Fixture("big.csv", bytes)), 1);
  G_WorkerEventQueue.post = [](int id, int, intptr_t data) { RecordEvent(id, data); };
  g_events.clear();
  // The displayed count is an estimate: never below what is found, never absurd.
  const int64_t estimate = GetDisplayLineCount(index);
  EXPECT_GE(estimate, index.lineStartCount);
  EXPECT_LE(estimate, 0x7FFFFFFF);
  StartLineIndexThread(index);
  // Lazy reads from the GUI side interleave with the thread.
  EXPECT_EQ(GetLineText(index, 123456), u"row 123456,value,more text here");
  while (IsOpen(index)) {
    {
      std::lock_guard<std::mutex> lock(g_eventsMutex);
      if (!g_events.empty() && g_events.back().first != kEventIndexingProgress) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ReapIndexingThread(index);
  G_WorkerEventQueue = {};
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events.back().first, kEventIndexingDone);
  EXPECT_EQ(g_events.back().second, reinterpret_cast<intptr_t>(&index));
  EXPECT_EQ(GetDisplayLineCount(index), 300001);
  ExpectIndexAgrees(index, bytes);
  Close(index);
}

// A progress figure (Find All's, on the status line) asks for the line of an offset far past the
// index while the indexing thread works: it is estimated from the lines indexed so far, and the
// index does not grow on the asking thread. Within the index's reach, and once the index is
// whole, it is the exact line.
TEST(LargeFileBuffer, AProgressLineFarPastTheIndexIsEstimatedWithoutIndexingUpToIt) {
  std::string bytes;
  std::vector<int64_t> starts;
  for (int k = 0; k < 300000; ++k) {
    starts.push_back(int64_t(bytes.size()));
    bytes += "2026-12-30 line " + std::to_string(100000 + k) + " caf\xC3\xA9 ok\r\n";
  }
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, Fixture("progress.log", bytes)), 1);
  QuorvexTest::HeldIndexThread::Install(65536);
  QuorvexTest::HeldIndexThread::Allow(2);
  StartLineIndexThread(index);
  while (QuorvexTest::HeldIndexThread::Taken().load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the second step's lines appended
  int64_t held = 0;
  {
    std::lock_guard<std::mutex> lock(*index.mutex);
    held = index.lineStartCount;
  }
  ASSERT_LT(held, 20000) << "the index is held near the start";
  // The index's offsets are the file's bytes.
  const auto byteOf = [&](int64_t line) { return starts[size_t(line)]; };
  const int64_t far = 250000;
  const int64_t estimate = EstimateLineFromPos(index, byteOf(far) + 5);
  {
    std::lock_guard<std::mutex> lock(*index.mutex);
    EXPECT_EQ(index.lineStartCount, held) << "the far offset was indexed up to";
  }
  EXPECT_NEAR(double(estimate), double(far), far * 0.02);
  EXPECT_EQ(EstimateLineFromPos(index, byteOf(held / 2) + 3), held / 2);
  QuorvexTest::HeldIndexThread::Release();
  while (!IsIndexComplete(index)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ReapIndexingThread(index);
  QuorvexTest::HeldIndexThread::Restore();
  EXPECT_EQ(EstimateLineFromPos(index, byteOf(far) + 5), far);
  Close(index);
}

// The indexing thread appends the starts it found as whole blocks after those that fill the
// index's last block: wherever lazy reads left the index (on a block's edge, just past one, far
// into the file) and however the scan was split, every start is there once, in order.
TEST(LargeFileBuffer, TheIndexingThreadJoinsItsStartsWhereverTheIndexStood) {
  std::string bytes;
  for (int k = 0; k < 300000; ++k) bytes += "r" + std::to_string(k) + "\n";
  const std::string path = Fixture("blocks.log", bytes);
  const int threadsBefore = G_IndexScanThreads;
  const int64_t minBefore = G_ScanPartMinBytes;
  const struct {
    int64_t readFirst;  // the line a lazy read asks for before the thread starts (-1: none)
    int threads;
  } cases[] = {{-1, 1}, {65534, 1}, {65535, 3}, {65636, 3}, {200000, 2}, {-1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.readFirst) + " read, " + std::to_string(c.threads) + " threads");
    G_IndexScanThreads = c.threads;
    G_ScanPartMinBytes = 64 << 10;
    MappedLineIndex index;
    Init(index);
    ASSERT_EQ(Open(index, path), 1);
    if (c.readFirst >= 0) {
      ASSERT_EQ(EnsureLineIndexed(index, c.readFirst), 1);
    }
    StartLineIndexThread(index);
    for (int k = 0; k < 10000 && !IsIndexComplete(index); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ReapIndexingThread(index);
    ASSERT_EQ(IsIndexComplete(index), 1);
    ExpectIndexAgrees(index, bytes);
    EXPECT_EQ(GetLineText(index, 65535), u"r65535");
    EXPECT_EQ(GetLineText(index, 299999), u"r299999");
    Close(index);
  }
  G_IndexScanThreads = threadsBefore;
  G_ScanPartMinBytes = minBefore;
}

// The lines of `bytes` as a whole-file open breaks them: at LF, CR LF and a CR alone, with an
// empty last line after a final break (str.splitlines for those three, and that last line).
std::vector<std::u16string> OracleLines(const std::string& bytes) {
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (bytes[i] == '\r' || bytes[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(char16_t(bytes[i]));
  }
  return lines;
}

// Lines of random letters ended by LF, CR LF or a lone CR in random mixes, some breaks in runs,
// so breaks fall on every edge a scan has: between the CR and LF of one break, at a step's or a
// part's end, at the file's end.
std::string MixedBreaks(std::mt19937& rng, size_t size, int lfWeight, int crlfWeight, int crWeight) {
  std::string bytes;
  std::discrete_distribution<int> kind({double(lfWeight), double(crlfWeight), double(crWeight)});
  while (bytes.size() < size) {
    for (int n = int(rng() % 40); n > 0; --n) bytes += char('a' + rng() % 26);
    for (int n = rng() % 8 == 0 ? 3 : 1; n > 0; --n) {
      const int k = kind(rng);
      bytes += k == 0 ? "\n" : k == 1 ? "\r\n" : "\r";
    }
  }
  if (rng() % 2) bytes.pop_back();  // sometimes cut in a break (a final CR), or after a line's text
  return bytes;
}

TEST(LargeFileBuffer, GeneratedMixesOfLineEndsIndexAsAWholeFileOpenBreaksThem) {
  std::mt19937 rng(20261230);
  const int threadsBefore = G_IndexScanThreads;
  const int64_t minBefore = G_ScanPartMinBytes, stepBefore = G_IndexingStepBytes;
  const struct {
    const char* name;
    int lf, crlf, cr;
  } mixes[] = {{"cr_only", 0, 0, 1}, {"crlf_with_a_few_lone_cr", 0, 50, 1}, {"even", 1, 1, 1}, {"lf_and_cr", 5, 0, 1}};
  for (const auto& mix : mixes) {
    for (int trial = 0; trial < 3; ++trial) {
      const std::string bytes = MixedBreaks(rng, 300000 + rng() % 1000, mix.lf, mix.crlf, mix.cr);
      const std::vector<std::u16string> lines = OracleLines(bytes);
      const std::string path = Fixture(std::string(mix.name) + ".txt", bytes);
      // By reads on demand, then by the thread in odd steps split across parts.
      for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(std::string(mix.name) + " #" + std::to_string(trial) + (road ? " thread" : " reads"));
        G_IndexScanThreads = 3;
        G_ScanPartMinBytes = 4099;
        G_IndexingStepBytes = 65521;
        MappedLineIndex index;
        Init(index);
        ASSERT_EQ(Open(index, path), 1);
        if (road == 0) {
          for (size_t k = 0; k < lines.size(); k += 97) ASSERT_EQ(GetLineText(index, int64_t(k)), lines[k]) << k;
        } else {
          StartLineIndexThread(index);
          for (int k = 0; k < 10000 && !IsIndexComplete(index); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ReapIndexingThread(index);
          ASSERT_EQ(IsIndexComplete(index), 1);
        }
        ASSERT_EQ(GetLineCount(index), int64_t(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k) ASSERT_EQ(GetLineText(index, int64_t(k)), lines[k]) << k;
        ExpectIndexAgrees(index, bytes);
        EXPECT_EQ(BreaksAreLineFeedsOnly(index), mix.cr == 0 ? 1 : 0);
        Close(index);
      }
    }
  }
  G_IndexScanThreads = threadsBefore;
  G_ScanPartMinBytes = minBefore;
  G_IndexingStepBytes = stepBefore;
  DiscardHeadlessWorkerEvents();
}

TEST(LargeFileBuffer, CloseStopsARunningThread) {
  // A sparse file of four indexing steps, made without writing them.
  const std::string path = Fixture("sparse.bin", "");
  ASSERT_EQ(truncate(path.c_str(), off_t(4) * kIndexStep), 0);
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, path), 1);
  StartLineIndexThread(index);
  Close(index);
  EXPECT_EQ(index.indexingThread, nullptr);
  EXPECT_EQ(IsOpen(index), 0);
  DiscardHeadlessWorkerEvents();  // what the thread reported before it stopped
}

TEST(LargeFileBuffer, RefreshIndexesWhatWasAppendedAndAShorterFileFromItsStart) {
  const std::string path = Fixture("tail.log", "one\ntwo\n");
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, path), 1);
  EXPECT_EQ(GetLineCount(index), 3);
  QuorvexTest::WriteBytes(path, "one\ntwo\nthree\nfour");
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineCount(index), 4);
  EXPECT_EQ(GetLineText(index, 3), u"four");
  // Grown past one block of the index, then cut shorter (a log truncated and written again): it
  // is indexed again from its start, and no line of the old bytes is left.
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "\n";
    for (int k = 0; k < 70000; ++k) out << "old " << k << "\n";
  }
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineCount(index), 70005);
  EXPECT_EQ(GetLineText(index, 70003), u"old 69999");
  QuorvexTest::WriteBytes(path, "new one\nnew two\n");
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineCount(index), 3);
  EXPECT_EQ(GetLineText(index, 1), u"new two");
  EXPECT_EQ(LineFromPos(index, 9), 1);
  ExpectIndexAgrees(index, "new one\nnew two\n");
  // A file that ended in a CR, which broke its last line, gets the LF of that CR LF next.
  QuorvexTest::WriteBytes(path, "new one\r");
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineCount(index), 2);
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "\nlast\r\rx";
  }
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineCount(index), 4);
  EXPECT_EQ(GetLineText(index, 1), u"last");
  EXPECT_EQ(GetLineText(index, 3), u"x");
  ExpectIndexAgrees(index, "new one\r\nlast\r\rx");
  Close(index);
}

// The file grows while the thread indexes it: the remap waits for the step reading the old
// mapping, and the index ends whole over the new bytes.
TEST(LargeFileBuffer, RefreshWhileTheThreadIndexesKeepsTheIndexWhole) {
  std::string bytes;
  for (int k = 0; k < 400000; ++k) bytes += "entry " + std::to_string(k) + " of the growing log\n";
  const std::string path = Fixture("growing.log", bytes);
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, path), 1);
  StartLineIndexThread(index);
  std::string more;
  for (int k = 0; k < 1000; ++k) more += "appended " + std::to_string(k) + "\n";
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << more;
  }
  bytes += more;
  ASSERT_EQ(Refresh(index), 1);
  EXPECT_EQ(GetLineText(index, 400999), u"appended 999");
  ReapIndexingThread(index);
  EXPECT_EQ(GetLineCount(index), 401001);
  ExpectIndexAgrees(index, bytes);
  Close(index);
  DiscardHeadlessWorkerEvents();
}

// Readers on two threads (the GUI's lazy reads and a worker's) meet the indexing thread and a
// refresh of the growing file: every line read, at block edges of the index and between them,
// is the line the file holds.
TEST(LargeFileBuffer, ReadersOnTwoThreadsMeetTheIndexerAndAGrowingFile) {
  auto text = [](int k) { return "line " + std::to_string(k) + std::string(size_t(k % 13), '.'); };
  std::string bytes;
  for (int k = 0; k < 200000; ++k) bytes += text(k) + "\n";
  const std::string path = Fixture("readers.log", bytes);
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, path), 1);
  StartLineIndexThread(index);
  auto readAround = [&](int64_t from, int64_t to, std::atomic<int>& wrong) {
    const int64_t block = Document_Core::ChunkedLineStarts::kBlockEntries;
    for (int64_t edge = block; edge < to; edge += block)
      for (int64_t line = edge - 2; line <= edge + 1; ++line)
        if (line >= from && line < to && Utf16ToUtf8(GetLineText(index, line)) != text(int(line))) ++wrong;
    for (int64_t line = from; line < to; line += 7919)
      if (Utf16ToUtf8(GetLineText(index, line)) != text(int(line))) ++wrong;
  };
  std::atomic<int> wrong{0};
  std::thread worker([&] { readAround(0, 200000, wrong); });
  readAround(0, 200000, wrong);
  std::string more;
  for (int k = 200000; k < 270000; ++k) more += text(k) + "\n";
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << more;
  }
  bytes += more;
  ASSERT_EQ(Refresh(index), 1);
  readAround(150000, 270000, wrong);
  worker.join();
  EXPECT_EQ(wrong.load(), 0);
  ReapIndexingThread(index);
  EXPECT_EQ(GetLineCount(index), 270001);
  ExpectIndexAgrees(index, bytes);
  Close(index);
  DiscardHeadlessWorkerEvents();
}

TEST(LargeFileBuffer, ATruncatedFileEndsReadsInsteadOfCrashing) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  std::string bytes(1 << 20, 'x');
  bytes.push_back('\n');
  bytes.append(size_t(1) << 20, 'y');
  const std::string path = Fixture("shrink.txt", bytes);
  MappedLineIndex index;
  Init(index);
  ASSERT_EQ(Open(index, path), 1);
  ASSERT_EQ(truncate(path.c_str(), 0), 0);  // another program empties the file under the mapping
  EXPECT_EQ(IndexTo(index, int64_t(2) << 20), 0);
  EXPECT_EQ(GetLineText(index, 0), u"");
  Close(index);
}

}  // namespace

#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"

namespace {

TEST(LargeFileSession, AccessorsReadTheIndexAndReleaseDropsTheTempCopy) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  const std::string copy = Fixture("qv_copy.txt", "alpha\nbeta\n");
  ASSERT_EQ(LargeFile_Buffer::Open(s->largeIndex, copy), 1);
  s->largeFile.largeFileMode = 1;
  s->source.tempDecompressedPath = copy;
  s->source.readsTempCopy = 1;
  EXPECT_EQ(GetSessionLine(s, 1), u"beta");
  EXPECT_EQ(GetSessionLineFromPos(s, 7), 1);
  ReleaseSessionLargeFile(s);
  EXPECT_EQ(s->largeFile.largeFileMode, 0);
  EXPECT_EQ(LargeFile_Buffer::IsOpen(s->largeIndex), 0);
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  EXPECT_TRUE(s->source.tempDecompressedPath.empty());
  DestroyEditorSession(s);
}

}  // namespace
