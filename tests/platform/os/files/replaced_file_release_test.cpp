// Holding the file a replacement renames over: the rename puts the new file in place, the old
// one is let go afterwards, and a path that is no regular file (a FIFO nobody writes to, a
// folder, nothing) is never held and never blocks; a held file that is not replaced stays as it was.
#include "platform/os/files/replaced_file_release.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using Platform_Files::ReplacedFileRelease;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

TEST(ReplacedFileRelease, RenameReplacesAndTheOldFileIsLetGo) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string target = dir + "/out.csv";
  const std::string link = dir + "/link.csv";
  const std::string fifo = dir + "/fifo";
  const std::string folder = dir + "/folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const struct {
    const char* name;
    std::string held;  // what is held before the rename over `target`
    bool linked;       // held through a link to the target
  } cases[] = {
      {"the target", target, false},
      {"a link to it", link, true},
      {"a FIFO", fifo, false},
      {"a folder", folder, false},
      {"nothing there", dir + "/missing.csv", false},
  };
  int round = 0;
  for (const auto& c : cases) {
    WriteBytes(target, std::string(size_t(3) << 20, 'o'));
    if (c.linked) {
      ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << c.name;
    }
    const std::string temp = dir + "/temp" + std::to_string(++round);
    const std::string fresh = "id\n" + std::to_string(round) + "\n";
    WriteBytes(temp, fresh);
    {
      ReplacedFileRelease old;
      old.Hold(c.held);
      ASSERT_EQ(std::rename(temp.c_str(), target.c_str()), 0) << c.name;
      old.LetGo();
      EXPECT_EQ(ReadBytes(target), fresh) << c.name;
      old.Finish();
      old.Finish();  // a second finish is harmless
    }
    EXPECT_EQ(ReadBytes(target), fresh) << c.name;
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
    if (c.linked) ::unlink(link.c_str());
  }
}

// A held file that is let go without a replacement reads as it did; holding twice holds the latest.
TEST(ReplacedFileRelease, HeldAndNotReplacedStaysAsItWas) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string a = dir + "/a.csv", b = dir + "/b.csv";
  WriteBytes(a, "a,1\n");
  WriteBytes(b, "b,2\n");
  {
    ReplacedFileRelease old;
    old.Hold(a);
    old.Hold(b);
  }
  EXPECT_EQ(ReadBytes(a), "a,1\n");
  EXPECT_EQ(ReadBytes(b), "b,2\n");
  ReplacedFileRelease never;
  never.LetGo();
  never.Finish();
}

}  // namespace
