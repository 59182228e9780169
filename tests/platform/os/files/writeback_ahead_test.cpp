// Writeback of a file another writer fills: the growing file ends with every byte its writer
// wrote (also after the writer truncated it and began again), and the old file beside it, which
// the grown one is to replace, reads back as it was.
#include "platform/os/files/writeback_ahead.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/os/files/fd_io.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using Platform_Files::WritebackAhead;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Bytes that differ from block to block, so a lost or repeated block shows.
std::string Pattern(size_t n, char salt) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i / 4099 + size_t(salt)) % 26);
  return s;
}

TEST(WritebackAhead, GrowingFileIsWholeAndOldFileUnchanged) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string old = dir + "/old.csv";
  const std::string oldBytes = Pattern(size_t(12) << 20, 'o');
  WriteBytes(old, oldBytes);

  const struct {
    const char* name;
    bool truncatedFirst;
  } cases[] = {
      {"written once", false},
      {"truncated and written afresh", true},
  };
  int round = 0;
  for (const auto& c : cases) {
    const std::string grown = dir + "/grown" + std::to_string(++round);
    const int fd = ::open(grown.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << c.name;
    const std::string first = Pattern(size_t(9) << 20, 'f');
    const std::string bytes = Pattern((size_t(20) << 20) + 123, char('A' + round));
    {
      WritebackAhead ahead;
      ahead.Start(fd);
      // The writer works through its own descriptor, as the engine does.
      const int writer = ::open(grown.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(writer, 0) << c.name;
      if (c.truncatedFirst) {
        ASSERT_TRUE(Platform_Files::WriteAllBytes(writer, first.data(), first.size())) << c.name;
        ASSERT_EQ(::ftruncate(writer, 0), 0);
        ASSERT_EQ(::lseek(writer, 0, SEEK_SET), 0);
      }
      for (size_t at = 0; at < bytes.size(); at += size_t(3) << 20) {
        const size_t n = std::min(bytes.size() - at, size_t(3) << 20);
        ASSERT_TRUE(Platform_Files::WriteAllBytes(writer, bytes.data() + at, n)) << c.name;
      }
      ::close(writer);
      ahead.Stop();
      ahead.Stop();  // a second stop is harmless
    }
    ::close(fd);
    EXPECT_TRUE(ReadBytes(grown) == bytes) << c.name;
    EXPECT_TRUE(ReadBytes(old) == oldBytes) << c.name;
    ::unlink(grown.c_str());
  }
}

// Without Start, Stop and the destructor do nothing; a closed descriptor starts nothing.
TEST(WritebackAhead, NotStartedOrNoDescriptorDoesNothing) {
  WritebackAhead idle;
  idle.Stop();
  WritebackAhead none;
  none.Start(-1);
  none.Stop();
}

}  // namespace
