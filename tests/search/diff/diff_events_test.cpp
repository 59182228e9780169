// The background diff's own worker events and status line: a cancel acts only while its run is
// current, and the status line names the two files, the percent and the hunks listed.
#include <gtest/gtest.h>

#include "tests/search/diff_fixture.h"

namespace {

using DiffEvents = DiffFixture;

TEST_F(DiffEvents, CancelOfASupersededRunOnlyRecordsItsLatency) {
  ClearBackgroundOpState();  // no latency of an earlier test
  int redraws = 0;
  G_SessionHooks.drawTabBar = [&] { ++redraws; };
  const int64_t old = BeginBackgroundOp(kOpDiff);
  RequestBackgroundCancel(old);
  const int64_t newer = BeginBackgroundOp(kOpDiff);  // abandons the measurement of `old`
  EXPECT_EQ(HandleWorkerEvent({Event_DiffCanceled, 0, intptr_t(old)}), 1);
  EXPECT_EQ(G_DiffProgress.cancel.load(), 0);
  EXPECT_EQ(redraws, 0);

  RequestBackgroundCancel(newer);
  EXPECT_EQ(HandleWorkerEvent({Event_DiffCanceled, 0, intptr_t(newer)}), 1);
  EXPECT_EQ(G_DiffProgress.cancel.exchange(0), 1);
  EXPECT_EQ(G_StatusMessage, u"Diff: background worker canceled.");
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(CancelLatencies().size(), 1u);
  EndBackgroundOp(newer);
}

TEST_F(DiffEvents, TheStatusLineNamesTheFilesThePercentAndTheHunks) {
  DiffProgress& d = G_DiffProgress;
  d.active = 1;
  d.leftPath = "/data/a.csv";
  d.rightPath = "b.csv";
  d.total = 3;
  d.done = 2;
  G_RunningBackgroundKind = kOpDiff;
  FormatProgressStatus();
  EXPECT_EQ(G_StatusMessage, u"Diffing a.csv vs b.csv 66%  hunks:0  (Esc: cancel)");
  int64_t percent = -1;
  EXPECT_TRUE(BackgroundJobPercent(kOpDiff, percent));  // what the scroll bar shows
  EXPECT_EQ(percent, 66);

  // Progress events move the lines done with the percent, clamped.
  d.total = 0;
  EXPECT_EQ(HandleWorkerEvent({Event_DiffProgress, 0, 250}), 1);
  EXPECT_EQ(d.total, 1);
  EXPECT_EQ(d.done, 1);
  EXPECT_EQ(G_StatusMessage, u"Diffing a.csv vs b.csv 100%  hunks:0  (Esc: cancel)");

  d.active = 0;
  G_StatusMessage = u"kept";
  FormatProgressStatus();
  EXPECT_EQ(G_StatusMessage, u"kept");
  EXPECT_FALSE(BackgroundJobPercent(kOpDiff, percent));
}

}  // namespace
