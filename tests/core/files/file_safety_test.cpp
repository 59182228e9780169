// Backups and replacing files with prepared temps.
#include "core/files/file_safety.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::ReadFile;
using TextStoreTest::WriteFile;

std::string Temp(const std::string& name) { return QuorvexTest::TempDir() + "/" + name; }
// access follows symbolic links, so a link whose target is gone counts as not existing.
bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

TEST(FileSafety, MakeBackupReplacesTheOldBackupOnlyWhenTheCopyIsWhole) {
  WriteFile(Temp("b.txt"), "version 2");
  WriteFile(Temp("b.txt.bak"), "version 1");
  ASSERT_EQ(MakeBackup(Temp("b.txt")), 1);
  EXPECT_EQ(ReadFile(Temp("b.txt.bak")), "version 2");

  WriteFile(Temp("b.txt"), "version 3");
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, ENOSPC);  // the copy fails midway
  EXPECT_EQ(MakeBackup(Temp("b.txt")), 0);
  // The fault is cleared straight after the call, so that it cannot reach the file work of the
  // later checks.
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(ReadFile(Temp("b.txt.bak")), "version 2");  // the old backup is still there

  EXPECT_EQ(MakeBackup(""), 0);
  // A missing source must fail before anything appears under the backup's name, which the next
  // check confirms.
  EXPECT_EQ(MakeBackup(Temp("none.txt")), 0);
  EXPECT_FALSE(Exists(Temp("none.txt.bak")));
}

TEST(FileSafety, AtomicReplaceFileKeepsTheTargetsModeAndFollowsLinks) {
  WriteFile(Temp("t.txt"), "old");
  // 0604 is an unlikely mode for a newly made file, so finding it after the replace shows that it
  // was carried over from the old target.
  chmod(Temp("t.txt").c_str(), 0604);
  ASSERT_EQ(symlink("t.txt", Temp("t.link").c_str()), 0);
  WriteFile(Temp("new.tmp"), "new");
  ASSERT_EQ(AtomicReplaceFile(Temp("new.tmp"), Temp("t.link")), 1);
  EXPECT_EQ(ReadFile(Temp("t.txt")), "new");
  EXPECT_FALSE(Exists(Temp("new.tmp")));
  struct stat st {};
  // lstat looks at the link itself, while the stat below follows it. Renaming the temp over the
  // link's own path would have left a regular file here and "old" in t.txt.
  ASSERT_EQ(lstat(Temp("t.link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Temp("t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);

  EXPECT_EQ(AtomicReplaceFile("", Temp("t.txt")), 0);
  EXPECT_EQ(AtomicReplaceFile(Temp("gone.tmp"), Temp("t.txt")), 0);
  EXPECT_EQ(ReadFile(Temp("t.txt")), "new");  // a failed replace never loses the target
}

TEST(FileSafety, RestoreBackups) {
  WriteFile(Temp("r1.txt"), "broken");
  WriteFile(Temp("r1.txt.bak"), "good 1");
  WriteFile(Temp("r2.txt"), "broken");
  WriteFile(Temp("r3.txt"), "broken");
  WriteFile(Temp("r3.txt.bak"), "good 3");
  // r2.txt has no backup, so it is left as it is and not counted. It stands in the middle to show
  // that one failure does not stop the files after it.
  EXPECT_EQ(RestoreBackups({Temp("r1.txt"), Temp("r2.txt"), Temp("r3.txt")}), 2);
  EXPECT_EQ(ReadFile(Temp("r1.txt")), "good 1");
  EXPECT_EQ(ReadFile(Temp("r2.txt")), "broken");
  EXPECT_EQ(ReadFile(Temp("r3.txt")), "good 3");
  // Restoring uses the backup up: the .bak is gone afterwards.
  EXPECT_FALSE(Exists(Temp("r1.txt.bak")));
  EXPECT_EQ(RestoreBackup(""), 0);
}

TEST(FileSafety, FlushFileNeedsAnOpenFile) {
  EXPECT_EQ(FlushFile(-1), 0);
  WriteFile(Temp("f.txt"), "x");
  // The stream is open for reading only, and flushing its descriptor still has to succeed.
  FILE* f = std::fopen(Temp("f.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FlushFile(fileno(f)), 1);
  std::fclose(f);
}

}  // namespace

TEST(FileSafety, TheTabTraceIsWrittenOnlyWhenAskedFor) {
  const std::string log = Platform_Folders::EnsureStateDir() + "/tab_debug.log";
  // A log left by an earlier run would make the check for no trace fail.
  unlink(log.c_str());
  // The destructor sets the switch back to -1 when the test ends, so the forced 1 does not leak
  // into later tests and the environment is read again.
  struct Reset {
    ~Reset() { Document_Core::G_TabDebugTrace = -1; }
  } reset;
  unsetenv("QUORVEX_TAB_DEBUG");
  Document_Core::G_TabDebugTrace = -1;  // read from the environment, as every start does
  Document_Core::TabDebugLog("Main loop running | Quorvex");
  EXPECT_NE(access(log.c_str(), F_OK), 0) << "a start without the switch writes no trace";
  Document_Core::G_TabDebugTrace = 1;
  Document_Core::TabDebugLog("asked for");
  EXPECT_EQ(access(log.c_str(), F_OK), 0);
  unlink(log.c_str());
}
