// The join job: collisions and suffixes, preparing lines, and the worker's events on both roads.
#include "tabular/join/csv_join_job.h"

#include <chrono>
#include <thread>

#include "core/text/text_utf.h"
#include "tabular/join/csv_table_peek.h"
#include "tests/tabular/join/csv_join_fixture.h"

namespace {

// Takes a join job through its steps: peeking both files, finding and renaming equal columns,
// preparing the lines, and joining on a worker thread. The worker reports through the event queue
// with the job's address, and WaitForEnd polls that queue. The jobs live on the test's stack, so a
// test that starts a worker waits for its end event before returning. A job is started again only
// after its previous run has reported its end.
class CsvJoinJobTest : public CsvJoinTest {
 protected:
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  void Peek(CsvJoinJob& job, const std::string& left, const std::string& right) {
    ASSERT_EQ(CsvPeekFile(File("l.csv", left), &job.left, 5), 1);
    ASSERT_EQ(CsvPeekFile(File("r.csv", right), &job.right, 5), 1);
  }
  // The next join event of the job (Progress events counted), waiting up to ten seconds.
  int WaitForEnd(CsvJoinJob& job, int* progress = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      WorkerEvent e;
      // Polls because the queue is emptied by hand here. Events that are not this job's end are
      // taken and thrown away, so two jobs cannot be waited for one after the other.
      if (!TakePendingWorkerEvent(e)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (e.id == Event_CsvJoinProgress && progress) ++*progress;
      if ((e.id == Event_CsvJoinDone || e.id == Event_CsvJoinFailed) && e.data == reinterpret_cast<intptr_t>(&job))
        return e.id;
    }
    // No end event came in time; the caller's comparison then fails instead of the test hanging.
    return 0;
  }
};

TEST_F(CsvJoinJobTest, CollisionsAndSuffixes) {
  CsvJoinJob job;
  Peek(job, "id,name\n1,a", "id,city\n1,x");
  // The old entry must be gone after the call, as the list is replaced and not added to.
  std::vector<std::u16string> names{u"stale"};
  EXPECT_EQ(CsvJoin_FindColumnCollisions(&job, names), 1);
  // The key column counts as a collision here, unlike in the header built by the join, which
  // leaves equal key names alone.
  EXPECT_EQ(names, std::vector<std::u16string>{u"id"});
  CsvJoin_ApplySuffixes(&job, u"_left", u"_right");
  EXPECT_EQ(job.left.columns, (std::vector<std::u16string>{u"id_left", u"name"}));
  EXPECT_EQ(job.right.columns, (std::vector<std::u16string>{u"id_right", u"city"}));
  // Prepared after the renaming: the lines hold no header, so the new names in the job survive and
  // reach the output.
  ASSERT_EQ(CsvJoin_PrepareJobLines(&job), 1);
  CsvBuildHashJoinFromLines(&job.left, 0, job.leftLines, &job.right, 0, job.rightLines, CsvJoin_Inner, &job.result, 0,
                            nullptr, 10);
  EXPECT_EQ(job.result.text, u"id_left,name,id_right,city\n1,a,1,x");

  CsvJoinJob plain;
  Peek(plain, "id,name\n1,a", "ref,city\n1,x");
  EXPECT_EQ(CsvJoin_FindColumnCollisions(&plain, names), 0);
  CsvJoin_ApplySuffixes(&plain, u"", u"");
  EXPECT_EQ(plain.left.columns, (std::vector<std::u16string>{u"id", u"name"}));
}

TEST_F(CsvJoinJobTest, PreparedLinesComeFromTheOpenTab) {
  CsvJoinJob job;
  Peek(job, "id,name\n1,StaleDisk\n\n   \n2,x", "id,city\n1,NYC");
  EXPECT_EQ(job.left.fromOpenTab, 0);
  ASSERT_EQ(CsvJoin_PrepareJobLines(&job), 1);
  EXPECT_EQ(job.linesPrepared, 1);
  ASSERT_EQ(job.leftLines.size(), 2u) << "header and blank lines left out";
  // Opened after the peek, so the job still describes the file on disk. Preparing looks for an
  // open tab by path again and takes its unsaved text.
  OpenTab(job.left.path, u"id,name\n1,LiveUnsaved", u",");
  ASSERT_EQ(CsvJoin_PrepareJobLines(&job), 1);
  ASSERT_EQ(job.leftLines.size(), 1u);
  EXPECT_EQ(job.leftLines[0], "1,LiveUnsaved");
  job.right.path = dir_ + "/gone.csv";
  EXPECT_EQ(CsvJoin_PrepareJobLines(&job), 0);
  // A failed preparation clears the flag set by the earlier one, so the job cannot be started on
  // lines that no longer fit it.
  EXPECT_EQ(job.linesPrepared, 0);
}

TEST_F(CsvJoinJobTest, StartingWithoutPreparedLinesTakesNoToken) {
  CsvJoinJob job;
  // Beginning an operation makes the tab's previous token stale, so a refused start must not take
  // one and disturb what is running.
  const int64_t before = tab_.tokenCounter.load();
  EXPECT_EQ(CsvStartHashJoinThread(&job), 0);
  EXPECT_EQ(CsvStartHashJoinThread(nullptr), 0);
  EXPECT_EQ(tab_.tokenCounter.load(), before);
}

TEST_F(CsvJoinJobTest, TheWorkerReportsDoneWithTheResult) {
  CsvJoinJob job;
  Peek(job, "id,name\n1,Alice\n2,Bob", "id,city\n2,LA");
  ASSERT_EQ(CsvJoin_PrepareJobLines(&job), 1);
  ASSERT_EQ(CsvStartHashJoinThread(&job), 1);
  int progress = 0;
  EXPECT_EQ(WaitForEnd(job, &progress), Event_CsvJoinDone);
  EXPECT_EQ(progress, 2) << "0 at the start, 100 before done";
  EXPECT_EQ(job.result.ok, 1);
  EXPECT_EQ(job.result.text, u"id,name,id,city\n2,Bob,2,LA");
  EndBackgroundOp(job.token);
}

TEST_F(CsvJoinJobTest, TheWizardRoadReadsFilesOnTheWorkerAndTabsAtOnce) {
  CsvJoinJob job;
  Peek(job, "id,name\n1,Stale", "id,city\n1,NYC\n1,Boston");
  OpenTab(job.left.path, u"id,name\n1,Live", u",");
  // Peeked again so that the job describes the tab and no longer the file written above.
  ASSERT_EQ(CsvPeekFile(job.left.path, &job.left, 5), 1);
  ASSERT_EQ(CsvStartJoinWorkerLoadingFiles(&job), 1);
  EXPECT_EQ(WaitForEnd(job), Event_CsvJoinDone);
  EXPECT_EQ(job.result.text, u"id,name,id,city\n1,Live,1,NYC\n1,Live,1,Boston");
  EndBackgroundOp(job.token);

  job.right.path = dir_ + "/gone.csv";
  // Starting succeeds because the file is opened later, on the worker. The missing file then
  // arrives as a Done event whose result has an error, while Failed stands for a cancel.
  ASSERT_EQ(CsvStartJoinWorkerLoadingFiles(&job), 1);
  EXPECT_EQ(WaitForEnd(job), Event_CsvJoinDone);
  EXPECT_EQ(job.result.ok, 0);
  EXPECT_EQ(job.result.errorCode, CsvJoinError_MissingInput);
  EndBackgroundOp(job.token);
}

TEST_F(CsvJoinJobTest, ACanceledJoinReportsFailedWithoutAnError) {
  CsvJoinJob job;
  Peek(job, "id\n1\n2", "id\n1");
  ASSERT_EQ(CsvJoin_PrepareJobLines(&job), 1);
  {
    std::lock_guard<std::mutex> hold(job.mutex);  // the worker waits here until the cancel is in
    ASSERT_EQ(CsvStartHashJoinThread(&job), 1);
    // The lock must be released before waiting for the end, or the worker could not go on and the
    // wait would run out.
    RequestBackgroundCancel(job.token);
  }
  EXPECT_EQ(WaitForEnd(job), Event_CsvJoinFailed);
  EXPECT_EQ(job.result.ok, 0);
  EXPECT_EQ(job.result.errorCode, 0);
  EndBackgroundOp(job.token);

  // Another operation taking the tab makes the join's token stale the same way.
  {
    std::lock_guard<std::mutex> hold(job.mutex);
    // The lines prepared for the first run are still in the job and serve again.
    ASSERT_EQ(CsvStartHashJoinThread(&job), 1);
    BeginBackgroundOp(kOpLineFilter);
  }
  EXPECT_EQ(WaitForEnd(job), Event_CsvJoinFailed);
}

}  // namespace
