// The file-call seam: the armed call fails with the chosen errno, the others go through, and
// only the chosen kinds are counted.
#include "platform/os/files/file_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files/mapped_file.h"
#include "tests/support/test_env.h"
#include "tests/support/file_bytes.h"

namespace {

using namespace Platform_Files;

TEST(FileCalls, TheNthCallOfTheChosenKindsFailsWithTheChosenError) {
  const std::string dir = QuorvexTest::TempDir() + "/file-calls";
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/calls.txt";
  struct Case {
    unsigned kinds;
    int64_t nth;
    int error;
    int failingCall;  // 0 create, 1 write, 2 second write, 3 sync, 4 truncate, 5 rename; -1 none
  };
  const Case cases[] = {
      {kCallAny, 1, EACCES, 0},  {kCallAny, 2, ENOSPC, 1},    {kCallAny, 3, EIO, 2},
      {kCallAny, 4, EIO, 3},     {kCallAny, 5, EIO, 4},       {kCallAny, 6, EIO, 5},
      {kCallWrite, 2, ENOSPC, 2}, {kCallSync | kCallRename, 2, EIO, 5}, {kCallAny, 7, EIO, -1},
      {kCallTruncate, 2, EIO, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kinds) + "/" + std::to_string(c.nth));
    unlink(path.c_str());
    unlink((path + ".moved").c_str());
    SetFileFaultForTest(c.kinds, c.nth, c.error);
    int failed = -1, error = 0;
    auto note = [&](int call, bool ok) {
      if (!ok && failed < 0) failed = call, error = errno;
    };
    const int fd = FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    note(0, fd >= 0);
    if (fd >= 0) {
      note(1, FileWrite(fd, "ab", 2) == 2);
      note(2, FilePwrite(fd, "cd", 2, 2) == 2);
      note(3, FileSync(fd) == 0);
      note(4, FileTruncate(fd, 3) == 0);
      close(fd);
      note(5, FileRename(path.c_str(), (path + ".moved").c_str()) == 0);
    }
    EXPECT_EQ(failed, c.failingCall);
    if (c.failingCall >= 0) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(FileFaultFiredForTest(), c.failingCall >= 0);
    ClearFileFaultForTest();
  }
  // Opens that create nothing are not file changes and are never counted.
  SetFileFaultForTest(kCallAny, 1, EIO);
  const int fd = FileOpen((path + ".moved").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  EXPECT_EQ(FileCallCountForTest(), 0);
  ClearFileFaultForTest();
}

// A mapping changes no file: the file-changing kinds neither count nor fail it, the map kind
// fails the armed mapping of a mapped view and leaves the view empty.
TEST(FileCalls, AMappedViewFailsOnlyWhenTheMapKindIsArmed) {
  const std::string dir = QuorvexTest::TempDir() + "/file-calls-map";
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/mapped.txt";
  QuorvexTest::WriteBytes(path, "mapped bytes\n");
  struct Case {
    unsigned kinds;
    int64_t nth;
    bool secondMapFails;
    int64_t counted;
  };
  const Case cases[] = {
      {kCallAny, 1, false, 0}, {kCallMap, 3, false, 2}, {kCallMap, 2, true, 2}, {kCallMap | kCallWrite, 2, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kinds) + "/" + std::to_string(c.nth));
    SetFileFaultForTest(c.kinds, c.nth, ENOMEM);
    MappedFileView first, second;
    ASSERT_EQ(MapFileView(path, first), 1);
    const int mapped = MapFileView(path, second);
    EXPECT_EQ(mapped, c.secondMapFails ? 0 : 1);
    EXPECT_EQ(FileFaultFiredForTest(), c.secondMapFails);
    if (c.secondMapFails) {
      EXPECT_EQ(second.viewAddress, nullptr);
      EXPECT_EQ(second.fileHandle, -1);
    } else {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.viewAddress), size_t(second.size)), "mapped bytes\n");
    }
    EXPECT_EQ(FileCallCountForTest(), c.counted);
    UnmapFileView(first);
    UnmapFileView(second);
    ClearFileFaultForTest();
  }
}

}  // namespace
