// The folder comparison and its plan on local trees: the classification table, the plan's edits
// and counters, empty and one-sided folders, case rules (exact paths, collisions on a case-blind
// left side through the probe's seam), a linked folder looping back, unreadable roots, which
// side is remote, and the operation a plan becomes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/tools/sync/sync_compare.h"
#include "filemanager/tools/sync/sync_walk.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using namespace FmTree;

constexpr int64_t kBase = 1700000000;  // a fixed instant: every file's time is set from it

// Fills the file with one repeated letter, so two files of equal size also have equal contents and
// only size and time tell rows apart. The nanoseconds are set to 0 so that a gap of 2 or 3 seconds
// between two files is exact.
void Put(const std::string& path, size_t size, int64_t mtime) {
  WriteBytes(path, std::string(size, 'x'));
  const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
  // A fatal assertion in a void helper returns from the helper only: the calling test records the
  // failure and goes on.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Returns the first item with exactly this path, or null. The pointer leads into plan.Items, so it
// is good only until the plan is reassigned or its items change.
const SyncPlanItem* Find(const SyncPlan& plan, const std::string& rel) {
  for (const SyncPlanItem& item : plan.Items)
    if (item.RelPath == rel) return &item;
  return nullptr;
}

class SyncCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe is a global that outlives a test. Clearing it both before and after keeps one
    // test's forced answer from deciding the case rule in the next.
    G_SyncCaseProbeForTest = nullptr;
    left_ = FreshDir("left");
    right_ = FreshDir("right");
  }
  void TearDown() override { G_SyncCaseProbeForTest = nullptr; }
  SyncPlan Compare(bool deleteOption = false) {
    SyncPlan plan;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
    // result. After a failed comparison the caller still gets the plan and has to check its items.
    EXPECT_EQ(CompareFolders(left_, right_, nullptr, nullptr, plan, deleteOption), 1);
    return plan;
  }
  std::string left_, right_;
};

TEST_F(SyncCompare, IdenticalTreesAreAllEqualWithNothingToDo) {
  for (const std::string& root : {left_, right_}) {
    MakeDir(root + "/sub");
    Put(root + "/a.txt", 10, kBase);
    Put(root + "/sub/b.txt", 20, kBase + 60);
  }
  const SyncPlan plan = Compare();
  // The folder "sub" exists on both sides but gives no item of its own: two files, two items.
  ASSERT_EQ(plan.Items.size(), 2u);
  for (const SyncPlanItem& item : plan.Items) {
    EXPECT_EQ(item.State, kSyncEqual) << item.RelPath;
    EXPECT_EQ(SyncActionLabel(item.Action), "skip");
    EXPECT_FALSE(item.Selected);
  }
  EXPECT_EQ(plan.CopyCount, 0);
  EXPECT_EQ(plan.CopyBytes, 0);
  EXPECT_EQ(plan.DeleteCount, 0);
  EXPECT_EQ(plan.EqualCount, 2);
  EXPECT_EQ(plan.TotalCount, 2);
  // The roots were passed without a final slash and come back with one, so a root and a relative
  // path can simply be joined.
  EXPECT_EQ(plan.LeftRoot, left_ + "/");
  EXPECT_EQ(plan.RightRoot, right_ + "/");
}

// One file per row: sizes and times on each side (-1: no such file), and what the plan makes of it.
struct Case {
  const char* name;
  int leftSize;
  int64_t leftTime;
  int rightSize;
  int64_t rightTime;
  int64_t state;
  const char* action;
  bool selected;
  const char* actionUnderAll;  // after "All"
};

// With equal sizes a gap of 2 seconds still counts as the same time and 3 seconds does not. Time
// is judged before size: 3 seconds newer is Newer Left even when the left file is the smaller one.
// Size decides only inside the tolerance, so 5 against 6 bytes at 2 seconds apart is Different,
// not Newer Right.
TEST_F(SyncCompare, EachPairIsClassifiedAndAllSelectsItsAction) {
  const Case cases[] = {
      {"equal_2s_older", 5, kBase, 5, kBase - 2, kSyncEqual, "skip", false, "skip"},
      {"newer_left_3s_same_size", 5, kBase, 5, kBase - 3, kSyncNewerLeft, "->", true, "->"},
      {"newer_left_3s_smaller", 5, kBase, 50, kBase - 3, kSyncNewerLeft, "->", true, "->"},
      {"different_same_time", 5, kBase, 6, kBase, kSyncDifferent, "->", true, "->"},
      {"different_2s_newer_right", 5, kBase, 6, kBase + 2, kSyncDifferent, "->", true, "->"},
      {"newer_right_3s", 5, kBase, 5, kBase + 3, kSyncNewerRight, "skip", false, "<-"},
      {"left_only", 7, kBase, -1, 0, kSyncLeftOnly, "->", true, "->"},
      {"right_only", -1, 0, 9, kBase, kSyncRightOnly, "skip", false, "<-"},
  };
  for (const Case& c : cases) {
    // A size of -1 creates no file on that side, and the time beside it is then unused.
    if (c.leftSize >= 0) Put(left_ + "/" + c.name, size_t(c.leftSize), c.leftTime);
    if (c.rightSize >= 0) Put(right_ + "/" + c.name, size_t(c.rightSize), c.rightTime);
  }
  SyncPlan plan = Compare();
  ASSERT_EQ(plan.Items.size(), std::size(cases));
  int64_t copies = 0, bytes = 0;
  for (const Case& c : cases) {
    const SyncPlanItem* item = Find(plan, c.name);
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(SyncStateLabel(item->State), SyncStateLabel(c.state)) << c.name;
    EXPECT_EQ(SyncActionLabel(item->Action), c.action) << c.name;
    EXPECT_EQ(item->Selected, c.selected) << c.name;
    // A missing side is reported as size 0, so the row's -1 is raised to 0 before comparing.
    EXPECT_EQ(item->LeftSize, std::max(c.leftSize, 0)) << c.name;
    EXPECT_EQ(item->RightSize, std::max(c.rightSize, 0)) << c.name;
    // Rows selected by default all copy to the right, so the left size is what counts: four files
    // of 5 bytes and one of 7 give 5 copies and 27 bytes.
    if (c.selected) {
      ++copies;
      bytes += c.leftSize;
    }
  }
  EXPECT_EQ(plan.CopyCount, copies);
  EXPECT_EQ(plan.CopyBytes, bytes);
  // Walk order: the left files, then the right-only ones.
  EXPECT_EQ(plan.Items.back().RelPath, "right_only");

  // "All" also takes the items that were skipped by default. Of the eight rows, seven become
  // copies, two of them leftwards.
  SyncPlanSelectAll(plan, true);
  for (const Case& c : cases) {
    const SyncPlanItem* item = Find(plan, c.name);
    EXPECT_EQ(SyncActionLabel(item->Action), c.actionUnderAll) << c.name;
    EXPECT_TRUE(item->Selected) << c.name;
  }
  // The Equal item shows as selected but does nothing; "<-" counts the right side's bytes.
  EXPECT_EQ(plan.CopyCount, int64_t(std::size(cases)) - 1);
  SyncPlanSelectAll(plan, false);
  for (const SyncPlanItem& item : plan.Items) EXPECT_EQ(SyncActionLabel(item.Action), "skip");
  EXPECT_EQ(plan.CopyCount, 0);
  // Selecting the Equal class re-copies those files.
  SyncPlanSelectClass(plan, kSyncEqual, true);
  // Only this class was selected after everything had been cleared, so the counters hold this
  // single file with its 5 bytes.
  EXPECT_EQ(SyncActionLabel(Find(plan, "equal_2s_older")->Action), "->");
  EXPECT_EQ(plan.CopyCount, 1);
  EXPECT_EQ(plan.CopyBytes, 5);
}

// Items stand for files alone. The three empty folders leave no trace in the plan, and a new
// folder shows up only through the paths of the files inside it.
TEST_F(SyncCompare, EmptyFoldersGiveNoItemAndOneSidedFoldersOneItemPerFile) {
  MakeDir(left_ + "/empty");
  MakeDir(right_ + "/empty");
  MakeDir(right_ + "/only_right_empty");
  MakeDir(left_ + "/new");
  MakeDir(left_ + "/new/deeper");
  Put(left_ + "/new/a", 1, kBase);
  Put(left_ + "/new/deeper/b", 2, kBase);
  const SyncPlan plan = Compare();
  ASSERT_EQ(plan.Items.size(), 2u);
  EXPECT_EQ(plan.Items[0].RelPath, "new/a");
  EXPECT_EQ(plan.Items[1].RelPath, "new/deeper/b");
  for (const SyncPlanItem& item : plan.Items) EXPECT_EQ(item.State, kSyncLeftOnly);
}

TEST_F(SyncCompare, ClicksCycleAndTheDeleteOptionTogglesRightOnlyItems) {
  SyncPlanItem item;
  // The cycle has three stops, so three clicks lead back to the start from any of them. Selected
  // has to follow the action: true for both copies, false for skip.
  for (int64_t start : {kSyncCopyRight, kSyncCopyLeft, kSyncSkip}) {
    item.Action = start;
    for (int i = 0; i < 3; ++i) SyncPlanCycleAction(item);
    EXPECT_EQ(item.Action, start);
    EXPECT_EQ(item.Selected, start != kSyncSkip);
  }
  // Deletion is not one of the three stops. A click on it leaves the item at skip and deselects
  // it, so clicking cannot bring the deletion back.
  item.Action = kSyncDeleteRight;
  item.Selected = true;
  SyncPlanCycleAction(item);
  EXPECT_EQ(SyncActionLabel(item.Action), "skip");
  EXPECT_FALSE(item.Selected);

  Put(right_ + "/gone1", 3, kBase);
  Put(right_ + "/gone2", 4, kBase);
  Put(left_ + "/kept", 1, kBase);
  SyncPlan plan = Compare();
  // The option touches the two right-only files; "kept" exists on the left and is not counted
  // among the deletions.
  SyncPlanSetDeleteTargetOnly(plan, true);
  EXPECT_EQ(plan.DeleteCount, 2);
  EXPECT_EQ(SyncActionLabel(Find(plan, "gone1")->Action), "del ->");
  EXPECT_TRUE(Find(plan, "gone2")->Selected);
  SyncPlanSetDeleteTargetOnly(plan, false);
  EXPECT_EQ(plan.DeleteCount, 0);
  EXPECT_EQ(SyncActionLabel(Find(plan, "gone1")->Action), "skip");
  // With the option on from the start the right-only items come planned for deletion.
  EXPECT_EQ(Compare(true).DeleteCount, 2);
}

// The two readme spellings stay two items, one for each side, whatever the probe answers, because
// pairing compares paths exactly. The probe only decides whether two names on the right are
// reported as colliding.
TEST_F(SyncCompare, PathsMatchExactlyAndCaseCollisionsNeedACaseBlindLeftSide) {
  Put(left_ + "/Readme.txt", 1, kBase);
  Put(right_ + "/README.TXT", 1, kBase);
  G_SyncCaseProbeForTest = [](const std::string&) { return 0; };
  EXPECT_EQ(Compare().Items.size(), 2u);
  G_SyncCaseProbeForTest = nullptr;
  // With the probe cleared the real folder is asked, so this check runs only where the file system
  // tells case apart.
  if (!SyncFolderIgnoresCase(left_)) {
    EXPECT_EQ(Compare().Items.size(), 2u);  // ext4 and the like
  }

  // Both spellings have to exist as two separate files, which takes a temp folder on a file system
  // that tells case apart.
  Put(right_ + "/a.txt", 2, kBase);
  Put(right_ + "/A.txt", 3, kBase);
  G_SyncCaseProbeForTest = [](const std::string&) { return 1; };
  SyncPlan plan = Compare();
  // "a.txt" is walked first: "A.txt" collides with it.
  ASSERT_FALSE(plan.Items.empty());
  // This refers into plan.Items and must not be read once the plan is assigned again further down.
  const SyncPlanItem& collision = plan.Items.front();
  EXPECT_EQ(collision.RelPath, "A.txt");
  EXPECT_EQ(collision.State, kSyncRightOnly);
  EXPECT_EQ(SyncActionLabel(collision.Action), "skip");
  EXPECT_FALSE(collision.Selected);
  EXPECT_TRUE(collision.HasWarning);
  EXPECT_EQ(collision.Warning, "Case collision: collapses locally with 'a.txt'");
  // Letters beyond ASCII fold too.
  Put(right_ + "/\xC3\xA9t\xC3\xA9.txt", 1, kBase);  // "été.txt"
  Put(right_ + "/\xC3\x89T\xC3\x89.txt", 1, kBase);  // "ÉTÉ.txt"
  plan = Compare();
  // Six files and six items: the two readme spellings, the two of "a.txt" and the two accented
  // ones. Colliding items come first in the plan, and the spelling walked first keeps its ordinary
  // item.
  ASSERT_EQ(plan.Items.size(), 6u);
  EXPECT_EQ(plan.Items[1].RelPath, "\xC3\xA9t\xC3\xA9.txt");
  EXPECT_EQ(plan.Items[1].Warning, "Case collision: collapses locally with '\xC3\x89T\xC3\x89.txt'");
  // Each bulk edit in turn tries to give the collision an action, and it stays at skip. On a
  // case-blind left side both names would land on one file. Its partner "a.txt" is an ordinary
  // right-only item and does become a deletion.
  SyncPlanSetDeleteTargetOnly(plan, true);
  SyncPlanSelectAll(plan, true);
  SyncPlanSelectClass(plan, kSyncRightOnly, true);
  EXPECT_EQ(SyncActionLabel(plan.Items.front().Action), "skip");
  EXPECT_EQ(SyncActionLabel(Find(plan, "a.txt")->Action), "del ->");
}

TEST_F(SyncCompare, ALinkedFolderPointingBackIsNotEntered) {
  MakeDir(left_ + "/sub");
  Put(left_ + "/sub/f", 1, kBase);
  // The target is relative to the link's own folder, so "loop" leads to the left root. Entering it
  // would list the same file again as "sub/loop/sub/f", and so on down.
  ASSERT_EQ(symlink("..", (left_ + "/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink("f", (left_ + "/sub/file_link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (left_ + "/dangling").c_str()), 0);
  // A pipe has no contents to compare, and opening one for reading can block until a writer comes.
  // Like the dangling link, it must not appear among the entries.
  ASSERT_EQ(mkfifo((left_ + "/pipe").c_str(), 0644), 0);
  std::vector<SyncWalkEntry> entries;
  ASSERT_EQ(SyncWalkLocal(left_, entries), 1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].RelPath, "sub/f");
  EXPECT_EQ(entries[1].RelPath, "sub/file_link");
  EXPECT_EQ(entries[1].Size, 1);
}

TEST_F(SyncCompare, AnUnreadableRootFailsAndKeepsTheRoots) {
  SyncPlan plan;
  Put(left_ + "/a", 1, kBase);
  EXPECT_EQ(CompareFolders(left_, right_ + "/missing", nullptr, nullptr, plan, false), 0);
  // The left side does hold a file, yet no item is left behind. Otherwise an unreadable right side
  // would look like an empty one, with everything to be copied.
  EXPECT_TRUE(plan.Items.empty());
  EXPECT_EQ(plan.RightRoot, right_ + "/missing/");
  // A cancel flag that is already set gives 0, the same result as a failure.
  std::atomic<bool> cancel{true};
  EXPECT_EQ(CompareFolders(left_, right_, nullptr, nullptr, plan, false, &cancel), 0);
  // A local path is local whatever it begins with; only a session or an FTP URL is remote.
  EXPECT_FALSE(SyncSideIsRemote("/srv/data", nullptr));
  EXPECT_TRUE(SyncSideIsRemote("ftp://host/pub/", nullptr));
  EXPECT_TRUE(SyncSideIsRemote("ftps://host/", nullptr));
  std::vector<SyncWalkEntry> entries;
  EXPECT_EQ(SyncWalkRemote(nullptr, "/pub", entries), 0);
}

TEST_F(SyncCompare, TheOperationHasEveryCopyBeforeAnyDeletion) {
  SyncPlan plan;
  plan.LeftRoot = "/l/";
  plan.RightRoot = "/r/";
  // Left and right get different sizes and times (1 and 11, 2 and 22), so the values in a finished
  // operation show which side they were taken from.
  auto add = [&](const char* rel, int64_t state, int64_t action, bool selected) {
    SyncPlanItem item;
    item.RelPath = rel;
    item.LeftSize = 1;
    item.LeftModified = 11;
    item.RightSize = 2;
    item.RightModified = 22;
    item.State = state;
    item.Action = action;
    item.Selected = selected;
    plan.Items.push_back(item);
  };
  // The deletions are put around the copies on purpose: the order checked below has to come from
  // the building step, not from the plan.
  add("gone", kSyncRightOnly, kSyncDeleteRight, true);
  add("new", kSyncLeftOnly, kSyncCopyRight, true);
  add("back", kSyncNewerRight, kSyncCopyLeft, true);
  add("unselected", kSyncLeftOnly, kSyncCopyRight, false);
  add("sub/gone2", kSyncRightOnly, kSyncDeleteRight, true);
  FmOperation op;
  // Without the option the deletions stay out.
  EXPECT_EQ(BuildSyncOperation(&plan, &op), 2);
  plan.DeleteTargetOnly = true;
  // The same operation is filled a second time. Two copies and two deletions make 4, the
  // unselected item stays out, and the items of the first build are not kept.
  ASSERT_EQ(BuildSyncOperation(&plan, &op), 4);
  EXPECT_EQ(op.Kind, kFmSync);
  EXPECT_EQ(op.Policy, kFmOverwrite);
  EXPECT_TRUE(op.SrcPaths.empty());
  EXPECT_EQ(op.SyncItems[0].Src, "/l/new");
  EXPECT_EQ(op.SyncItems[0].Dst, "/r/new");
  EXPECT_EQ(op.SyncItems[0].Size, 1);
  // A leftward copy swaps the roots: the source lies under the right one, and the time 22 is the
  // right file's.
  EXPECT_EQ(op.SyncItems[1].Src, "/r/back");
  EXPECT_EQ(op.SyncItems[1].Dst, "/l/back");
  EXPECT_EQ(op.SyncItems[1].Modified, 22);
  EXPECT_TRUE(op.SyncItems[2].Delete);
  // A deletion carries its target alone. Among themselves the deletions keep the plan's order,
  // "gone" before "sub/gone2".
  EXPECT_EQ(op.SyncItems[2].Dst, "/r/gone");
  EXPECT_EQ(op.SyncItems[2].Src, "");
  EXPECT_EQ(op.SyncItems[3].Dst, "/r/sub/gone2");
  // The journal keeps the items in running order.
  const FmJson doc = FmJournalDocument(op, "op_test", 0);
  ASSERT_TRUE(doc.contains("sync_items"));
  ASSERT_EQ(doc["sync_items"].size(), 4u);
  EXPECT_EQ(doc["sync_items"][1]["dst"], "/l/back");
  EXPECT_EQ(doc["sync_items"][2]["del"], 1);
  EXPECT_EQ(BuildSyncOperation(nullptr, &op), 0);
  EXPECT_EQ(BuildSyncOperation(&plan, nullptr), 0);
}

TEST(SyncPlanTexts, LabelsAndRelativePaths) {
  EXPECT_EQ(SyncStateLabel(0), "Unknown");
  EXPECT_EQ(SyncStateLabel(kSyncNewerRight), "Newer Right");
  EXPECT_EQ(SyncActionLabel(kSyncDeleteLeft), "del <-");
  // An unknown action gives an empty label, whereas an unknown state gives a word.
  EXPECT_EQ(SyncActionLabel(9), "");
  // Backslashes count as separators, runs of separators shrink to one, and those at either end go.
  // A path of separators alone therefore ends up empty.
  EXPECT_EQ(NormalizeSyncRelPath("\\\\a\\b/c//"), "a/b/c");
  EXPECT_EQ(NormalizeSyncRelPath("///"), "");
}

}  // namespace
