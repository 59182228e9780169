// Nothing is lost when a copy or move fails: every write, sync, rename and create of the file
// calls fails in turn (ENOSPC, EIO, EACCES), and afterwards the sources are whole, every target
// is whole (new or old) or absent, and no temp is left. Also a source that vanishes after the
// count and an unreadable source.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_driver.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_file_copy.h"
#include "tests/filemanager/fm_requests.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/support/file_faults.h"

namespace {

using namespace FmTree;
using TestFaults::SweepFileCallFaults;

bool HasTemp(const std::map<std::string, std::string>& tree) {
  for (const auto& [path, body] : tree)
    if (path.find(".qvcopy-") != std::string::npos || path.find(".fm_write_probe_") != std::string::npos) return true;
  return false;
}

// Each test starts with the same small tree under src_ and an empty dst_. before_ holds the source
// by relative path, such as "/t/a", so it can be compared directly with a snapshot of a target
// folder that received t.
class FmFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshDir("faults");
    src_ = root_ + "/src";
    dst_ = root_ + "/dst";
    MakeDir(src_);
    MakeDir(dst_);
    MakeDir(src_ + "/t");
    MakeDir(src_ + "/t/sub");
    WriteBytes(src_ + "/t/a", std::string(3000, 'a'));
    WriteBytes(src_ + "/t/sub/b", std::string(5000, 'b'));
    WriteBytes(src_ + "/t/sub/c", "");
    // With 1024-byte chunks the 3000-byte file takes three writes and the 5000-byte file five, so
    // a fault can also strike in the middle of a file.
    Platform_Files::G_FileCopyChunkBytes = 1024;
    before_ = Snapshot(src_);
  }
  void TearDown() override {
    // The fault and the chunk size are process-wide, so both are put back even after a failed
    // test. The fault goes first, before any cleanup work.
    Platform_Files::ClearFileFaultForTest();
    Platform_Files::G_FileCopyChunkBytes = 8 << 20;
    // other_ is set only by the test that uses a second volume; the check keeps rm from running on
    // an empty path.
    if (!other_.empty()) {
      EXPECT_EQ(system(("rm -rf '" + other_ + "'").c_str()), 0);
    }
  }
  std::string root_, src_, dst_, other_;
  std::map<std::string, std::string> before_;
};

TEST_F(FmFaults, ACopyThatFailsAnywhereLeavesSourcesAndTargetsWhole) {
  for (int error : {ENOSPC, EIO, EACCES}) {
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::to_string(error) + (overwrite ? " overwriting" : " new"));
      // Every fault step must meet the same target, either empty or holding old versions of a and
      // sub/b, so this runs before the sweep and after each checked step.
      auto reset = [&] {
        EXPECT_EQ(system(("rm -rf '" + dst_ + "'/*").c_str()), 0);
        if (overwrite) {
          MakeDir(dst_ + "/t");
          MakeDir(dst_ + "/t/sub");
          WriteBytes(dst_ + "/t/a", "old a");
          WriteBytes(dst_ + "/t/sub/b", "old b");
        }
      };
      reset();
      const auto old = Snapshot(dst_);
      std::string lastMessage;
      const int64_t calls = SweepFileCallFaults(
          Platform_Files::kCallAny, error,
          [&] {
            FmOperation op = Request(kFmCopy, {src_ + "/t"}, dst_, kFmOverwrite);
            FmResult r;
            const int ok = FM_RunOperation(&op, &r);
            lastMessage = r.Message;
            return ok;
          },
          [&](int64_t step, int answer) {
            SCOPED_TRACE(step);
            EXPECT_EQ(Snapshot(src_), before_);
            const auto now = Snapshot(dst_);
            EXPECT_FALSE(HasTemp(now));
            for (const auto& [path, body] : now) {
              if (body == "dir") continue;
              const auto was = old.find(path);
              const bool isOld = was != old.end() && was->second == body;
              // A file may hold the new bytes or the ones it had before, nothing in between. A
              // path that the source does not have makes at() throw, which also fails the test.
              EXPECT_TRUE(body == before_.at(path) || isOld) << path << " is neither old nor new";
            }
            if (!answer) {
              EXPECT_FALSE(lastMessage.empty());
            }
            reset();
          });
      EXPECT_GE(calls, 6);
      // The check empties or refills the target whenever it runs, so the complete copy found here
      // comes from a last run that was not followed by the check.
      EXPECT_EQ(Snapshot(dst_), before_);
    }
  }
}

TEST_F(FmFaults, TheFailingStepIsNamedInAWholeSentence) {
  struct Case {
    unsigned kinds;
    int64_t nth;
    int error;
    std::string message;
  };
  // The second write falls inside the 3000-byte file. The first create is the probe that tests
  // whether the folder is writable, hence the different sentence; the second belongs to the copy
  // itself.
  const Case cases[] = {
      {Platform_Files::kCallWrite, 2, ENOSPC, "Copy failed: No space left on device (errno 28)"},
      {Platform_Files::kCallCreate, 1, EACCES, "Destination directory is not writable: " + dst_},
      {Platform_Files::kCallCreate, 2, EACCES, "Copy failed: Permission denied (errno 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(system(("rm -rf '" + dst_ + "'/*").c_str()), 0);
    Platform_Files::SetFileFaultForTest(c.kinds, c.nth, c.error);
    FmOperation op = Request(kFmCopy, {src_ + "/t/a"}, dst_, kFmKeep);
    FmResult r;
    EXPECT_EQ(FM_RunOperation(&op, &r), 0);
    Platform_Files::ClearFileFaultForTest();
    EXPECT_EQ(r.Message, c.message);
    // When the probe fails, the operation is refused before any item starts, so there may be no
    // item to look at.
    if (!r.Items.empty()) {
      EXPECT_EQ(r.Items[0].Code, c.error);
    }
    EXPECT_TRUE(Snapshot(dst_).empty());
  }
}

TEST_F(FmFaults, ASourceThatVanishesAfterTheCountFailsThatItemOnly) {
  FmOperation op = Request(kFmCopy, {src_ + "/t/a", src_ + "/t/sub/b"}, dst_, kFmKeep);
  const std::string second = src_ + "/t/sub/b";
  // The callback runs when the first item ends, after both sources were counted and before the
  // second is opened. Calling unlink again on the missing file does no harm.
  op.ItemEndCallback = [&](FmJournalItem*, int) { unlink(second.c_str()); };
  FmResult r;
  EXPECT_EQ(FM_RunOperation(&op, &r), 0);
  // The status is kFmFailed even though the first file was copied and stays in place.
  EXPECT_EQ(r.Status, kFmFailed);
  EXPECT_EQ(r.Message, "Copy failed: No such file or directory (errno 2)");
  EXPECT_EQ(Snapshot(dst_), (std::map<std::string, std::string>{{"/a", before_.at("/t/a")}}));
}

TEST_F(FmFaults, AnUnreadableSourceGivesItsSentenceAndNoTarget) {
  // Root reads every file, so the copy runs as nobody in a folder it may write.
  char tmpl[] = "/tmp/quorvex-fm-unreadable-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string base = tmpl;
  // mkdtemp creates the folder with mode 0700, which would keep the user nobody out.
  chmod(base.c_str(), 0777);
  WriteBytes(base + "/locked", "secret");
  chmod((base + "/locked").c_str(), 0);
  MakeDir(base + "/out");
  chmod((base + "/out").c_str(), 0777);
  // Each broken expectation has its own number from 1 to 3, so the one int that comes back tells
  // which of them failed.
  auto check = [&] {
    FmOperation op = Request(kFmCopy, {base + "/locked"}, base + "/out", kFmKeep);
    FmResult r;
    if (FM_RunOperation(&op, &r) != 0) return 1;
    if (r.Message != "Copy failed: Permission denied (errno 13)") return 2;
    if (Exists(base + "/out/locked")) return 3;
    return 0;
  };
  const int code = geteuid() == 0 ? RunAsNobody(check) : check();
  // Mode 0 also locks out an owner who is not root, so reading the file back needs the permission
  // restored first.
  chmod((base + "/locked").c_str(), 0600);
  EXPECT_EQ(ReadBytes(base + "/locked"), "secret");
  EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(FmFaults, AMoveAcrossVolumesThatFailsAnywhereKeepsEachFileWholeExactlyOnce) {
  struct stat a {}, b {};
  // The two folders must be on different devices; otherwise a plain rename could do the move and
  // no file data would be copied.
  if (stat("/dev/shm", &a) != 0 || stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  char name[] = "/dev/shm/quorvex-fm-faults-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  // From here on TearDown removes the folder, even if a check below fails.
  other_ = name;
  for (int error : {ENOSPC, EIO}) {
    SCOPED_TRACE(error);
    const int64_t calls = SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          FmOperation op = Request(kFmMove, {src_ + "/t"}, other_, kFmKeep);
          FmResult r;
          return FM_RunOperation(&op, &r);
        },
        [&](int64_t step, int) {
          SCOPED_TRACE(step);
          const auto here = Snapshot(src_), there = Snapshot(other_);
          EXPECT_FALSE(HasTemp(there));
          for (const auto& [path, body] : before_) {
            if (body == "dir") continue;
            const int copies = int(here.count(path) && here.at(path) == body) +
                               int(there.count(path) && there.at(path) == body);
            EXPECT_EQ(copies, 1) << path;
            // The first count wants one whole copy on either side. This one ignores the content,
            // so a partial file next to the whole one is caught as well.
            EXPECT_EQ(int(here.count(path)) + int(there.count(path)), 1) << path;
          }
          // Put everything back at the source for the next step.
          EXPECT_EQ(system(("cp -a '" + other_ + "'/. '" + src_ + "'/ && rm -rf '" + other_ + "'/*").c_str()), 0);
          EXPECT_EQ(Snapshot(src_), before_);
        });
    EXPECT_GE(calls, 6);
    // After the last run of the sweep the whole tree has moved, including the folder t itself.
    EXPECT_TRUE(Snapshot(src_).empty());
    // The tree goes back to the source so that the next error code starts from the same state. The
    // target is emptied only if the copy succeeded.
    EXPECT_EQ(system(("cp -a '" + other_ + "'/. '" + src_ + "'/ && rm -rf '" + other_ + "'/*").c_str()), 0);
  }
}

}  // namespace
