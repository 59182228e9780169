// The snapshot stress check (--test-snapshot-stress): does the document core give its memory
// back under a long random load of edits, undo, redo and snapshot jobs on a very large
// document?
//
// Five cycles each build a 10,000,000-character document (one random 500,000-character chunk
// appended 20 times, installed as a single piece), apply 5000 random operations to it, free
// everything and read the working set. The check passes when the working set grows by at most
// 1 MiB from cycle 3 to 4 and from cycle 4 to 5, every snapshot taken was checked against the
// text (inline mode: a difference ends the program with exit code 1), and at least one was.
// It prints six lines ("snapshot_leak_status=PASS|FAIL", the three figures, the two growths)
// and writes them to the --cli-log path when one is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SnapshotStressParams {
  int64_t chunkChars = 500000;
  int64_t chunkRepeats = 20;
  int64_t steps = 5000;
  int64_t cycles = 5;
  uint64_t seed = 12345;
};

struct SnapshotStressVerdict {
  int64_t figures[5] = {-1, -1, -1, -1, -1};  // working set after each cycle, bytes (-1 unread)
  int64_t growth34 = 0;
  int64_t growth45 = 0;
  int64_t snapshotsChecked = 0;
  bool pass = false;
};

inline constexpr int64_t kSnapshotStressGrowthLimit = 1048576;

// The log path the program's arguments name ("--cli-log <path>", "--cli-log=<path>",
// "/cli-log=<path>"; the switch in any case, the last one winning); empty when none.
std::string SnapshotStressLogPath(const std::vector<std::string>& args);
// Fills growths and the verdict from the figures and the number of snapshots checked. An
// unreadable figure (-1) fails: a check that cannot measure proves nothing.
void EvaluateSnapshotStress(SnapshotStressVerdict& verdict);
// The six result lines, each ending in `lineEnd`.
std::string SnapshotStressReport(const SnapshotStressVerdict& verdict, const char* lineEnd);

// Runs the cycles. False when a session record could not be allocated (verdict untouched).
bool RunSnapshotStressCycles(const SnapshotStressParams& params, SnapshotStressVerdict& verdict);

// The whole check as the headless runner calls it: the exit code (0 PASS, 1 FAIL or failure).
int RunSnapshotStressTest();
