// Bulk rewrites recorded as snapshot files, and the files' lifetime.
#include "core/buffer/undo_snapshots.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/undo_history.h"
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
  if (!RestoreSnapshot(pt, a)) return false;
  RecordSnapshot(pt, b, a, oldLength, keep);
  if (before) *before = b;
  if (after) *after = a;
  return true;
}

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
  EXPECT_EQ(before.rfind(SnapshotFolder() + "/qv_snap_t_", 0), 0u) << before;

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
