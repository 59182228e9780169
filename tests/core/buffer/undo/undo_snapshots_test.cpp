// Bulk rewrites recorded as snapshot files, and the files' lifetime.
#include "core/buffer/undo/undo_snapshots.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::U;

bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

// One bulk rewrite the way its callers make it: before, after, restore, record.
bool BulkRewrite(PieceTable& pt, const std::u16string& newText, int64_t keep, std::string* before = nullptr,
                 std::string* after = nullptr) {
  std::string b;
  if (!SaveSnapshot(pt, "t", b)) return false;
  const std::string a = SnapshotTempPath("t");
  PieceTable next;
  SetText(next, newText, "", 1);
  if (!SaveToFile(next, a)) return false;
  const int64_t oldLength = GetLength(pt);
  auto beforeIndex = KeepSnapshotIndex(pt, b);
  if (!RestoreSnapshot(pt, a)) return false;
  RecordSnapshot(pt, b, a, oldLength, keep, std::move(beforeIndex));
  if (before) *before = b;
  if (after) *after = a;
  return true;
}

// The tables a fresh open of `path` gives: the text, its line starts, checkpoints and kinds.
::testing::AssertionResult SameAsFreshOpen(const PieceTable& pt, const std::string& path) {
  PieceTable fresh;
  if (InitFromMappedFile(fresh, path) != 1) return ::testing::AssertionFailure() << "cannot open " << path;
  if (GetText(pt, 0, pt.length) != GetText(fresh, 0, fresh.length)) return ::testing::AssertionFailure() << "text";
  if (pt.lineStarts.Flat() != fresh.lineStarts.Flat() || pt.lineCount != fresh.lineCount)
    return ::testing::AssertionFailure() << "line starts";
  if (pt.checkpoints != fresh.checkpoints || pt.textStart != fresh.textStart || pt.charTotal != fresh.charTotal)
    return ::testing::AssertionFailure() << "checkpoints";
  if (pt.lineEndingKind != fresh.lineEndingKind || pt.isAscii != fresh.isAscii)
    return ::testing::AssertionFailure() << "kinds";
  for (int64_t line = 0; line < fresh.lineCount; line += 97)
    if (GetLineText(pt, line) != GetLineText(fresh, line)) return ::testing::AssertionFailure() << "line " << line;
  return ::testing::AssertionSuccess();
}

struct SmallLineBlocks {
  size_t saved = G_LineBlockSize;
  SmallLineBlocks() { G_LineBlockSize = 4; }
  ~SmallLineBlocks() { G_LineBlockSize = saved; }
};

TEST(UndoSnapshots, UndoAndRedoReloadTheFiles) {
  PieceTable pt;
  SetText(pt, U("a,b\nc,d\n"), "", 1);
  std::string before, after;
  ASSERT_TRUE(BulkRewrite(pt, U("c,d\na,b\n"), 5, &before, &after));
  EXPECT_TRUE(Consistent(pt, U("c,d\na,b\n")));
  EXPECT_EQ(pt.mapped, 1);
  EXPECT_EQ(pt.modified, 1);
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("a,b\nc,d\n")));
  ASSERT_EQ(Redo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("c,d\na,b\n")));

  // The folder and the files are ours alone.
  struct stat st {};
  ASSERT_EQ(stat(SnapshotFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(before.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(before.rfind(SnapshotFolder() + "/qv_snap_" + std::to_string(getpid()) + "_t_", 0), 0u) << before;

  // A second rewrite of the unchanged document shares the previous after file.
  std::string before2;
  ASSERT_TRUE(BulkRewrite(pt, U("x\n"), 5, &before2));
  EXPECT_EQ(before2, after);
  Undo(pt);
  EXPECT_TRUE(Consistent(pt, U("c,d\na,b\n")));
  Free(pt);
  EXPECT_FALSE(Exists(before));
  EXPECT_FALSE(Exists(after));
}

// A step undone and then replaced by a new edit leaves no file behind, unless the new step starts
// from it.
TEST(UndoSnapshots, ReplacedStepsTakeTheirFiles) {
  PieceTable pt;
  SetText(pt, U("v0\n"), "", 1);
  std::string s0, a1;
  ASSERT_TRUE(BulkRewrite(pt, U("v1\n"), 5, &s0, &a1));
  ASSERT_EQ(Undo(pt), 1);
  std::string shared, a2;
  ASSERT_TRUE(BulkRewrite(pt, U("v2\n"), 5, &shared, &a2));
  EXPECT_EQ(shared, s0);  // the unchanged text shares the file it stands on
  EXPECT_TRUE(Exists(s0));
  EXPECT_FALSE(Exists(a1));
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("v0\n")));
  InsertText(pt, 0, U("x"));  // a plain edit drops the redo step and both its files
  EXPECT_FALSE(Exists(a2));
  EXPECT_FALSE(Exists(s0));
  EXPECT_TRUE(Consistent(pt, U("xv0\n")));  // the text still reads from its mapping
  std::string s1;
  ASSERT_TRUE(BulkRewrite(pt, U("v3\n"), 5, &s1));
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("xv0\n")));
  Free(pt);
  EXPECT_FALSE(Exists(s1));
}

TEST(UndoSnapshots, KeepCountDropsTheOldestBeforeFile) {
  PieceTable pt;
  SetText(pt, U("v0"), "", 1);
  std::string first;
  ASSERT_TRUE(BulkRewrite(pt, U("v1"), 2, &first));
  ASSERT_TRUE(BulkRewrite(pt, U("v2"), 2));
  ASSERT_TRUE(BulkRewrite(pt, U("v3"), 2));
  EXPECT_EQ(pt.undoList.size(), 2u);
  EXPECT_FALSE(Exists(first));
  Undo(pt);
  Undo(pt);
  EXPECT_TRUE(Consistent(pt, U("v1")));
  EXPECT_EQ(Undo(pt), 0);
}

TEST(UndoSnapshots, ANewEditDeletesTheRedoAfterFiles) {
  PieceTable pt;
  SetText(pt, U("one"), "", 1);
  std::string after;
  ASSERT_TRUE(BulkRewrite(pt, U("two"), 3, nullptr, &after));
  Undo(pt);
  EXPECT_TRUE(Exists(after));
  InsertText(pt, 0, U("!"));
  EXPECT_FALSE(Exists(after));
  EXPECT_TRUE(pt.redoList.empty());
}

TEST(UndoSnapshots, FilesOutsideTheFolderAreNeverDeleted) {
  // The user's file is mapped and shared as the before snapshot: it must survive everything.
  const std::string mine = QuorvexTest::TempDir() + "/mine.csv";
  TextStoreTest::WriteFile(mine, "h1,h2\n1,2\n");
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, mine), 1);
  std::string before;
  ASSERT_TRUE(BulkRewrite(pt, U("h1,h2\n2,1\n"), 1, &before));
  EXPECT_EQ(before, mine);
  ASSERT_TRUE(BulkRewrite(pt, U("h1,h2\n"), 1));  // drops the first record
  Free(pt);
  EXPECT_TRUE(Exists(mine));
  EXPECT_FALSE(IsSnapshotFile(mine));
  EXPECT_FALSE(IsSnapshotFile(SnapshotFolder() + "/../mine.csv"));
  EXPECT_FALSE(IsSnapshotFile(SnapshotFolder() + "/missing.tmp"));

  // A document whose start was deleted is no longer its file: the snapshot is a copy.
  PieceTable cut;
  ASSERT_EQ(InitFromMappedFile(cut, mine), 1);
  DeleteRange(cut, 0, 3);
  std::string copy;
  ASSERT_EQ(SaveSnapshot(cut, "t", copy), 1);
  EXPECT_NE(copy, mine);
  EXPECT_EQ(TextStoreTest::ReadFile(copy), "h2\n1,2\n");
  EXPECT_EQ(cut.sourcePath, mine);  // taking a snapshot does not change the document
  EXPECT_EQ(cut.modified, 1);
  unlink(copy.c_str());
}

// Undo and redo of a mapped text take the tables the step kept instead of reading the file, and
// they are exactly what reading it gives: BOM, CR LF, a lone CR, surrogate pairs past several
// checkpoints, many line blocks, undone and redone twice.
TEST(UndoSnapshots, KeptTablesMatchAFreshRead) {
  SmallLineBlocks small;
  std::string bytes = "\xEF\xBB\xBFid,name\r\n";
  for (int i = 0; i < 2000; ++i)
    bytes += std::to_string(i) + (i % 7 ? ",caf\xC3\xA9" : ",\xF0\x9F\x98\x80x") + (i % 50 == 3 ? "\r" : "\r\n");
  const std::string mine = QuorvexTest::TempDir() + "/kept.csv";
  TextStoreTest::WriteFile(mine, bytes);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, mine), 1);
  ASSERT_GT(pt.checkpoints.size(), 3u);
  EXPECT_EQ(KeepSnapshotIndex(pt, mine + ".other"), nullptr);  // only the file the text stands on

  std::string before, after;
  ASSERT_TRUE(BulkRewrite(pt, U("id,name\r\n1,\xF0\x9F\x98\x80\r\n2,b\r\n"), 5, &before, &after));
  EXPECT_EQ(before, mine);
  ASSERT_NE(pt.undoList.back().beforeIndex, nullptr);
  ASSERT_NE(pt.undoList.back().afterIndex, nullptr);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Undo(pt), 1);
    EXPECT_TRUE(SameAsFreshOpen(pt, mine)) << round;
    ASSERT_EQ(Redo(pt), 1);
    EXPECT_TRUE(SameAsFreshOpen(pt, after)) << round;
  }
  // Edits after the step are undone first; the step's tables still fit its file.
  InsertText(pt, 0, U("x"));
  EXPECT_EQ(KeepSnapshotIndex(pt, after), nullptr);  // an edited text is not its file
  ASSERT_EQ(Undo(pt), 1);
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(SameAsFreshOpen(pt, mine));
  Free(pt);
  unlink(mine.c_str());
}

// A before file changed on disk after the step is read again, not taken from the kept tables.
TEST(UndoSnapshots, AFileChangedBehindTheStepIsReadAgain) {
  const std::string mine = QuorvexTest::TempDir() + "/changed.csv";
  TextStoreTest::WriteFile(mine, "h\n1\n2\n");
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, mine), 1);
  ASSERT_TRUE(BulkRewrite(pt, U("h\n"), 5));
  ASSERT_NE(pt.undoList.back().beforeIndex, nullptr);
  TextStoreTest::WriteFile(mine, "h\n10\n20\n30\n");
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("h\n10\n20\n30\n")));
  Free(pt);
  unlink(mine.c_str());
}

TEST(UndoSnapshots, AFailedRestoreLeavesTheDocumentAlone) {
  PieceTable pt;
  SetText(pt, U("stay"), "", 1);
  const int64_t gen = pt.generation;
  EXPECT_EQ(RestoreSnapshot(pt, ""), 0);
  EXPECT_EQ(RestoreSnapshot(pt, SnapshotFolder() + "/none.tmp"), 0);
  EXPECT_EQ(RestoreSnapshot(pt, QuorvexTest::TempDir()), 0);  // a folder cannot be mapped
  EXPECT_TRUE(Consistent(pt, U("stay")));
  EXPECT_EQ(pt.generation, gen);
}

}  // namespace

namespace {

void Put(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  (void)!write(fd, "x", 1);
  close(fd);
}

// How a snapshot's owner is found: running, ended and reaped, or ended and not yet reaped by its
// parent (a zombie: its id still answers kill(pid, 0)).
enum class OwnerState { kRunning, kEnded, kZombie };

// A child process that names a snapshot file of its own and then
// either ends at once or waits until the pipe closes. Answers its pid and the file's path.
pid_t SnapshotOwner(OwnerState state, std::string* file, int* releaseFd) {
  const bool stayAlive = state == OwnerState::kRunning;
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(release[1]);
    const std::string path = SnapshotTempPath("bulk");
    Put(path);
    (void)!write(ready[1], path.c_str(), path.size());
    close(ready[1]);
    char byte;
    if (stayAlive) (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char buffer[4096];
  const ssize_t n = read(ready[0], buffer, sizeof buffer);
  close(ready[0]);
  *file = n > 0 ? std::string(buffer, size_t(n)) : std::string();
  if (stayAlive) {
    *releaseFd = release[1];
  } else {
    close(release[1]);
    siginfo_t info{};
    if (state == OwnerState::kZombie) waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);  // left unreaped
    else waitpid(pid, nullptr, 0);
  }
  return pid;
}

}  // namespace

TEST(UndoSnapshots, StartUpRemovesTheSnapshotsNoLiveProgramOwns) {
  ASSERT_FALSE(SnapshotFolder().empty());
  const std::string mine = SnapshotTempPath("bulk");
  Put(mine);
  // What a killed run of an older build left: no owner at all.
  const std::string unowned = SnapshotFolder() + "/qv_snap_bulk_12_3_456.tmp";
  Put(unowned);
  std::string deadFile, liveFile, zombieFile;
  int release = -1;
  const pid_t dead = SnapshotOwner(OwnerState::kEnded, &deadFile, &release);
  const pid_t zombie = SnapshotOwner(OwnerState::kZombie, &zombieFile, &release);
  const pid_t live = SnapshotOwner(OwnerState::kRunning, &liveFile, &release);
  ASSERT_GT(dead, 0);
  ASSERT_GT(zombie, 0);
  ASSERT_GT(live, 0);
  ASSERT_TRUE(Exists(deadFile) && Exists(liveFile) && Exists(zombieFile)) << deadFile << " " << liveFile;
  ASSERT_EQ(kill(zombie, 0), 0) << "the ended child's id is still taken";

  EXPECT_EQ(RemoveOrphanedSnapshots(), 3);
  waitpid(zombie, nullptr, 0);
  EXPECT_FALSE(Exists(deadFile)) << "its program was killed";
  EXPECT_FALSE(Exists(zombieFile)) << "its program has ended, only its exit status waits";
  EXPECT_FALSE(Exists(unowned));
  EXPECT_TRUE(Exists(liveFile)) << "its program still runs";
  EXPECT_TRUE(Exists(mine));

  close(release);
  waitpid(live, nullptr, 0);
  EXPECT_EQ(RemoveOrphanedSnapshots(), 1);
  EXPECT_FALSE(Exists(liveFile));
  EXPECT_TRUE(Exists(mine));
  unlink(mine.c_str());
}
