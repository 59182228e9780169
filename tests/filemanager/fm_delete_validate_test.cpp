// Deleting (permanently and to the Trash) and the checks made before any operation runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_validate.h"
#include "platform/os/files/trash.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using namespace FmTree;

// Makes a file the system refuses to delete, even for root: the immutable flag. false when the
// file system cannot set it.
bool SetImmutable(const std::string& path, bool on) {
  // Opening read-only is enough for both flag calls, and it matters when the flag is being
  // cleared, because Linux refuses to open an immutable file for writing.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // The flags are read first and only one bit is changed, so whatever other flags the file
    // carries survive the write back.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

TEST(FmDelete, ATreeGoesWithoutFollowingItsLinksOrOpeningItsFifos) {
  const std::string root = FreshDir("del");
  const std::string outside = root + "/outside";
  MakeDir(outside);
  WriteBytes(outside + "/precious", "stays");
  const std::string tree = root + "/tree";
  MakeDir(tree);
  MakeDir(tree + "/sub");
  WriteBytes(tree + "/sub/file", "x");
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link-out").c_str()), 0);
  ASSERT_EQ(mkfifo((tree + "/pipe").c_str(), 0600), 0);
  // Mode 0555 stops an ordinary user from unlinking entries in sub, so the delete has to get past
  // the folder's mode before it can empty it. Root would not notice the difference.
  chmod((tree + "/sub").c_str(), 0555);  // read-only folders of ours go too
  FmOperation op = Request(kFmDelete, {tree});
  std::vector<int64_t> done;
  op.ProgressCallback = [&](FmProgress* p) {
    done.push_back(p->ItemsDone);
    // The three counted entries are sub/file, sub/link-out and pipe. Folders do not add to the
    // progress total, although they get result items of their own.
    EXPECT_EQ(p->ItemsTotal, 3);
    return 1;
  };
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(ReadBytes(outside + "/precious"), "stays");
  EXPECT_EQ(done, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(r.Items.size(), 5u);  // three entries, the subfolder and the tree

  // A selected link is deleted as the link.
  ASSERT_EQ(symlink(outside.c_str(), (root + "/link").c_str()), 0);
  FmOperation link = Request(kFmDelete, {root + "/link"});
  ASSERT_EQ(RunOp(link).Status, kFmDone);
  EXPECT_FALSE(Exists(root + "/link"));
  EXPECT_TRUE(Exists(outside + "/precious"));
}

TEST(FmDelete, StopsAtAFailingItemAndBetweenEntriesOnCancel) {
  const std::string root = FreshDir("del3");
  for (const char* n : {"/one", "/two", "/three"}) WriteBytes(root + n, n);
  if (!SetImmutable(root + "/two", true)) GTEST_SKIP() << "the file system cannot make a file undeletable";
  FmOperation op = Request(kFmDelete, {root + "/one", root + "/two", root + "/three"});
  FmResult r = RunOp(op);
  // The flag comes off before the checks, so an ASSERT that returns early cannot leave an
  // undeletable file behind.
  SetImmutable(root + "/two", false);
  EXPECT_EQ(r.Status, kFmPartlyDone);
  EXPECT_FALSE(Exists(root + "/one"));
  EXPECT_TRUE(Exists(root + "/two"));
  EXPECT_TRUE(Exists(root + "/three"));
  // One item records the deletion of /one and one the failure of /two. The run stops there, so
  // /three gets no item at all.
  ASSERT_EQ(r.Items.size(), 2u);
  EXPECT_EQ(r.Items[1].Code, EPERM);
  EXPECT_EQ(r.Message, "Delete failed: Operation not permitted (errno 1)");

  SetImmutable(root + "/two", true);
  FmOperation first = Request(kFmDelete, {root + "/two", root + "/three"});
  r = RunOp(first);
  SetImmutable(root + "/two", false);
  // With /two first, nothing has been deleted when the error comes, so the status is kFmFailed and
  // not kFmPartlyDone as above.
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_TRUE(Exists(root + "/three"));

  MakeDir(root + "/many");
  for (int i = 0; i < 10; ++i) WriteBytes(root + "/many/f" + std::to_string(i), "x");
  FmOperation cancel = Request(kFmDelete, {root + "/many", root + "/three"});
  // Returning 0 asks for the cancel. It first happens when ItemsDone reaches 4, which leaves 10 -
  // 4 = 6 files in the folder, and /three is never reached.
  cancel.ProgressCallback = [](FmProgress* p) { return p->ItemsDone < 4 ? 1 : 0; };
  r = RunOp(cancel);
  EXPECT_EQ(r.Status, kFmCancelled);
  EXPECT_EQ(r.Message, "Operation cancelled by user");
  EXPECT_EQ(Snapshot(root + "/many").size(), 6u);
  EXPECT_TRUE(Exists(root + "/three"));
}

TEST(FmDelete, TheTrashTakesEachItemUnderItsOwnName) {
  const std::string root = FreshDir("trash");
  MakeDir(root + "/a");
  MakeDir(root + "/b");
  WriteBytes(root + "/a/same", "first");
  WriteBytes(root + "/b/same", "second");
  // XDG_DATA_HOME must be set before this test runs, since a std::string cannot be built from a
  // null pointer.
  const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
  // The Trash may already hold entries from elsewhere, so the names present now are remembered and
  // skipped when the new ones are counted.
  const auto earlier = Snapshot(trash + "/files");
  FmOperation op = Request(kFmDelete, {root + "/a/same", root + "/b/same"});
  op.UseRecycleBin = true;
  std::vector<std::string> journal;
  op.ItemStartCallback = [&](FmJournalItem* i) { journal.push_back("start " + i->Src); };
  op.ItemEndCallback = [&](FmJournalItem* i, int ok) { journal.push_back("end " + i->Src + std::to_string(ok)); };
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  // Items for the Trash are journalled as one batch: a single start and a single end for both
  // files, with no pair for each path.
  EXPECT_EQ(journal, (std::vector<std::string>{"start batch", "end batch1"}));
  ASSERT_EQ(r.Items.size(), 2u);
  EXPECT_TRUE(r.Items[0].Ok && r.Items[1].Ok);
  int first = 0, second = 0;
  for (const auto& [name, body] : Snapshot(trash + "/files")) {
    if (earlier.count(name)) continue;
    // Both files are called "same", so at least one must be stored under another name. They are
    // therefore recognised by content, which Snapshot gives as "file:" plus the bytes; each match
    // adds 1.
    first += body == "file:first";
    second += body == "file:second";
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(Exists(root + "/a/same"));
}

TEST(FmDelete, AnItemNoTrashCanTakeIsRefusedAndNothingIsDeleted) {
  struct stat shm {}, here {};
  const std::string root = FreshDir("notrash");
  if (stat("/dev/shm", &shm) != 0 || stat(root.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  Platform_Trash::G_TrashUidForTest = 3000000 + getpid() % 1000000;
  const std::string blocker = "/dev/shm/.Trash-" + std::to_string(Platform_Trash::G_TrashUidForTest);
  const std::string item = "/dev/shm/quorvex-fm-notrash-" + std::to_string(getpid());
  // A plain file now sits where the Trash folder of this file system would go, so that folder can
  // be neither found nor created.
  WriteBytes(blocker, "no folder");
  WriteBytes(item, "kept");
  WriteBytes(root + "/fine", "also kept");
  // /fine could be moved to the Trash and comes first. That it is still in place afterwards shows
  // that all items are checked before the first one is moved.
  FmOperation op = Request(kFmDelete, {root + "/fine", item});
  op.UseRecycleBin = true;
  const FmResult r = RunOp(op);
  EXPECT_EQ(r.Status, kFmRefused);
  EXPECT_EQ(r.Message, "Cannot move to the Trash: " + item);
  EXPECT_EQ(ReadBytes(item), "kept");
  EXPECT_EQ(ReadBytes(root + "/fine"), "also kept");
  unlink(blocker.c_str());
  unlink(item.c_str());
  // The override is a process-wide global, so it is set back for later tests. Only EXPECT is used
  // above, so a failed check still reaches this cleanup.
  Platform_Trash::G_TrashUidForTest = -1;
}

TEST(FmValidate, RefusalsInCheckOrder) {
  const std::string root = FreshDir("val");
  MakeDir(root + "/data");
  MakeDir(root + "/data/inner");
  MakeDir(root + "/data2");
  WriteBytes(root + "/data/f", "12345");
  WriteBytes(root + "/file", "x");
  ASSERT_EQ(symlink((root + "/data/inner").c_str(), (root + "/via-link").c_str()), 0);
  const std::string data = root + "/data";
  struct Case {
    FmOperation op;
    int ok;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({Request(kFmCopy, {}, root), 0, "No source paths provided"});
  // Two sources are missing, but the message names just the first.
  cases.push_back({Request(kFmCopy, {root + "/nope", root + "/nope2"}, root), 0, "Source does not exist: " + root + "/nope"});
  cases.push_back({Request(kFmCopy, {data}, ""), 0, "Destination directory is empty"});
  cases.push_back({Request(kFmCopy, {data}, root + "/file"), 0, "Destination directory does not exist: " + root + "/file"});
  cases.push_back({Request(kFmCopy, {data}, data), 0, "Destination is inside source path: " + data + " -> " + data});
  // The trailing slash does not hide that the folder lies inside the source, and the message
  // repeats the path as it was given.
  cases.push_back({Request(kFmCopy, {data}, data + "/inner/"), 0,
                   "Destination is inside source path: " + data + " -> " + data + "/inner/"});
  // By its text this destination is outside data, but via-link points to data/inner, so the check
  // has to resolve links in the destination.
  cases.push_back({Request(kFmMove, {data}, root + "/via-link"), 0,
                   "Destination is inside source path: " + data + " -> " + root + "/via-link"});
  // data2 begins with the same letters as data but is a sibling; a plain string prefix test would
  // refuse it.
  cases.push_back({Request(kFmCopy, {data}, root + "/data2"), 1, ""});
  cases.push_back({Request(kFmCopy, {root + "/via-link"}, data + "/inner"), 1, ""});  // a link is no folder
  // A sync request passes without sources, unlike the copy in the first case.
  cases.push_back({Request(kFmSync, {}), 1, ""});
  // For a rename the last argument is the full new path, not a folder to put the file in.
  cases.push_back({Request(kFmRename, {root + "/file"}, root + "/data"), 0, "Target already exists: " + root + "/data"});
  cases.push_back({Request(kFmDelete, {root + "/file"}), 1, ""});
  cases.push_back({Request(kFmCopy, {"ftp://host/x"}, root), 0, "Source does not exist: ftp://host/x"});  // no session
  cases.push_back({Request(kFmCopy, {data}, "ftp://host/pub"), 0, "Destination directory does not exist: ftp://host/pub"});
  FmOperation remoteTrash = Request(kFmDelete, {"ftp://host/x"});
  remoteTrash.UseRecycleBin = true;
  cases.push_back({remoteTrash, 0, "Trash is not supported on remote server"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.message);
    FmResult r;
    // The result starts with leftovers on purpose: validation must empty both lists even when it
    // refuses.
    r.Items.push_back({});
    r.SkippedLinks.push_back("stale");
    EXPECT_EQ(FM_ValidateOperation(&c.op, &r), c.ok);
    EXPECT_EQ(r.Message, c.message);
    EXPECT_EQ(r.Status, c.ok ? kFmDone : kFmRefused);
    EXPECT_TRUE(r.Items.empty() && r.SkippedLinks.empty());
  }
  EXPECT_EQ(FM_ValidateOperation(nullptr, nullptr), 0);
  EXPECT_EQ(Snapshot(root + "/data2").size(), 0u);  // the write probe left nothing
}

TEST(FmValidate, FreeSpaceNeedsAMarginAndSameVolumeMovesNeedNone) {
  const std::string root = FreshDir("space");
  MakeDir(root + "/to");
  WriteBytes(root + "/empty", "");
  WriteBytes(root + "/big", std::string(200000, 'b'));
  int64_t freeBytes = 0;
  std::vector<std::string> asked;
  auto withSpace = [&](FmOperation op) {
    // The hook holds freeBytes and asked by reference, so changing freeBytes later also affects
    // operations that were built earlier.
    op.FreeSpaceHook = [&](const std::string& folder) {
      asked.push_back(folder);
      return freeBytes;
    };
    return op;
  };
  FmResult r;
  freeBytes = 1023;
  FmOperation zero = withSpace(Request(kFmCopy, {root + "/empty"}, root + "/to"));
  EXPECT_EQ(FM_ValidateOperation(&zero, &r), 0);
  EXPECT_EQ(r.Message, "Insufficient disk space on destination: required 1024 bytes, available 1023 bytes");
  EXPECT_EQ(asked, (std::vector<std::string>{root + "/to"}));
  // Having exactly the required amount is enough: 1023 is refused and 1024 passes. An empty file
  // still needs 1024 bytes, while 200000 bytes need 202000, one percent more.
  freeBytes = 1024;
  EXPECT_EQ(FM_ValidateOperation(&zero, &r), 1);
  freeBytes = 202000 - 1;
  FmOperation big = withSpace(Request(kFmCopy, {root + "/big"}, root + "/to"));
  EXPECT_EQ(FM_ValidateOperation(&big, &r), 0);
  EXPECT_EQ(r.Message, "Insufficient disk space on destination: required 202000 bytes, available 201999 bytes");
  freeBytes = 0;
  FmOperation move = withSpace(Request(kFmMove, {root + "/big"}, root + "/to"));
  asked.clear();
  EXPECT_EQ(FM_ValidateOperation(&move, &r), 1) << r.Message;
  // With 0 bytes free the move still passes, and the hook was not even called, because a move
  // within one volume writes no new data.
  EXPECT_TRUE(asked.empty());
  // The first check of a started operation leaves the walk out; the worker's check counts.
  FmValidation noWalk;
  noWalk.walk = false;
  // freeBytes is still 0 here, so passing shows that the space check is left out together with the
  // walk that supplies its byte count.
  EXPECT_EQ(FmValidate(&big, &r, noWalk), 1);
  EXPECT_FALSE(noWalk.counted);
  FmValidation walk;
  freeBytes = 1 << 30;
  EXPECT_EQ(FmValidate(&big, &r, walk), 1);
  EXPECT_TRUE(walk.counted);
  EXPECT_EQ(walk.items, 1);
  // The count holds the plain file size; the margin is not part of it.
  EXPECT_EQ(walk.bytes, 200000);
  // not-yet does not exist, so the volume has to be judged from a folder above it.
  EXPECT_EQ(FM_SameVolume(root + "/big", root + "/to/not-yet"), 1);
  EXPECT_EQ(FM_IsInsidePath(root + "/data", root + "/data2"), 0);
  // For ftp addresses upper and lower case are treated as equal in the scheme, the host and the
  // path.
  EXPECT_EQ(FM_IsInsidePath("ftp://h/a", "FTP://H/A/b"), 1);
  EXPECT_EQ(FM_IsInsidePath("ftp://h/a", root), 0);
}

}  // namespace
