// Copying one regular file: bytes, mode and times go along; a new target is created O_EXCL and
// removed when the copy fails; a replacing copy goes through a temp renamed over the target only
// when whole. Every file call failing in turn leaves the target as it was and no temp.
#include "platform/os/files/regular_file_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using namespace Platform_Files;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Names come back sorted because readdir promises no order. Hidden names are kept, so a leftover
// temp shows up in the checks; a folder that can't be opened gives an empty list.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test works in its own numbered folder, so a count of its entries covers just the files that
// test made.
class RegularFileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/rfc" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    src_ = dir_ + "/src.bin";
    dst_ = dir_ + "/dst.bin";
    G_FileCopyChunkBytes = 8 << 20;
  }
  // The armed fault and the chunk size are global. TearDown also runs after a failed ASSERT, so
  // neither reaches the next test.
  void TearDown() override {
    ClearFileFaultForTest();
    G_FileCopyChunkBytes = 8 << 20;
  }
  FileCopyRequest Request(bool replace) {
    FileCopyRequest r;
    r.source = src_;
    r.target = dst_;
    r.replace = replace;
    return r;
  }
  static inline int counter_ = 0;
  std::string dir_, src_, dst_;
};

struct Progress {
  std::vector<int64_t> seen;
  int64_t cancelAt = -1;
};
// Returning 1 asks the copy to stop. With cancelAt 30 the first report of 30 bytes or more does
// so, with 0 the very first report does, and -1 never cancels.
int Record(int64_t copied, int64_t, void* data) {
  auto* p = static_cast<Progress*>(data);
  p->seen.push_back(copied);
  return p->cancelAt >= 0 && copied >= p->cancelAt ? 1 : 0;
}

TEST_F(RegularFileCopy, NewAndReplacingCopiesCarryBytesModeAndTimes) {
  WriteBytes(src_, "0123456789");
  chmod(src_.c_str(), 0640);
  // The first entry is the access time, the second the modification time. They differ so that a
  // copy mixing them up fails, and the 123 nanoseconds show that the fraction is carried too.
  const struct timespec times[2] = {{1600000000, 0}, {1500000000, 123}};
  ASSERT_EQ(utimensat(AT_FDCWD, src_.c_str(), times, 0), 0);
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    // The old target has 26 bytes against the source's 10, so writing over it without cutting it
    // would leave a visible tail.
    if (replace) WriteBytes(dst_, "an older and longer target");
    else unlink(dst_.c_str());
    // Ten bytes in chunks of 4 end with a short chunk of 2.
    G_FileCopyChunkBytes = 4;
    Progress p;
    FileCopyRequest r = Request(replace);
    r.progress = Record;
    r.data = &p;
    r.sync = replace;
    FileCopyOutcome out;
    ASSERT_EQ(CopyRegularFile(r, out), 1) << out.error;
    struct stat st {};
    ASSERT_EQ(stat(dst_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123);
    EXPECT_EQ(ReadBytes(dst_), "0123456789");
    EXPECT_EQ(p.seen.front(), 0);
    EXPECT_EQ(p.seen.back(), 10);
    EXPECT_EQ(out.copied, 10);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"dst.bin", "src.bin"}));
  }
}

TEST_F(RegularFileCopy, ANewTargetThatExistsIsNeverTouched) {
  WriteBytes(src_, "new");
  WriteBytes(dst_, "someone else's file");
  FileCopyOutcome out;
  // Cleaning up after this failure must not remove the target, since this copy did not create it.
  EXPECT_EQ(CopyRegularFile(Request(false), out), 0);
  EXPECT_EQ(out.error, EEXIST);
  EXPECT_EQ(ReadBytes(dst_), "someone else's file");
}

TEST_F(RegularFileCopy, AReplacingCopyWritesWhereALinkPoints) {
  WriteBytes(src_, "fresh");
  WriteBytes(dir_ + "/real.txt", "stale");
  // The link's text is relative, so it resolves in the link's own folder, whatever the working
  // directory is.
  ASSERT_EQ(symlink("real.txt", dst_.c_str()), 0);
  FileCopyOutcome out;
  ASSERT_EQ(CopyRegularFile(Request(true), out), 1);
  struct stat st {};
  // lstat looks at the link itself. A rename over dst_ instead of over real.txt would have left a
  // regular file here.
  ASSERT_EQ(lstat(dst_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(dir_ + "/real.txt"), "fresh");
}

TEST_F(RegularFileCopy, CancelAndSizeMismatchLeaveTheTargetAsItWas) {
  WriteBytes(src_, std::string(100, 'x'));
  G_FileCopyChunkBytes = 10;
  struct Case {
    const char* name;
    int64_t cancelAt;
    bool flag;
    bool truncate;  // the written bytes shrink before the size check
  };
  const Case cases[] = {{"at the start", 0, false, false},
                        {"mid-file", 30, false, false},
                        {"flag", -1, true, false},
                        {"size mismatch", -1, false, true}};
  for (const Case& c : cases) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (replace ? " replacing" : " new"));
      if (replace) WriteBytes(dst_, "old");
      else unlink(dst_.c_str());
      Progress p;
      p.cancelAt = c.cancelAt;
      // The flag is already set before the copy starts. In the other cases the pointer is still
      // passed but reads 0, which must not cancel.
      const std::atomic<int32_t> flag{c.flag ? 1 : 0};
      FileCopyRequest r = Request(replace);
      r.progress = Record;
      r.data = &p;
      r.cancel = &flag;
      // The callback is handed the path of the written bytes, so the test needn't know a temp's
      // name. Cutting 100 bytes to 50 must be reported as EIO with both sizes, not as a cancel.
      if (c.truncate) r.written = [](const std::string& path, void*) { truncate(path.c_str(), 50); };
      FileCopyOutcome out;
      EXPECT_EQ(CopyRegularFile(r, out), 0);
      EXPECT_EQ(out.error, c.truncate ? EIO : ECANCELED);
      EXPECT_EQ(out.sizeMismatch, c.truncate);
      if (c.truncate) {
        EXPECT_EQ(out.sourceSize, 100);
        EXPECT_EQ(out.targetSize, 50);
      }
      if (replace) EXPECT_EQ(ReadBytes(dst_), "old");
      else EXPECT_NE(access(dst_.c_str(), F_OK), 0);
      // A replacing copy leaves the source and the old target, a new one the source alone; one
      // more entry would be a leftover temp.
      EXPECT_EQ(Entries(dir_).size(), replace ? 2u : 1u);
    }
  }
}

TEST_F(RegularFileCopy, EveryFailingFileCallLeavesTheTargetAsItWas) {
  const std::string bytes(5000, 'q');
  WriteBytes(src_, bytes);
  // 5000 bytes in chunks of 1000 take several writes, so faults also strike with part of the file
  // written.
  G_FileCopyChunkBytes = 1000;
  for (int error : {ENOSPC, EIO, EACCES}) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(std::to_string(error) + (replace ? " replacing" : " new"));
      // Every step has to start from the same target, because a step whose copy succeeds leaves
      // the new bytes there.
      auto reset = [&] {
        if (replace) WriteBytes(dst_, "old");
        else unlink(dst_.c_str());
      };
      reset();
      const int64_t calls = TestFaults::SweepFileCallFaults(
          kCallAny, error,
          [&] {
            FileCopyRequest r = Request(replace);
            r.sync = true;
            FileCopyOutcome out;
            const int ok = CopyRegularFile(r, out);
            // A failed copy has to report the armed error, not an errno left by its own cleanup.
            EXPECT_TRUE(ok || out.error == error) << out.error;
            return ok;
          },
          [&](int64_t step, int answer) {
            SCOPED_TRACE(step);
            // Only the folder's sync after the rename may fail without failing the copy: the
            // file itself is whole and synced by then.
            if (answer) EXPECT_TRUE(ReadBytes(dst_) == bytes);
            else if (replace) EXPECT_EQ(ReadBytes(dst_), "old");
            else EXPECT_NE(access(dst_.c_str(), F_OK), 0);
            EXPECT_EQ(Entries(dir_).size(), replace || answer ? 2u : 1u);
            reset();
          });
      // A sweep that met no file calls would pass the checks above without testing anything, hence
      // the minimum.
      EXPECT_GE(calls, 3);
      // The step callback ends by resetting the target, so the new bytes found here come from a
      // last successful run that it did not follow.
      EXPECT_TRUE(ReadBytes(dst_) == bytes);
    }
  }
}

// Nothing ever opens the fifo for writing, so an ordinary blocking open for reading would hang the
// test.
TEST_F(RegularFileCopy, AFifoIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(src_.c_str(), 0600), 0);
  FileCopyOutcome out;
  EXPECT_EQ(CopyRegularFile(Request(false), out), 0);
  EXPECT_EQ(out.error, EINVAL);
  EXPECT_NE(access(dst_.c_str(), F_OK), 0);
}

TEST_F(RegularFileCopy, CopiesAcrossVolumes) {
  struct stat shm {}, here {};
  // Equal device numbers mean a single file system, where the copy would cross nothing.
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // This target lies outside the test's folder, so the process id keeps parallel runs apart and
  // the test unlinks it itself.
  const std::string target = "/dev/shm/quorvex-rfc-" + std::to_string(getpid());
  WriteBytes(src_, std::string(300000, 'z'));
  // 300000 bytes make four full chunks of 65536 and a last one of 37856.
  G_FileCopyChunkBytes = 65536;
  FileCopyRequest r = Request(false);
  r.target = target;
  FileCopyOutcome out;
  // EXPECT rather than ASSERT lets the test go on to the unlink after a failure.
  EXPECT_EQ(CopyRegularFile(r, out), 1) << out.error;
  EXPECT_EQ(ReadBytes(target), std::string(300000, 'z'));
  unlink(target.c_str());
}

TEST_F(RegularFileCopy, RemovesOnlyItsOwnTemps) {
  const std::string prefix = CopyTempPrefix(dst_);
  EXPECT_EQ(prefix, dir_ + "/.dst.bin.qvcopy-");
  WriteBytes(prefix + "1-2", "left by a crash");
  WriteBytes(dir_ + "/.dst.bin.other", "not ours");
  // A folder bearing the prefix is neither removed nor counted, so the answer below is 1 although
  // two names match.
  mkdir((prefix + "dir").c_str(), 0700);
  EXPECT_EQ(RemoveCopyTemps(dst_), 1);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{".dst.bin.other", ".dst.bin.qvcopy-dir"}));
  // The name is cut to 200 characters. With the dot and the 8-character tag that makes 209,
  // leaving 46 for the rest of a temp's name under the usual 255-byte limit.
  EXPECT_EQ(CopyTempPrefix("/d/" + std::string(300, 'n')), "/d/." + std::string(200, 'n') + ".qvcopy-");
}

}  // namespace
