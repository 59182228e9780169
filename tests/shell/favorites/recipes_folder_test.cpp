// "Open Recipes Directory...": the project's recipes/ when it is a folder, else the user's (made
// when missing), handed to the desktop's handler (a fake xdg-open first in PATH).
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/folders.h"
#include "platform/ui/ui_context.h"
#include "shell/favorites/recipes_folder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

class RecipesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    dir = QuorvexTest::TestDir();
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    savedCwd = buf;
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    savedData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    mkdir((dir + "/bin").c_str(), 0755);
    mkdir((dir + "/work").c_str(), 0755);
    log = dir + "/opened.txt";
    QuorvexTest::WriteBytes(dir + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" + log + "'\n");
    chmod((dir + "/bin/xdg-open").c_str(), 0755);
    setenv("PATH", (dir + "/bin:" + savedPath).c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ASSERT_EQ(chdir((dir + "/work").c_str()), 0);
  }
  void TearDown() override {
    (void)chdir(savedCwd.c_str());
    setenv("PATH", savedPath.c_str(), 1);
    if (savedData.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  }
  // What the fake handler was given, once it has run (bounded wait; it runs detached).
  std::string Opened() {
    for (int i = 0; i < 500; ++i) {
      const std::string text = QuorvexTest::ReadBytes(log);
      if (!text.empty()) {
        unlink(log.c_str());
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }
  std::string dir, log, savedCwd, savedPath, savedData;
};

TEST_F(RecipesFolderTest, OpensTheProjectFolderWhenThereElseTheUsersMadeWhenMissing) {
  struct stat st {};
  EXPECT_EQ(GetRecipesFolder(), dir + "/work/recipes/");
  OpenRecipesFolder();
  const std::string user = dir + "/data/quorvex/recipes/";
  EXPECT_EQ(Opened(), "1:" + user + "\n");
  EXPECT_EQ(stat(user.c_str(), &st), 0);
  EXPECT_NE(stat((dir + "/work/recipes").c_str(), &st), 0);  // the project folder is never made

  mkdir((dir + "/work/recipes").c_str(), 0755);
  OpenRecipesFolder();
  EXPECT_EQ(Opened(), "1:" + dir + "/work/recipes/\n");
}

}  // namespace
