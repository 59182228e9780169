// Opening files that must be regular: what is refused and why, and that nothing blocks.
#include "platform/os/files/regular_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_env.h"

namespace {

using namespace Platform_Files;

TEST(RegularOpen, OnlyRegularFilesOpenAndNothingBlocks) {
  const std::string dir = QuorvexTest::TempDir();
  std::ofstream(dir + "/plain.txt") << "bytes";
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang
  ASSERT_EQ(symlink("plain.txt", (dir + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
  // The link appears twice: with no extra flags it opens as the file it points to, and with
  // O_NOFOLLOW the same link fails with ELOOP, so the caller's flags decide.
  const struct {
    const char* name;
    int extraFlags;
    int error;  // 0: opens
  } cases[] = {
      {"plain.txt", 0, 0},      {"link", 0, 0},           {"link", O_NOFOLLOW, ELOOP},
      {"pipe", 0, EINVAL},      {"folder", 0, EISDIR},    {"missing", 0, ENOENT},
      {"/dev/null", 0, EINVAL},
  };
  for (const auto& c : cases) {
    // A name that starts with a slash, such as /dev/null, is used as it stands; the others are
    // looked up in the test's folder.
    const std::string path = c.name[0] == '/' ? std::string(c.name) : dir + "/" + c.name;
    // Cleared for each row, so an error left by an earlier row cannot pass for this one's.
    errno = 0;
    const int fd = OpenRegularForRead(path, c.extraFlags);
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << c.name;
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name;  // reads behave as usual
      char got[8] = {};
      // The file holds 5 bytes and the buffer 8, so 5 means the whole content was read.
      EXPECT_EQ(read(fd, got, sizeof got), 5) << c.name;
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      EXPECT_EQ(errno, c.error) << c.name;
    }
  }
  const int folderFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  // The name is relative to folderFd, not to the current folder.
  const int fd = OpenRegularForReadAt(folderFd, "plain.txt");
  EXPECT_GE(fd, 0);
  close(fd);
  close(folderFd);
}

}  // namespace
