// The result log: default location, whole-file replacement, folders and failures.
#include "cli/console/cli_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/folders.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/test_env.h"

namespace {

using CliTest::ReadFile;

// Drives the result log against the real file system: the path chosen for a command word, a write
// that replaces the whole file and makes its folders, and the writes that must fail. WriteCliLog
// answers 1 for a written file and 0 for a failure, so the write tests check that number and then
// the bytes on disk.
TEST(CliLog, DefaultPathIsInThePrivateTempFolder) {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir() + "/QuorvexBench";
  EXPECT_EQ(CliLogDefaultPath("test-word-wrap"), folder + "/test-word-wrap_last.log");
  EXPECT_EQ(CliLogDefaultPath(""), folder + "/cli_last.log");
  struct stat st {};
  EXPECT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(CliLog, WritesExactlyTheTextAndCreatesItsFolders) {
  const std::string dir = QuorvexTest::TempDir();
  const std::string log = dir + "/a/b/run.log";
  ASSERT_EQ(WriteCliLog(log, "mode=x\r\nstatus=PASS\r\nlonger tail\r\n"), 1);
  // Shorter than the first text, so a write that did not cut the old file would leave part of the
  // longer tail behind.
  ASSERT_EQ(WriteCliLog(log, "mode=x\r\nstatus=FAIL\r\n"), 1);
  EXPECT_EQ(ReadFile(log), "mode=x\r\nstatus=FAIL\r\n");

  // Nothing is made in the current folder.
  char cwd[4096];
  // The current folder belongs to the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(WriteCliLog("rel/r.log", "x"), 1);
  EXPECT_EQ(ReadFile(dir + "/rel/r.log"), "x");
  struct stat st {};
  EXPECT_NE(stat((dir + "/build").c_str(), &st), 0);
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(CliLog, FailuresAnswerZero) {
  const std::string dir = QuorvexTest::TempDir();
  const std::string file = dir + "/plain.txt";
  std::ofstream(file) << "i am a file";
  EXPECT_EQ(WriteCliLog("", "x"), 0);
  // A folder cannot be made below a plain file; the last check shows that the attempt left its
  // text alone.
  EXPECT_EQ(WriteCliLog(file + "/under/it.log", "x"), 0);
  EXPECT_EQ(WriteCliLog(dir, "x"), 0);  // a folder in the way
  EXPECT_EQ(ReadFile(file), "i am a file");
}

}  // namespace
