// Find in Files' and Replace in Files' own worker events: progress moves the record and the
// status line, a result fills the record, a cancel acts only while its run is current.
#include "search/editor/files/files_worker_events.h"

#include <gtest/gtest.h>

#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "tests/search/editor/search_fixture.h"

namespace {

using SearchTest::SearchFixture;

class FilesWorkerEvents : public SearchFixture {
 protected:
  void TearDown() override {
    DiscardHeadlessWorkerEvents();
    FindInFilesProgress& p = G_FindInFilesProgress;
    p.active = p.total = p.done = p.finished = p.keptCount = p.foundCount = p.moreFoundThanKept = 0;
    p.cancel = 0;
    p.stamp = SessionRequestStamp{};
    ClearBackgroundOpState();
    SearchFixture::TearDown();
  }
};

// The done event fills the run's record from the result and completes the run: a capped search
// leaves its counts as the replace preview and its operation ends.
TEST_F(FilesWorkerEvents, AFindInFilesResultCompletesTheRunWithItsCounts) {
  EditorSession* s = CreateEditorSession(&tab_);
  G_ReplacePreview = ReplacePreviewState{};
  FindInFilesProgress& p = G_FindInFilesProgress;
  p.active = 1;
  p.total = 40;
  p.token = BeginBackgroundOp(kOpFindInFiles);
  p.stamp = StampSessionRequest(s);
  EXPECT_EQ(HandleWorkerEvent({Event_FindInFilesProgress, 0, 50}), 1);
  EXPECT_EQ(p.done, 20);
  auto r = std::make_unique<FindInFilesResult>();
  r->stamp = p.stamp;
  r->token = p.token;
  r->keptCount = 10;
  r->foundCount = 25;
  r->capped = 1;
  PostWorkerResult(Event_WorkerDone, std::move(r));
  DispatchPendingEvents();
  EXPECT_EQ(G_ReplacePreview.pending, 1);
  EXPECT_EQ(G_ReplacePreview.stored, 10);
  EXPECT_EQ(G_ReplacePreview.total, 25);
  EXPECT_EQ(G_ReplacePreview.truncated, 1);
  EXPECT_EQ(p.active, 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  G_ReplacePreview = ReplacePreviewState{};
}

TEST_F(FilesWorkerEvents, ReplaceProgressIsClampedAndACancelEndsOnlyTheCurrentRun) {
  EXPECT_EQ(HandleWorkerEvent({Event_ReplaceFilesProgress, 0, 250}), 1);
  EXPECT_EQ(G_StatusMessage, u"Replace in files: 100% complete...");
  HandleWorkerEvent({Event_ReplaceFilesProgress, 0, -5});
  EXPECT_EQ(G_StatusMessage, u"Replace in files: 0% complete...");

  const int64_t old = BeginBackgroundOp(kOpReplaceInFiles);
  EndBackgroundOp(old);
  const int64_t current = BeginBackgroundOp(kOpReplaceInFiles);
  G_StatusMessage = u"kept";
  HandleWorkerEvent({Event_ReplaceFilesCanceled, 0, intptr_t(old)});
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  EXPECT_EQ(G_StatusMessage, u"kept");
  HandleWorkerEvent({Event_ReplaceFilesCanceled, 0, intptr_t(current)});
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_StatusMessage, u"Replace in files: background worker canceled.");
}

}  // namespace
