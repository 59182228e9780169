// The snapshot stress check: its log switch, its verdict, and a small run whose snapshots are
// really taken and checked against the text.
#include "selfcheck/core/snapshot_stress.h"

#include <gtest/gtest.h>

#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"

namespace {

TEST(SnapshotStress, LogPathFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
  } cases[] = {
      {{}, ""},
      {{"--test-snapshot-stress"}, ""},
      {{"--test-snapshot-stress", "--cli-log"}, ""},  // the last argument: no log
      {{"--cli-log", "/tmp/a.log"}, "/tmp/a.log"},
      {{"--CLI-LOG=/Tmp/Mixed.LOG"}, "/Tmp/Mixed.LOG"},
      {{"/cli-log=/tmp/b.log"}, "/tmp/b.log"},
      {{"/CLI-log", "/tmp/c.log"}, "/tmp/c.log"},
      {{"--cli-log=/tmp/first.log", "--cli-log", "/tmp/second.log"}, "/tmp/second.log"},
      // The argument after "--cli-log" is examined in its turn.
      {{"--cli-log", "--cli-log=/tmp/inner.log"}, "/tmp/inner.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotStressLogPath(c.args), c.path);
}

TEST(SnapshotStress, Verdicts) {
  constexpr int64_t M = kSnapshotStressGrowthLimit;
  struct Case {
    int64_t f3, f4, f5, checked;
    bool pass;
    int64_t g34, g45;
  } cases[] = {
      {100, 100, 100 + M, 10, true, 0, M},         // exactly 1 MiB still passes
      {100, 100, 101 + M, 10, false, 0, M + 1},    // one byte more fails
      {100 + M, 100, 50, 10, true, 0, 0},          // shrinking counts as 0
      {100, 100 + M + 1, 100 + M + 1, 10, false, M + 1, 0},
      {-1, -1, -1, 10, false, 0, 0},               // an unreadable working set proves nothing
      {100, 100, 100, 0, false, 0, 0},             // no snapshot was checked
  };
  for (const Case& c : cases) {
    SnapshotStressVerdict v;
    v.figures[0] = 999999999;  // cycles 1 and 2 never count
    v.figures[1] = 1;
    v.figures[2] = c.f3;
    v.figures[3] = c.f4;
    v.figures[4] = c.f5;
    v.snapshotsChecked = c.checked;
    EvaluateSnapshotStress(v);
    EXPECT_EQ(v.pass, c.pass) << c.f3 << " " << c.f4 << " " << c.f5;
    EXPECT_EQ(v.growth34, c.g34);
    EXPECT_EQ(v.growth45, c.g45);
  }
  SnapshotStressVerdict v;
  v.figures[0] = 11111;
  v.figures[2] = 3;
  v.figures[3] = 4;
  v.figures[4] = 5;
  v.snapshotsChecked = 1;
  EvaluateSnapshotStress(v);
  EXPECT_EQ(SnapshotStressReport(v, "\r\n"),
            "snapshot_leak_status=PASS\r\ncycle3_rss=3\r\ncycle4_rss=4\r\ncycle5_rss=5\r\ndelta34=1\r\ndelta45=1\r\n");
}

TEST(SnapshotStress, ASmallRunChecksItsSnapshotsAndLeavesNothingBehind) {
  SnapshotStressParams p;
  p.chunkChars = 3000;
  p.chunkRepeats = 20;
  p.steps = 800;
  p.cycles = 2;
  SnapshotStressVerdict v;
  const int64_t mismatches = G_SnapshotMismatches;
  ASSERT_TRUE(RunSnapshotStressCycles(p, v));
  EXPECT_GT(v.snapshotsChecked, 40);  // about one step in ten takes a snapshot
  EXPECT_EQ(G_SnapshotMismatches, mismatches);
  EXPECT_GT(v.figures[0], 0);
  EXPECT_GT(v.figures[1], 0);
  EXPECT_EQ(v.figures[2], -1);
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_EQ(SnapshotJobsInFlight(), 0);
  G_SnapshotStressMode = 0;
}

}  // namespace
