// The batch conversion worker: one end event per run, progress at most every 64 files, a stale
// token that stops it before anything is written, and every failed file call leaving each file
// either as it was or converted whole, with no temporary file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "core/document/background/batch_convert_worker.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Runs the batch conversion worker on real files in a test folder and judges it by the events it
// posts and the bytes it leaves. Each run gets a token from BeginBackgroundOp, the worker posts to
// the headless queue, and Drain then folds that queue into one Events value. The queue, the active
// tab and the running kind are globals, so the fixture resets them around each test.
struct Events {
  std::vector<int64_t> progress;
  int done = 0, canceled = 0;
  int64_t canceledToken = 0;
  std::unique_ptr<BatchConvertTotals> totals;
};

// Empties the queue, so a second call sees just what was posted since. The done event carries a
// raw pointer to its totals; the unique_ptr takes it over here and frees it with the Events value.
Events Drain() {
  Events e;
  WorkerEvent ev;
  while (TakeHeadlessWorkerEvent(ev)) {
    if (ev.id == Event_BatchConvertProgress) e.progress.push_back(int64_t(ev.data));
    if (ev.id == Event_BatchConvertDone) {
      ++e.done;
      e.totals.reset(reinterpret_cast<BatchConvertTotals*>(ev.data));
    }
    if (ev.id == Event_BatchConvertCanceled) {
      ++e.canceled;
      e.canceledToken = int64_t(ev.data);
    }
  }
  return e;
}

bool HasTempFiles(const std::string& dir) {
  for (const std::string& name : QuorvexTest::FolderEntries(dir))
    if (name.find(".tmp_") != std::string::npos) return true;
  return false;
}

class BatchConvertWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiscardHeadlessWorkerEvents();
    G_WorkerEventQueue = {};
    G_ActiveTab = &tab_;
    dir_ = QuorvexTest::TestDir();
  }
  // Clears the file fault first, so an injected error can't outlive a test that stopped early.
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    DiscardHeadlessWorkerEvents();
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind.store(kOpNone);
  }
  std::unique_ptr<BatchConvertOptions> FolderRun(int64_t token, TextEncodingId target, LineEndingChoice eol) {
    auto o = std::make_unique<BatchConvertOptions>();
    o->token = token;
    // Widens the path byte by byte, which is right for ASCII paths only.
    o->folder = std::u16string(dir_.begin(), dir_.end());
    o->maskText = u"*.txt";
    o->targetEncoding = target;
    o->targetLineEnding = eol;
    return o;
  }
  TabContext tab_;
  std::string dir_;
};

TEST_F(BatchConvertWorkerTest, AFolderRunConvertsReportsProgressAndEndsWithItsTotals) {
  for (int i = 0; i < 130; ++i) WriteBytes(dir_ + "/f" + std::to_string(i) + ".txt", "a\nb\n");
  WriteBytes(dir_ + "/skip.log", "a\nb\n");
  const int64_t token = BeginBackgroundOp(kOpBatchConvert);
  std::thread worker(BatchConvertWorker, FolderRun(token, 1, 2));
  worker.join();
  Events e = Drain();
  EXPECT_EQ(e.done, 1);
  EXPECT_EQ(e.canceled, 0);
  // Percentages are cut to whole numbers: 64 * 100 / 130 gives 49, 128 * 100 / 130 gives 98.
  EXPECT_EQ(e.progress, (std::vector<int64_t>{49, 98, 100}));  // files 64, 128 and the last
  ASSERT_TRUE(e.totals);
  EXPECT_EQ(e.totals->token, token);
  EXPECT_EQ(e.totals->scanned, 130);
  EXPECT_EQ(e.totals->converted, 130);
  EXPECT_EQ(e.totals->results.size(), 130u);
  EXPECT_EQ(ReadBytes(dir_ + "/f7.txt"), "a\r\nb\r\n");
  EXPECT_EQ(ReadBytes(dir_ + "/skip.log"), "a\nb\n");
  EXPECT_FALSE(HasTempFiles(dir_));
  EndBackgroundOp(token);
}

TEST_F(BatchConvertWorkerTest, AnEmptyWalkEndsWithZeroFilesAndFullProgress) {
  const int64_t token = BeginBackgroundOp(kOpBatchConvert);
  BatchConvertWorker(FolderRun(token, 1, 1));
  Events e = Drain();
  EXPECT_EQ(e.done, 1);
  ASSERT_TRUE(e.totals);
  EXPECT_EQ(e.totals->scanned, 0);
  EXPECT_TRUE(e.progress.empty());
  EndBackgroundOp(token);
}

TEST_F(BatchConvertWorkerTest, AStaleTokenStopsBeforeAnyFileWithTheCanceledEventAndToken) {
  WriteBytes(dir_ + "/a.txt", "x\ny\n");
  const int64_t token = BeginBackgroundOp(kOpBatchConvert);
  // Ending the operation before the worker starts is what makes its token stale.
  EndBackgroundOp(token);
  BatchConvertWorker(FolderRun(token, 2, 2));
  Events e = Drain();
  EXPECT_EQ(e.done, 0);
  EXPECT_EQ(e.canceled, 1);
  EXPECT_EQ(e.canceledToken, token);
  EXPECT_EQ(ReadBytes(dir_ + "/a.txt"), "x\ny\n");
  EXPECT_FALSE(HasTempFiles(dir_));
  // A cancel request stops it the same way; no options, no event.
  const int64_t next = BeginBackgroundOp(kOpBatchConvert);
  // This token is still current, so the flag on the active tab is the sole reason to stop.
  tab_.cancelRequested.store(1);
  BatchConvertWorker(FolderRun(next, 2, 2));
  EXPECT_EQ(Drain().canceledToken, next);
  BatchConvertWorker(nullptr);
  EXPECT_EQ(HeadlessWorkerEventCount(), 0u);
  EndBackgroundOp(next);
}

TEST_F(BatchConvertWorkerTest, EveryFailedFileCallLeavesEachFileOldOrNewWhole) {
  const std::string before = "one\ntwo\n", after = "one\r\ntwo\r\n";
  const std::vector<std::string> names = {"/a.txt", "/b.txt", "/c.txt"};
  for (const int error : {ENOSPC, EIO, EACCES}) {
    const int64_t calls = TestFaults::SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          // The previous step may have converted some files, so each step starts again from the
          // old bytes and without .bak files.
          for (const std::string& n : names) WriteBytes(dir_ + n, before);
          for (const std::string& n : names) ::unlink((dir_ + n + ".bak").c_str());
          const int64_t token = BeginBackgroundOp(kOpBatchConvert);
          BatchConvertWorker(FolderRun(token, 1, 2));
          EndBackgroundOp(token);
          return 0;
        },
        [&](int64_t step, int) {
          Events e = Drain();
          EXPECT_EQ(e.done + e.canceled, 1) << "step " << step;
          // Totals come with the done event alone, so a canceled run fails here. The assertion
          // leaves just this lambda: the step's other checks are skipped and the sweep goes on.
          ASSERT_TRUE(e.totals) << "step " << step;
          // A file hit by the fault must be counted as failed, not dropped from the totals.
          EXPECT_EQ(e.totals->converted + e.totals->failed, 3) << "step " << step;
          for (const std::string& n : names) {
            const std::string now = ReadBytes(dir_ + n);
            EXPECT_TRUE(now == before || now == after) << "step " << step << " " << n << ": " << now;
          }
          EXPECT_FALSE(HasTempFiles(dir_)) << "step " << step;
        });
    // Guards against a sweep that met hardly any file calls and so proved little.
    EXPECT_GT(calls, 6);
    // Takes whatever is still queued, so the next error code starts with an empty queue.
    Drain();
  }
}

}  // namespace
