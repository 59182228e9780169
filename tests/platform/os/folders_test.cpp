// The program's folders follow the XDG variables and the private temp folder is ours alone.
#include "platform/os/folders.h"
#include "platform/os/files/file_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;

// The expected paths hang off the run's own folder, so the test environment must have set the XDG
// variables, HOME and the temp folder to places below it before this runs.
TEST(Folders, FollowXdgVariablesAndFallBackToHome) {
  const std::string run = QuorvexTest::RunDir();
  EXPECT_EQ(Platform_Folders::ConfigDir(), run + "/config/quorvex");
  EXPECT_EQ(Platform_Folders::DataDir(), run + "/data/quorvex");
  EXPECT_EQ(Platform_Folders::StateDir(), run + "/state/quorvex");
  EXPECT_EQ(Platform_Folders::CacheDir(), run + "/cache/quorvex");
  EXPECT_EQ(Platform_Folders::SystemTempDir(), run + "/tmp");

  // Copied into a string because the setenv below may invalidate the pointer getenv returned. The
  // variable must be set here: a string cannot be built from null.
  std::string saved = getenv("XDG_CONFIG_HOME");
  // A relative path in an XDG variable counts as unset, so the answer falls back to .config below
  // the home folder.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Platform_Folders::ConfigDir(), run + "/home/.config/quorvex");
  // The environment belongs to the whole process; without this, later tests would resolve their
  // config folder elsewhere.
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);

  // Unlike StateDir, this call also has to leave the folder on disk, which the stat below checks.
  EXPECT_EQ(Platform_Folders::EnsureStateDir(), run + "/state/quorvex");
  struct stat st {};
  ASSERT_EQ(stat((run + "/state/quorvex").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_FALSE(Platform_Folders::ExecutableDir().empty());
}

TEST(Folders, PrivateTempDirIsMode0700AndRejectsAPlantedLink) {
  const std::string dir = Platform_Folders::EnsurePrivateTempDir();
  ASSERT_FALSE(dir.empty());
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder with mode 0700 could not pass for the
  // folder.
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Platform_Folders::EnsurePrivateTempDir(), dir);  // mode repaired
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The planted link points to a folder that really exists, so a check that followed links would
  // accept it. The refusal is an empty path.
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  ASSERT_EQ(symlink(QuorvexTest::RunDir().c_str(), dir.c_str()), 0);
  EXPECT_EQ(Platform_Folders::EnsurePrivateTempDir(), "");
  // Removes only the link, not the run folder behind it, so the private folder can be made again
  // later in this process.
  unlink(dir.c_str());
}

TEST(FileReplace, ReplacesAtomicallyKeepingModeAndLinks) {
  const std::string dir = QuorvexTest::TestDir();  // counted below: nothing of other tests in it
  const std::string target = dir + "/file.txt";
  ASSERT_TRUE(Platform_Files::ReplaceFileContents(target, "first", 0640).ok);
  EXPECT_EQ(ReadBytes(target), "first");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // No call here asks for 0604, so finding it after the next replacement shows that the mode came
  // from the existing file and not from an argument.
  chmod(target.c_str(), 0604);
  // The length 7 is given because the text has a zero byte in the middle; without it the string
  // would end after "sec".
  ASSERT_TRUE(Platform_Files::ReplaceFileContents(target, std::string("sec\0ond", 7)).ok);
  EXPECT_EQ(ReadBytes(target), std::string("sec\0ond", 7));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);

  const std::string link = dir + "/link.txt";
  ASSERT_EQ(symlink("file.txt", link.c_str()), 0);
  // A rename over the link's own name would turn the link into a regular file. The link must
  // therefore be resolved first: it stays a link, and the file it points to gets the new text.
  ASSERT_TRUE(Platform_Files::ReplaceFileContents(link, "through the link").ok);
  struct stat lst {};
  ASSERT_EQ(lstat(link.c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  EXPECT_EQ(ReadBytes(target), "through the link");

  // Nothing but the target is left behind.
  int entries = 0;
  // Runs at most once: the loop only gives the folder handle a scope, and a null handle skips the
  // body and leaves the count at 0.
  for (auto fd = opendir(dir.c_str()); fd;) {
    while (auto* e = readdir(fd)) entries += e->d_name[0] != '.';
    closedir(fd);
    break;
  }
  // The two are file.txt and link.txt; names that begin with a dot are not counted.
  EXPECT_EQ(entries, 2);
}

TEST(FileReplace, FailureLeavesTheTargetAndNoTemp) {
  const std::string missing = QuorvexTest::TempDir() + "/no/such/folder/file.txt";
  auto r = Platform_Files::ReplaceFileContents(missing, "x");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("no/such/folder/file.txt"), std::string::npos);

  const std::string folder = QuorvexTest::TestDir() + "/a_folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The parent folder exists this time, so the failure comes from the target being a folder, which
  // a file cannot be renamed over.
  r = Platform_Files::ReplaceFileContents(folder, "x");
  EXPECT_FALSE(r.ok);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Every file call of a replacement fails in turn: the target is the old file and no temp is left,
// or, when the folder flush after the rename failed, the new file with the failure reported.
TEST(FileReplace, EachFailingCallKeepsTheOldFileOrReportsAnUnflushedNewOne) {
  const std::string dir = QuorvexTest::TestDir() + "/sweep";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string target = dir + "/notes.txt";
  int unflushed = 0;
  // The first callback makes one attempt and the second judges it after a fault. Each attempt
  // writes "old" again first, so no step sees the result of the one before.
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, EIO,
      [&] {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "old";
        return Platform_Files::ReplaceFileContents(target, "new contents").ok ? 1 : 0;
      },
      [&](int64_t step, int ok) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ok, 0);
        const std::string now = ReadBytes(target);
        // The content tells on which side of the rename the fault fell: new bytes mean the rename
        // had already happened. Just one step may end that way, the folder flush, as the count
        // after the sweep checks.
        if (now == "new contents") {
          ++unflushed;
        } else {
          EXPECT_EQ(now, "old");
        }
        int entries = 0;
        DIR* d = opendir(dir.c_str());
        for (dirent* e; d && (e = readdir(d));) entries += e->d_name[0] != '.';
        if (d) closedir(d);
        EXPECT_EQ(entries, 1) << "a temp was left";
      });
  EXPECT_GE(calls, 3);  // write, fsync, rename, folder fsync
  EXPECT_EQ(unflushed, 1);

  // The result of a failed folder flush: the rename stands and the sentence says so.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, 2, EIO);
  // The file is flushed before the rename and the folder after it, so a fault on the second flush
  // leaves the new file in place: ok is false while replaced is true.
  const auto r = Platform_Files::ReplaceFileContents(target, "third");
  Platform_Files::ClearFileFaultForTest();
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.replaced);
  EXPECT_EQ(r.error, EIO);
  EXPECT_EQ(r.message, "The new version of \"" + target +
                           "\" is in place, but its folder could not be flushed to disk: Input/output error.");
  EXPECT_EQ(ReadBytes(target), "third");
  // With the fault cleared, the same target can be replaced again, so the failed flush left
  // nothing behind that blocks it.
  const auto clean = Platform_Files::ReplaceFileContents(target, "fourth");
  EXPECT_TRUE(clean.ok && clean.replaced);
}

// A replacement that only has to outlive the program (a run's report) never asks for a flush:
// a failing flush cannot touch it, while the default road reports it.
TEST(FileReplace, AReplacementForTheProgramOnlyIsWholeWithoutAFlush) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string target = dir + "/report.log";
  // The old text has 26 bytes and the new one 11; if the file were overwritten in place without
  // truncation, 15 old bytes would remain at the end.
  std::ofstream(target, std::ios::binary | std::ios::trunc) << "an older and longer report";
  chmod(target.c_str(), 0640);
  // Set on the very first flush, so a single flush whose result counted would make the call fail.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, 1, EIO);
  const auto quick = Platform_Files::ReplaceFileContents(target, "status=PASS", 0644,
                                                         Platform_Files::ReplaceDurability::ProgramCrash);
  Platform_Files::ClearFileFaultForTest();
  EXPECT_TRUE(quick.ok && quick.replaced) << quick.message;
  EXPECT_EQ(ReadBytes(target), "status=PASS");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The call passed 0644, but the mode of the existing file wins.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  DIR* d = opendir(dir.c_str());
  for (dirent* e; d && (e = readdir(d));) entries += e->d_name[0] != '.';
  if (d) closedir(d);
  EXPECT_EQ(entries, 1) << "a temp was left";

  Platform_Files::SetFileFaultForTest(Platform_Files::kCallSync, 1, EIO);
  // The same fault now hits the flush that comes before the rename, so the target keeps
  // "status=PASS".
  const auto durable = Platform_Files::ReplaceFileContents(target, "status=FAIL");
  Platform_Files::ClearFileFaultForTest();
  EXPECT_FALSE(durable.ok);
  EXPECT_EQ(ReadBytes(target), "status=PASS");
}

}  // namespace
