// Copy, move and rename of local items through the operation driver: conflicts, cancels, trees
// with links and special files, moves across volumes, and renames.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/files/regular_file_copy.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"

namespace {

using namespace FmTree;

// A second file system for the moves across volumes, or "" (the test then skips).
std::string OtherVolume(const std::string& here) {
  struct stat a {}, b {};
  // A different st_dev means another file system, where a plain rename cannot work and a move has
  // to copy and then delete.
  if (stat("/dev/shm", &a) != 0 || stat(here.c_str(), &b) != 0 || a.st_dev == b.st_dev) return {};
  char name[] = "/dev/shm/quorvex-fm-XXXXXX";
  // mkdtemp writes the final name into the array, so it cannot be a constant string. The folder
  // lies outside the test's root, and the caller has to remove it.
  return mkdtemp(name) ? name : "";
}

// A folder with this mode and, when given (not -1), this modification time.
void ExpectFolder(const std::string& path, mode_t mode, time_t mtime = -1) {
  struct stat st {};
  // An ASSERT in a helper leaves the helper and not the test, so the caller goes on after a
  // failure here.
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
  // The mask 07777 also compares the set-id and sticky bits, so an extra bit fails as well.
  EXPECT_EQ(st.st_mode & 07777, mode) << path;
  if (mtime >= 0) {
    EXPECT_EQ(st.st_mtime, mtime) << path;
  }
}

// Each test gets a fresh root with an empty src and dst. other_ stays empty unless a test asks for
// a second file system; that folder is not under root_, so TearDown deletes it.
class FmCopyMove : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshDir("ops");
    src_ = root_ + "/src";
    dst_ = root_ + "/dst";
    MakeDir(src_);
    MakeDir(dst_);
    // 8 << 20 is 8388608 bytes (8 MiB). The chunk size is global and the cancel test lowers it, so
    // it is set on the way in and again on the way out.
    Platform_Files::G_FileCopyChunkBytes = 8 << 20;
  }
  void TearDown() override {
    Platform_Files::G_FileCopyChunkBytes = 8 << 20;
    if (!other_.empty()) {
      EXPECT_EQ(system(("rm -rf '" + other_ + "'").c_str()), 0);
    }
  }
  // The source tree m (a, sub/b) and a second file system for its move; false without one.
  bool SourceTreeAndOtherVolume() {
    // Kept in the member at once, so TearDown removes the folder even when a later step fails.
    other_ = OtherVolume(root_);
    if (other_.empty()) return false;
    MakeDir(src_ + "/m");
    MakeDir(src_ + "/m/sub");
    WriteBytes(src_ + "/m/a", "aaa");
    WriteBytes(src_ + "/m/sub/b", "bbb");
    return true;
  }
  std::string root_, src_, dst_, other_;
};

TEST_F(FmCopyMove, CopiesFilesAndTreesWithProgressTotals) {
  WriteBytes(src_ + "/a.txt", "alpha");
  MakeDir(src_ + "/tree");
  MakeDir(src_ + "/tree/deep");
  WriteBytes(src_ + "/tree/b.bin", std::string(1000, 'b'));
  WriteBytes(src_ + "/tree/deep/c", "");
  // A mode unlike the usual 0755, so that a folder copied without its mode is noticed below.
  chmod((src_ + "/tree/deep").c_str(), 0750);
  // Both the tree and the target are given with a trailing slash, which must not change where the
  // items land.
  FmOperation op = Request(kFmCopy, {src_ + "/a.txt", src_ + "/tree/"}, dst_ + "/");
  std::vector<FmProgress> seen;
  // The struct is copied at each call so that the last totals can be read after the run. Returning
  // 1 lets the run go on; the cancel tests return 0.
  op.ProgressCallback = [&](FmProgress* p) {
    seen.push_back(*p);
    return 1;
  };
  std::vector<std::string> journal;
  op.ItemStartCallback = [&](FmJournalItem* i) {
    journal.push_back("start " + i->Src.substr(root_.size()) + (i->TargetExistedBefore ? " existed" : ""));
  };
  op.ItemEndCallback = [&](FmJournalItem* i, int ok) { journal.push_back("end " + i->Dst.substr(root_.size()) + " " + std::to_string(ok)); };
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(dst_), Snapshot(src_));
  struct stat st {};
  ASSERT_EQ(stat((dst_ + "/tree/deep").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  ASSERT_FALSE(seen.empty());
  // The three items are the files a.txt, b.bin and c; the folders tree and deep are not counted.
  // The bytes are 5 + 1000 + 0 = 1005.
  EXPECT_EQ(seen.back().ItemsTotal, 3);
  EXPECT_EQ(seen.back().BytesTotal, 1005);
  EXPECT_EQ(seen.back().BytesDone, 1005);
  EXPECT_EQ(r.Items.size(), 3u);
  // One start and one end for each of the three files. The end of an item comes before the start
  // of the next, which the second entry shows.
  EXPECT_EQ(journal.size(), 6u);
  EXPECT_EQ(journal.front(), "start /src/a.txt");
  EXPECT_EQ(journal[1], "end /dst/a.txt 1");
}

TEST_F(FmCopyMove, ConflictAnswersKeepSkipOverwriteAndCancel) {
  WriteBytes(src_ + "/one", "new one");
  WriteBytes(src_ + "/two", "new two");
  WriteBytes(dst_ + "/one", "old one");
  struct Case {
    int64_t policy;
    int64_t answer;  // of the callback, for policy 1
    int64_t status;
    const char* one;
    bool twoCopied;
  };
  // kFmKeep makes the conflict a failure that ends the run, so two is not copied. A skip or an
  // overwrite goes on to two. With kFmAsk the callback's answer decides, and a cancel also stops
  // before two.
  const Case cases[] = {
      {kFmKeep, 0, kFmFailed, "old one", false},    {kFmAsk, kFmSkip, kFmDone, "old one", true},
      {kFmSkip, 0, kFmDone, "old one", true},       {kFmOverwrite, 0, kFmDone, "new one", true},
      {kFmAsk, kFmOverwrite, kFmDone, "new one", true}, {kFmAsk, kFmCancel, kFmCancelled, "old one", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.policy) + "/" + std::to_string(c.answer));
    // The rounds share dst, so the old target is written again and the copy of two is removed
    // before each one.
    WriteBytes(dst_ + "/one", "old one");
    unlink((dst_ + "/two").c_str());
    FmOperation op = Request(kFmCopy, {src_ + "/one", src_ + "/two"}, dst_, c.policy);
    int asked = 0;
    op.ConflictCallback = [&](const std::string& s, const std::string& d, int64_t ss, int64_t, int64_t ds, int64_t) {
      ++asked;
      EXPECT_EQ(s, src_ + "/one");
      EXPECT_EQ(d, dst_ + "/one");
      // "new one" and "old one" are both 7 bytes long; the sizes arrive as source first, then
      // target.
      EXPECT_EQ(ss, 7);
      EXPECT_EQ(ds, 7);
      return c.answer;
    };
    const FmResult r = RunOp(op);
    EXPECT_EQ(r.Status, c.status) << r.Message;
    // Only one has a target in the way, so the question comes once under kFmAsk and not at all
    // under a fixed policy.
    EXPECT_EQ(asked, c.policy == kFmAsk ? 1 : 0);
    EXPECT_EQ(ReadBytes(dst_ + "/one"), c.one);
    EXPECT_EQ(Exists(dst_ + "/two"), c.twoCopied);
    if (c.policy == kFmKeep) {
      ASSERT_EQ(r.Items.size(), 1u);
      EXPECT_EQ(r.Items[0].Code, EEXIST);
      EXPECT_EQ(r.Items[0].Message, "File already exists: " + dst_ + "/one");
    }
    if (c.answer == kFmSkip || c.policy == kFmSkip) {
      ASSERT_EQ(r.Items.size(), 2u);
      // A skipped item counts as a success and can be told from a copied one by its message.
      EXPECT_TRUE(r.Items[0].Ok);
      EXPECT_EQ(r.Items[0].Message, "Skipped (exists)");
    }
    if (c.answer == kFmCancel) {
      // A cancel given as the answer to the question leaves no item result, unlike a cancel in the
      // middle of a file, which lists the item with ECANCELED.
      EXPECT_TRUE(r.Items.empty());
      EXPECT_EQ(r.Message, "Operation cancelled by user");
    }
    EXPECT_EQ(Snapshot(dst_).size(), c.twoCopied ? 2u : 1u);  // no temp left beside
  }
}

TEST_F(FmCopyMove, ACancelMidFileLeavesNoPartialTarget) {
  WriteBytes(src_ + "/big", std::string(100000, 'x'));
  WriteBytes(dst_ + "/big-existing", "old");
  // Small chunks let the cancel fall inside the file: the first multiple of 4096 to reach 40000 is
  // 40960, well short of the 100000 bytes.
  Platform_Files::G_FileCopyChunkBytes = 4096;
  for (const char* target : {"big", "big-existing"}) {
    SCOPED_TRACE(target);
    FmOperation op = Request(kFmCopy, {src_ + "/big"}, dst_, kFmOverwrite);
    // The second round renames the source so that its target is the file already there. That
    // covers both cases: a new target must not appear, and an old one must keep its bytes.
    if (std::string(target) == "big-existing") {
      rename((src_ + "/big").c_str(), (src_ + "/big-existing").c_str());
      op.SrcPaths = {src_ + "/big-existing"};
    }
    op.ProgressCallback = [](FmProgress* p) { return p->BytesDone >= 40000 ? 0 : 1; };
    const FmResult r = RunOp(op);
    EXPECT_EQ(r.Status, kFmCancelled);
    EXPECT_EQ(r.Message, "Operation cancelled by user");
    ASSERT_EQ(r.Items.size(), 1u);
    EXPECT_EQ(r.Items[0].Code, ECANCELED);
    EXPECT_EQ(r.Items[0].Message, "Cancelled");
  }
  // big is absent and big-existing still reads "old", so an unfinished copy never shows under the
  // target's name.
  EXPECT_EQ(Snapshot(dst_), (std::map<std::string, std::string>{{"/big-existing", "file:old"}}));
}

// What `cp -a` does: a link inside a tree is copied as the link (never followed), a FIFO as a
// FIFO, each with its mode and times.
TEST_F(FmCopyMove, TreesCopyLinksAndSpecialFilesAsThemselvesAndMergeIntoAnExistingFolder) {
  const std::string outside = root_ + "/outside";
  MakeDir(outside);
  WriteBytes(outside + "/secret", "never copied through the link");
  MakeDir(src_ + "/t");
  WriteBytes(src_ + "/t/file", "f");
  ASSERT_EQ(symlink(outside.c_str(), (src_ + "/t/link-out").c_str()), 0);
  ASSERT_EQ(mkfifo((src_ + "/t/pipe").c_str(), 0640), 0);
  // A fixed time in the past: a copy that merely took the current time would fail the checks
  // below.
  const struct timespec when[2] = {{1500000000, 0}, {1500000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (src_ + "/t/pipe").c_str(), when, 0), 0);
  // AT_SYMLINK_NOFOLLOW sets the time of the link itself; without it the call would change the
  // outside folder.
  ASSERT_EQ(utimensat(AT_FDCWD, (src_ + "/t/link-out").c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
  // The target folder exists and holds a file the source lacks, so the copy has to merge and leave
  // kept alone.
  MakeDir(dst_ + "/t");
  WriteBytes(dst_ + "/t/kept", "was here");
  FmOperation op = Request(kFmCopy, {src_ + "/t"}, dst_);
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(Snapshot(dst_), (std::map<std::string, std::string>{{"/t", "dir"},
                                                                {"/t/file", "file:f"},
                                                                {"/t/kept", "file:was here"},
                                                                {"/t/link-out", "link:" + outside},
                                                                {"/t/pipe", "special"}}));
  EXPECT_TRUE(r.SkippedLinks.empty());
  struct stat st {};
  // lstat describes the entry itself. stat would follow link-out below and read the time of the
  // outside folder.
  ASSERT_EQ(lstat((dst_ + "/t/pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  ASSERT_EQ(lstat((dst_ + "/t/link-out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);

  // A selected link is copied as the link.
  FmOperation link = Request(kFmCopy, {src_ + "/t/link-out"}, dst_);
  ASSERT_EQ(RunOp(link).Status, kFmDone);
  EXPECT_EQ(Snapshot(dst_)["/link-out"], "link:" + outside);
  // A selected FIFO is refused before anything happens.
  FmOperation pipe = Request(kFmCopy, {src_ + "/t/pipe"}, dst_);
  const FmResult refused = RunOp(pipe);
  EXPECT_EQ(refused.Status, kFmRefused);
  EXPECT_EQ(refused.Message, "Not a regular file: " + src_ + "/t/pipe");
}

// A device node is made only with the right to: without it the node is listed as not copied, the
// rest of the tree goes, and the run is not a success.
TEST_F(FmCopyMove, ANodeThatCannotBeMadeIsListedAndTheRunIsPartlyDone) {
  if (geteuid() != 0) GTEST_SKIP() << "making the device node of the fixture needs root";
  const std::string base = FolderForNobody("nodes");
  ASSERT_FALSE(base.empty());
  MakeDir(base + "/t");
  WriteBytes(base + "/t/file", "f");
  ASSERT_EQ(mknod((base + "/t/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  // The lambda answers with a number that is checked once outside: 0 when all held, 1 to 5 for the
  // first condition that did not.
  const int code = RunAsNobody([&] {
    FmOperation op = Request(kFmCopy, {base + "/t"}, base + "/out");
    const FmResult r = RunOp(op);
    if (r.Status != kFmPartlyDone) return 1;
    if (r.SkippedLinks != std::vector<std::string>{base + "/t/null"}) return 2;
    if (r.Message != "1 item could not be copied.") return 3;
    bool listed = false;
    for (const FmItemResult& item : r.Items)
      listed = listed || (!item.Ok && item.Src == base + "/t/null" && item.Message.rfind("Not copied: ", 0) == 0);
    if (!listed) return 4;
    if (ReadBytes(base + "/out/t/file") != "f" || Exists(base + "/out/t/null")) return 5;
    return 0;
  });
  // The folder is removed before the result is checked, so a failure leaves nothing behind.
  EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
  EXPECT_EQ(code, 0);
}

// A copy that fails or is cancelled leaves no folder at the 0700 it was filled under: each
// folder it made has its source's mode.
TEST_F(FmCopyMove, FoldersOfAFailedOrCancelledCopyGetTheirSourceModes) {
  MakeDir(src_ + "/t");
  MakeDir(src_ + "/t/sub");
  WriteBytes(src_ + "/t/sub/a", "aaa");
  WriteBytes(src_ + "/t/sub/b", "bbb");
  // The modes differ from each other and from 0700, so a folder left as it was filled, or given
  // the other's mode, is noticed.
  chmod((src_ + "/t").c_str(), 0751);
  chmod((src_ + "/t/sub").c_str(), 0750);
  for (const bool cancel : {false, true}) {
    const std::string out = root_ + (cancel ? "/cancelled" : "/failed");
    MakeDir(out);
    FmOperation op = Request(kFmCopy, {src_ + "/t"}, out);
    if (cancel) {
      // Cancels once the first file is done, when t and t/sub have been made but the copy is not
      // complete.
      op.ProgressCallback = [](FmProgress* p) { return p->ItemsDone > 0 ? 0 : 1; };
    } else {
      // The first file written shrinks before its size check: "Target size mismatch".
      op.FileWrittenHook = [out](const std::string& path) {
        // Either a or b may come first, so the name is taken from the path passed in. Without a
        // slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
        const std::string name = path.substr(path.rfind('/') + 1);  // a walk names it in its folder
        EXPECT_EQ(truncate((out + "/t/sub/" + name).c_str(), 1), 0) << path;
      };
    }
    const FmResult r = RunOp(op);
    EXPECT_EQ(r.Status, cancel ? kFmCancelled : kFmFailed) << r.Message;
    struct stat st {};
    ASSERT_EQ(stat((out + "/t").c_str(), &st), 0) << cancel;
    EXPECT_EQ(st.st_mode & 07777, 0751u) << cancel;
    ASSERT_EQ(stat((out + "/t/sub").c_str(), &st), 0) << cancel;
    EXPECT_EQ(st.st_mode & 07777, 0750u) << cancel;
  }
}

TEST_F(FmCopyMove, AFolderThatCannotBeListedIsAFailureNotAnEmptyCopy) {
  MakeDir(src_ + "/closed");
  WriteBytes(src_ + "/closed/inside", "x");
  if (geteuid() == 0) {
    // Root lists anything: run the copy as nobody in a folder it may write.
    const std::string base = FolderForNobody("closed");
    ASSERT_FALSE(base.empty());
    MakeDir(base + "/closed");
    WriteBytes(base + "/closed/inside", "x");
    // Mode 0 takes away the right to list the folder, so the copy cannot know what is inside and
    // has to report EACCES.
    chmod((base + "/closed").c_str(), 0);
    const int code = RunAsNobody([&] {
      FmOperation op = Request(kFmCopy, {base + "/closed"}, base + "/out");
      const FmResult r = RunOp(op);
      if (r.Status != kFmFailed) return 1;
      if (r.Items.size() != 1 || r.Items[0].Code != EACCES) return 2;
      if (r.Items[0].Message != "Copy failed: Permission denied (errno 13)") return 3;
      return 0;
    });
    // The rights are given back before the delete, and both happen before the result is checked.
    EXPECT_EQ(system(("chmod -R u+rwx '" + base + "'; rm -rf '" + base + "'").c_str()), 0);
    EXPECT_EQ(code, 0);
    return;
  }
  chmod((src_ + "/closed").c_str(), 0);
  FmOperation op = Request(kFmCopy, {src_ + "/closed"}, dst_);
  const FmResult r = RunOp(op);
  // Restored before the checks, because an ASSERT that fails would leave a folder that cannot be
  // listed.
  chmod((src_ + "/closed").c_str(), 0755);
  EXPECT_EQ(r.Status, kFmFailed);
  ASSERT_EQ(r.Items.size(), 1u);
  EXPECT_EQ(r.Items[0].Code, EACCES);
}

// Nothing below the chosen destination is written through a link: a folder target that is a
// link fails its item, a file target that is a link is replaced as the link. The destination
// itself may be a link.
TEST_F(FmCopyMove, NothingIsWrittenThroughALinkAtTheDestination) {
  const std::string x = root_ + "/x", y = root_ + "/y";
  MakeDir(x);
  WriteBytes(x + "/f", "x's f");
  WriteBytes(y, "y's bytes");
  MakeDir(src_ + "/A");
  WriteBytes(src_ + "/A/f", "new f");
  WriteBytes(src_ + "/f", "new top f");
  ASSERT_EQ(symlink(x.c_str(), (dst_ + "/A").c_str()), 0);
  ASSERT_EQ(symlink(y.c_str(), (dst_ + "/f").c_str()), 0);
  // Taken before the run: the folder behind the link must be the same afterwards, although
  // kFmOverwrite would allow replacing f.
  const auto xBefore = Snapshot(x);

  FmOperation tree = Request(kFmCopy, {src_ + "/A"}, dst_, kFmOverwrite);
  FmResult r = RunOp(tree);
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(r.Message, "Target is a link, not a folder: " + dst_ + "/A");
  ASSERT_EQ(r.Items.size(), 1u);
  // ELOOP is the system's code for a link met where links are not followed.
  EXPECT_EQ(r.Items[0].Code, ELOOP);
  EXPECT_EQ(Snapshot(x), xBefore);

  for (int64_t kind : {kFmCopy, kFmMove}) {
    // The round before has put a regular file in the link's place, and a move also takes the
    // source away, so link and source are made anew for each kind.
    ASSERT_EQ(unlink((dst_ + "/f").c_str()), 0);
    ASSERT_EQ(symlink(y.c_str(), (dst_ + "/f").c_str()), 0);
    WriteBytes(src_ + "/f", "new top f");
    FmOperation file = Request(kind, {src_ + "/f"}, dst_, kFmOverwrite);
    r = RunOp(file);
    ASSERT_EQ(r.Status, kFmDone) << r.Message;
    struct stat st {};
    ASSERT_EQ(lstat((dst_ + "/f").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadBytes(dst_ + "/f"), "new top f");
    // Had the bytes gone through the link, y would now hold the new text.
    EXPECT_EQ(ReadBytes(y), "y's bytes");
  }

  // A destination folder reached through a link is the user's choice.
  const std::string via = root_ + "/via";
  ASSERT_EQ(symlink(x.c_str(), via.c_str()), 0);
  FmOperation into = Request(kFmCopy, {src_ + "/A"}, via, kFmOverwrite);
  r = RunOp(into);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  // The same tree that failed at the link dst/A now goes in: here the link is the destination
  // itself, and A is a new folder inside it.
  EXPECT_EQ(ReadBytes(x + "/A/f"), "new f");
}

TEST_F(FmCopyMove, MovesOnOneVolumeRenameAndNeverMergeFolders) {
  WriteBytes(src_ + "/f", "file");
  MakeDir(src_ + "/d");
  WriteBytes(src_ + "/d/in", "inside");
  FmOperation op = Request(kFmMove, {src_ + "/f", src_ + "/d"}, dst_);
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_TRUE(Snapshot(src_).empty());
  EXPECT_EQ(Snapshot(dst_), (std::map<std::string, std::string>{{"/d", "dir"}, {"/d/in", "file:inside"}, {"/f", "file:file"}}));

  // The second d shares no file name with the one already moved, so a merge would meet no
  // conflict; the move must still fail and leave both folders as they are.
  MakeDir(src_ + "/d");
  WriteBytes(src_ + "/d/other", "o");
  FmOperation again = Request(kFmMove, {src_ + "/d"}, dst_);
  const FmResult refused = RunOp(again);
  EXPECT_EQ(refused.Status, kFmFailed);
  ASSERT_EQ(refused.Items.size(), 1u);
  // The rest of the message is left open, since the system may name a non-empty target folder by
  // more than one error.
  EXPECT_EQ(refused.Items[0].Message.rfind("Move failed: ", 0), 0u) << refused.Items[0].Message;
  EXPECT_TRUE(Exists(src_ + "/d/other"));
  EXPECT_FALSE(Exists(dst_ + "/d/other"));
}

TEST_F(FmCopyMove, AFolderMoveAcrossVolumesMovesLinksAndLeavesSkippedFilesAtTheSource) {
  if (!SourceTreeAndOtherVolume()) GTEST_SKIP() << "no second file system at /dev/shm";
  WriteBytes(src_ + "/m/sub/skip-me", "source copy");
  ASSERT_EQ(symlink("/etc", (src_ + "/m/sub/link").c_str()), 0);
  MakeDir(other_ + "/m");
  MakeDir(other_ + "/m/sub");
  WriteBytes(other_ + "/m/sub/skip-me", "target copy");
  FmOperation op = Request(kFmMove, {src_ + "/m"}, other_);
  // skip-me exists on both sides and is the only conflict, so this answer applies to that file
  // alone.
  op.ConflictCallback = [](const std::string&, const std::string&, int64_t, int64_t, int64_t, int64_t) { return int64_t(kFmSkip); };
  int ended = 0;
  op.ItemEndCallback = [&](FmJournalItem* item, int ok) {
    ++ended;
    // The check runs inside the callback: at that moment the source has to be gone already, not
    // merely by the end of the run.
    if (ok) {
      EXPECT_FALSE(Exists(item->Src)) << "a move's item ends only once its source is gone";
    }
  };
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_EQ(ended, 3);  // a, sub/b and the link
  // The skipped file holds its folders m and sub at the source, while everything else has left
  // them.
  EXPECT_EQ(Snapshot(src_), (std::map<std::string, std::string>{
                                {"/m", "dir"}, {"/m/sub", "dir"}, {"/m/sub/skip-me", "file:source copy"}}));
  EXPECT_EQ(Snapshot(other_), (std::map<std::string, std::string>{{"/m", "dir"},
                                                                  {"/m/a", "file:aaa"},
                                                                  {"/m/sub", "dir"},
                                                                  {"/m/sub/b", "file:bbb"},
                                                                  {"/m/sub/link", "link:/etc"},
                                                                  {"/m/sub/skip-me", "file:target copy"}}));
  EXPECT_TRUE(r.SkippedLinks.empty());

  // Everything movable moved: the emptied folders go as well.
  FmOperation rest = Request(kFmMove, {src_ + "/m"}, other_, kFmOverwrite);
  // With kFmOverwrite the file left over replaces its target. Nothing is then left in sub or m, so
  // both can be removed.
  ASSERT_EQ(RunOp(rest).Status, kFmDone);
  EXPECT_FALSE(Exists(src_ + "/m"));
  EXPECT_EQ(ReadBytes(other_ + "/m/sub/skip-me"), "source copy");
}

// A folder moved across volumes keeps the times and mode its source had before the move (as `mv`
// does; the source's own times change as its entries move out), at every level.
TEST_F(FmCopyMove, AFolderMovedAcrossVolumesKeepsItsTimesAndMode) {
  if (!SourceTreeAndOtherVolume()) GTEST_SKIP() << "no second file system at /dev/shm";
  chmod((src_ + "/m/sub").c_str(), 0750);
  chmod((src_ + "/m").c_str(), 0751);
  const struct timespec sub[2] = {{1600000000, 0}, {1600000000, 0}}, top[2] = {{1500000000, 0}, {1500000000, 0}};
  // Times are set after the files were made, as a new entry changes its folder's modification
  // time. The two levels get different times, so that a mix-up between them shows.
  ASSERT_EQ(utimensat(AT_FDCWD, (src_ + "/m/sub").c_str(), sub, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (src_ + "/m").c_str(), top, 0), 0);
  FmOperation op = Request(kFmMove, {src_ + "/m"}, other_);
  const FmResult r = RunOp(op);
  ASSERT_EQ(r.Status, kFmDone) << r.Message;
  EXPECT_FALSE(Exists(src_ + "/m"));
  ExpectFolder(other_ + "/m", 0751, 1500000000);
  ExpectFolder(other_ + "/m/sub", 0750, 1600000000);
}

// A copy, or a move across volumes, into folders an interrupted run left at 0700 (its mode while
// filling them) gives them their sources' modes; a folder whose source is 0700 too stays so.
TEST_F(FmCopyMove, ARepeatedRunMendsTheFoldersAnInterruptedOneLeft) {
  // Asked for before the loop, but an empty result matters just to the move: the copy round runs
  // in either case.
  other_ = OtherVolume(root_);
  for (int64_t kind : {kFmCopy, kFmMove}) {
    SCOPED_TRACE(kind == kFmCopy ? "copy" : "move");
    if (kind == kFmMove && other_.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string dst = kind == kFmCopy ? dst_ : other_;
    MakeDir(src_ + "/t");
    MakeDir(src_ + "/t/sub");
    MakeDir(src_ + "/t/own");
    WriteBytes(src_ + "/t/sub/f", "f");
    chmod((src_ + "/t").c_str(), 0755);
    chmod((src_ + "/t/sub").c_str(), 0750);
    chmod((src_ + "/t/own").c_str(), 0700);
    // What the killed run left: the folders at 0700, one file in.
    for (const char* f : {"/t", "/t/sub", "/t/own"}) {
      MakeDir(dst + f);
      chmod((dst + f).c_str(), 0700);
    }
    // The file is already at the target, so the repeated run depends on kFmOverwrite to pass it
    // without a question.
    WriteBytes(dst + "/t/sub/f", "f");
    FmOperation op = Request(kind, {src_ + "/t"}, dst, kFmOverwrite);
    const FmResult r = RunOp(op);
    ASSERT_EQ(r.Status, kFmDone) << r.Message;
    ExpectFolder(dst + "/t", 0755);
    ExpectFolder(dst + "/t/sub", 0750);
    ExpectFolder(dst + "/t/own", 0700);
    // Clears the source for the next round. After a move the tree is already gone, and rm -rf
    // still returns 0.
    EXPECT_EQ(system(("rm -rf '" + src_ + "/t'").c_str()), 0);
  }
}

TEST_F(FmCopyMove, RenamesWithoutReplacing) {
  WriteBytes(src_ + "/old", "o");
  WriteBytes(src_ + "/taken", "t");
  FmOperation clash = Request(kFmRename, {src_ + "/old"}, src_ + "/taken");
  FmResult r = RunOp(clash);
  // A taken name is refused outright, unlike a conflict in a copy, which the policy settles.
  EXPECT_EQ(r.Status, kFmRefused);
  EXPECT_EQ(r.Message, "Target already exists: " + src_ + "/taken");
  FmOperation caseOnly = Request(kFmRename, {src_ + "/old"}, src_ + "/OLD");
  r = RunOp(caseOnly);
  EXPECT_EQ(r.Status, kFmDone) << r.Message;  // names are exact here
  EXPECT_EQ(ReadBytes(src_ + "/OLD"), "o");
  // OLD and taken both exist here, so it is the number of sources that is turned down.
  FmOperation two = Request(kFmRename, {src_ + "/OLD", src_ + "/taken"}, src_ + "/x");
  EXPECT_EQ(RunOp(two).Message, "Rename requires exactly one source item");
  FmOperation empty = Request(kFmRename, {src_ + "/OLD"}, "");
  EXPECT_EQ(RunOp(empty).Message, "Target name is empty");
}

TEST_F(FmCopyMove, UnknownKindsAndRemoteSidesWithoutASessionAreRefused) {
  WriteBytes(src_ + "/f", "f");
  FmOperation unknown = Request(7, {src_ + "/f"}, dst_);
  FmResult r = RunOp(unknown);
  EXPECT_EQ(r.Status, kFmRefused);
  EXPECT_EQ(r.Message, "Unknown operation kind");
  FmOperation remote = Request(kFmCopy, {src_ + "/f"}, "ftp://host/pub");
  r = RunOp(remote);
  EXPECT_EQ(r.Status, kFmRefused);
  // With no session to ask, the address is treated as a destination folder that is not there, and
  // nothing is copied.
  EXPECT_EQ(r.Message, "Destination directory does not exist: ftp://host/pub");
  // The operation and the result are both required: with either one null the call returns 0.
  EXPECT_EQ(FM_RunOperation(nullptr, &r), 0);
  EXPECT_EQ(FM_RunOperation(&remote, nullptr), 0);
}

TEST_F(FmCopyMove, SynchronisationCopiesAndDeletesItemByItem) {
  WriteBytes(src_ + "/new", "n");
  MakeDir(dst_ + "/empty");
  MakeDir(dst_ + "/full");
  WriteBytes(dst_ + "/full/x", "x");
  WriteBytes(dst_ + "/gone", "g");
  FmOperation op;
  op.Kind = kFmSync;
  op.Policy = kFmOverwrite;
  // The third value makes an entry a deletion of its target path; when it is false the first path
  // is copied to the second. The five entries cover a copy, a file, an empty folder, a full folder
  // and a path that does not exist.
  op.SyncItems = {{src_ + "/new", dst_ + "/deep/new", false, nullptr, nullptr, 1, 0},
                  {"", dst_ + "/gone", true, nullptr, nullptr, 1, 0},
                  {"", dst_ + "/empty", true, nullptr, nullptr, 0, 0},
                  {"", dst_ + "/full", true, nullptr, nullptr, 0, 0},
                  {"", dst_ + "/never-was", true, nullptr, nullptr, 0, 0}};
  const FmResult r = RunOp(op);
  EXPECT_EQ(r.Status, kFmFailed);  // the non-empty folder stays
  // dst had no folder deep, so the copy has to make the parent folders it needs.
  EXPECT_EQ(ReadBytes(dst_ + "/deep/new"), "n");
  EXPECT_FALSE(Exists(dst_ + "/gone"));
  EXPECT_FALSE(Exists(dst_ + "/empty"));
  EXPECT_TRUE(Exists(dst_ + "/full/x"));
  // All five entries have a result: the failure at the fourth does not keep the fifth from
  // running.
  ASSERT_EQ(r.Items.size(), 5u);
  EXPECT_FALSE(r.Items[3].Ok);
  // Deleting something that is not there counts as done, since the wanted state is reached.
  EXPECT_TRUE(r.Items[4].Ok);

  // Takes over the kind and policy of the first run; just the items and the progress callback are
  // replaced.
  FmOperation stop = op;
  stop.SyncItems = {{"", dst_ + "/deep/new", true, nullptr, nullptr, 1, 0},
                    {src_ + "/new", dst_ + "/again", false, nullptr, nullptr, 1, 0}};
  // Returns 0 at the first call, so the run stops before the second item and again is never made.
  stop.ProgressCallback = [](FmProgress*) { return 0; };
  const FmResult cancelled = RunOp(stop);
  EXPECT_EQ(cancelled.Status, kFmCancelled);
  EXPECT_FALSE(Exists(dst_ + "/again"));
}

TEST(FmPaths, NormalizeJoinAndNames) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A relative path is joined to the current folder and its ".." resolved as text; neither a nor b
  // has to exist.
  EXPECT_EQ(FM_NormalizePath("a/../b"), std::string(cwd) + "/b");
  EXPECT_EQ(FM_NormalizePath("/data/./x/../y/"), "/data/y");
  EXPECT_EQ(FM_NormalizePath("/"), "/");
  // Blanks belong to the name and are not trimmed. The leading one makes the path relative, so it
  // lands below the current folder.
  EXPECT_EQ(FM_NormalizePath(" /spaced name "), std::string(cwd) + "/ /spaced name ");
  EXPECT_EQ(FM_NormalizePath("/back\\slash"), "/back\\slash");
  // An address loses its trailing slash but keeps its scheme as written, and is not joined to the
  // current folder.
  EXPECT_EQ(FM_NormalizePath("ftp://host/dir/"), "ftp://host/dir");
  EXPECT_EQ(FM_NormalizePath("FTPS://host/"), "FTPS://host");
  EXPECT_EQ(FM_NormalizePath("ftp://host/a\\b"), "ftp://host/a\\b");
  EXPECT_EQ(FM_NormalizePath(""), "");
  EXPECT_EQ(FM_IsFtpUrl("FtP://x"), 1);
  EXPECT_EQ(FM_IsFtpUrl("/pub"), 0);
  EXPECT_EQ(FM_JoinPath("/", "a"), "/a");
  EXPECT_EQ(FM_JoinPath("/d", "a"), "/d/a");
  EXPECT_EQ(FM_StripTrailingSeparators("/d//"), "/d");
  EXPECT_EQ(FmNameOf("/d/e/"), "e");
  EXPECT_EQ(FmFolderOf("/d/e"), "/d");
  // The folder of a top-level entry is the root, not an empty string.
  EXPECT_EQ(FmFolderOf("/e"), "/");
  // Needs XDG_DATA_HOME to be set, as getenv returns null otherwise and a std::string cannot be
  // made from that.
  EXPECT_EQ(FM_JournalDir(), std::string(getenv("XDG_DATA_HOME")) + "/quorvex/fm_journal/");
  EXPECT_EQ(FmFailureText("Copy", ENOSPC), "Copy failed: No space left on device (errno 28)");
}

}  // namespace
