// The buffered copy with progress (temp beside the target, no partial or truncated target), and
// the temp-folder budget before snapshot-writing bulk operations.
#include "core/files/file_copy.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/io/disk_space.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Tests the file copy on real files in folders of their own, and the disk-space check with an
// injected free-space figure. Record is the progress callback: it logs the byte counts in Calls
// and can ask for a stop. Counting the folder's entries after a copy shows whether a temporary
// file was left behind. Both parts change global settings, which are put back at the end.
std::string Folder(const std::string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

// The two dot entries are not counted, and a folder that cannot be opened counts as 0.
int Entries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
  }
  return n;
}

struct Calls {
  std::vector<int64_t> copied;
  int64_t cancelAfter = -1;  // cancel once this many bytes were reported
};
// Returning 1 asks the copy to stop. A limit of 0 does so at the first report, which comes before
// any byte is copied, and -1 never does.
int Record(int64_t copied, int64_t, void* data) {
  auto* c = static_cast<Calls*>(data);
  c->copied.push_back(copied);
  return c->cancelAfter >= 0 && copied >= c->cancelAfter ? 1 : 0;
}

class FileCopy : public ::testing::Test {
 protected:
  // A chunk of 4 bytes gives even a ten-byte file several progress steps.
  void SetUp() override { G_CopyChunkBytes = 4; }
  void TearDown() override { G_CopyChunkBytes = 65536; }
};

TEST_F(FileCopy, CopiesInChunksWithProgressAndTheSourceTimes) {
  const std::string dir = Folder("copy_ok");
  const std::string src = dir + "/src.bin", dst = dir + "/dst.bin";
  WriteBytes(src, "0123456789");
  // The first entry is the access time and the second the modification time. They differ, so
  // swapped values would be noticed.
  const struct timespec times[2] = {{1600000000, 0}, {1500000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  // The old target is longer than the source, so leftover bytes at its end would show.
  WriteBytes(dst, "older and longer contents");
  Calls calls;
  CopyResult result;
  ASSERT_EQ(CopyFileWithProgress(src, dst, Record, nullptr, nullptr, &calls, &result), 1) << result.message;
  struct stat st {};  // before reading it, which moves the access time
  ASSERT_EQ(stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
  EXPECT_EQ(ReadBytes(dst), "0123456789");
  // The first report is 0, and the last chunk is a short one: 4, 8, then 10.
  EXPECT_EQ(calls.copied, (std::vector<int64_t>{0, 4, 8, 10}));
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(Entries(dir), 2);  // no temp left beside the target
}

TEST_F(FileCopy, FailuresAndCancelsLeaveTheTargetAsItWas) {
  const std::string dir = Folder("copy_fail");
  const std::string src = dir + "/src.bin", dst = dir + "/dst.bin";
  WriteBytes(src, "new contents here");
  struct Case {
    const char* name;
    int64_t cancelAfter;  // -1: no cancel by the callback
    bool flag;            // the cancel flag is set
    std::string source;
    // Apart from the cancel code this is the system's error number, such as 2 for a missing file.
    int64_t code;
  };
  const Case cases[] = {
      {"callback before the first read", 0, false, src, kCopyErrorCanceled},
      {"callback mid-way", 8, false, src, kCopyErrorCanceled},
      {"cancel flag", -1, true, src, kCopyErrorCanceled},
      {"missing source", -1, false, dir + "/missing.bin", 2},
      {"folder as source", -1, false, dir, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs with and without an old target: the old one must keep its bytes, and a
    // missing one must not appear.
    for (bool existing : {true, false}) {
      if (existing)
        WriteBytes(dst, "the old target");
      else
        unlink(dst.c_str());
      Calls calls;
      calls.cancelAfter = c.cancelAfter;
      const int32_t flag = c.flag ? 1 : 0;
      CopyResult result;
      EXPECT_EQ(CopyFileWithProgress(c.source, dst, Record, &flag, nullptr, &calls, &result), 0);
      EXPECT_EQ(result.code, c.code);
      EXPECT_FALSE(result.message.empty());
      if (c.code == kCopyErrorCanceled) {
        EXPECT_EQ(result.message, "Operation cancelled by user");
      }
      if (existing)
        EXPECT_EQ(ReadBytes(dst), "the old target");
      else
        EXPECT_NE(access(dst.c_str(), F_OK), 0);
      // The source is always there, so 2 entries with an old target and 1 without mean that no
      // temporary file remains.
      EXPECT_EQ(Entries(dir), existing ? 2 : 1);
    }
  }
  EXPECT_EQ(SystemErrorText(2), "No such file or directory");
  EXPECT_EQ(SystemErrorText(99999), "System error 99999");
}

// The temp folder's free space is injected.
int64_t g_free = 0;
bool g_queryWorks = true;
bool FakeFree(int64_t& out) {
  out = g_free;
  return g_queryWorks;
}
std::u16string g_status;
// The time is added as one digit of whole seconds, so 2000 ms reads as 2. This works below ten
// seconds.
void RecordStatus(const std::u16string& text, int64_t ms) { g_status = text + u"|" + std::u16string(1, u'0' + char16_t(ms / 1000)); }

// The budget is 30 % of the free space divided by the size needed, kept between 1 and 10. With 160
// MB free and 100 MB needed, 48 MB is less than one snapshot, so the result is 1. The check asks
// for one and a half times the size, here 150 MB, which is why 1 GiB free is refused for a need of
// 1 GiB. A need of 0 gives 2.
TEST(TempDiskSpace, BudgetAndAbortText) {
  G_TempFreeBytesQuery = FakeFree;
  G_ShowTimedStatusText = RecordStatus;
  const int64_t gib = int64_t(1) << 30, mb = 1000000;
  struct Case {
    int64_t free, needed;
    bool works;
    int result;
    int64_t budget;
    const char16_t* status;
  };
  const Case cases[] = {
      {10 * gib, 0, true, 1, 2, u""},
      {0, 0, true, 1, 2, u""},
      {10LL * 1000 * mb, 100 * mb, true, 1, 10, u""},     // 30 % of 10 GB is 30 snapshots: at most 10
      {1000 * mb, 100 * mb, true, 1, 3, u""},              // 300 MB / 100 MB
      {160 * mb, 100 * mb, true, 1, 1, u""},               // at least 1
      {3 * gib, 2 * gib + 1, true, 0, -7,
       u"Operation aborted: Insufficient disk space in Temp directory (need at least 3.00 GB).|2"},
      {1 * gib, gib, true, 0, -7,
       u"Operation aborted: Insufficient disk space in Temp directory (need at least 1.50 GB).|2"},
      {0, gib, false, 1, 2, u""},                          // the query failed: go on
      {int64_t(400) * gib, gib, true, 1, 10, u""},         // the 50 GiB cap still allows 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needed);
    g_free = c.free;
    g_queryWorks = c.works;
    g_status.clear();
    // The value -7 is no possible budget, so finding it afterwards shows that a refused check left
    // the output alone.
    int64_t budget = -7;
    EXPECT_EQ(CheckTempDiskSpace(c.needed, &budget), c.result);
    EXPECT_EQ(budget, c.budget);
    EXPECT_EQ(g_status, c.status);
  }
  EXPECT_EQ(CheckTempDiskSpace(0, nullptr), 1);
  // The hooks are global, so the real query is put back and the status hook cleared.
  G_TempFreeBytesQuery = QueryTempFreeBytes;
  G_ShowTimedStatusText = nullptr;
}

}  // namespace
