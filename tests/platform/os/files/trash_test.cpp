// The desktop's Trash: an item and its .trashinfo, one name per item, the trash of the item's own
// volume, and items no trash can take.
#include "platform/os/files/trash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace Platform_Trash;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TempDir() + "/trash" + std::to_string(++counter_);
    mkdir(dir_.c_str(), 0755);
    home_ = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
    EXPECT_EQ(system(("rm -rf '" + home_ + "'").c_str()), 0);  // each test starts with an empty Trash
  }
  void TearDown() override { G_TrashUidForTest = -1; }
  static inline int counter_ = 0;
  std::string dir_, home_;
};

TEST_F(Trash, TheItemAndItsInfoGoToTheHomeTrash) {
  const std::string item = dir_ + "/my notes #1%.txt";
  WriteBytes(item, "keep me");
  TrashOutcome out;
  ASSERT_EQ(MoveToTrash(item, out), 1) << out.error;
  EXPECT_NE(access(item.c_str(), F_OK), 0);
  EXPECT_EQ(out.trashedAs, home_ + "/files/my notes #1%.txt");
  EXPECT_EQ(ReadBytes(out.trashedAs), "keep me");
  EXPECT_EQ(out.infoPath, home_ + "/info/my notes #1%.txt.trashinfo");
  const std::string info = ReadBytes(out.infoPath);
  const std::string path = "Path=" + EncodeTrashPath(dir_) + "/my%20notes%20%231%25.txt\n";
  EXPECT_EQ(info.rfind("[Trash Info]\n" + path, 0), 0u) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$"))) << info;
  EXPECT_EQ(EncodeTrashPath("/a b/é~_.-"), "/a%20b/%C3%A9~_.-");
}

TEST_F(Trash, TwoItemsOfOneNameGetTwoNamesAndALinkGoesAsTheLink) {
  mkdir((dir_ + "/a").c_str(), 0755);
  mkdir((dir_ + "/b").c_str(), 0755);
  WriteBytes(dir_ + "/a/same.txt", "first");
  WriteBytes(dir_ + "/b/same.txt", "second");
  TrashOutcome one, two;
  ASSERT_EQ(MoveToTrash(dir_ + "/a/same.txt", one), 1);
  ASSERT_EQ(MoveToTrash(dir_ + "/b/same.txt", two), 1);
  EXPECT_NE(one.trashedAs, two.trashedAs);
  EXPECT_EQ(ReadBytes(one.trashedAs), "first");
  EXPECT_EQ(ReadBytes(two.trashedAs), "second");
  EXPECT_NE(ReadBytes(two.infoPath).find("/b/same.txt"), std::string::npos);

  WriteBytes(dir_ + "/target.txt", "stays");
  ASSERT_EQ(symlink("target.txt", (dir_ + "/link").c_str()), 0);
  TrashOutcome link;
  ASSERT_EQ(MoveToTrash(dir_ + "/link", link), 1);
  struct stat st {};
  ASSERT_EQ(lstat(link.trashedAs.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(dir_ + "/target.txt"), "stays");

  TrashOutcome missing;
  EXPECT_EQ(MoveToTrash(dir_ + "/nothing", missing), 0);
  EXPECT_EQ(missing.error, ENOENT);
}

// Another volume: the trash of its mount, never a copy to the home trash. A made-up user id keeps
// the folders of this test apart from anybody else's.
TEST_F(Trash, AnotherVolumeUsesItsOwnTrashOrNone) {
  struct stat shm {}, here {};
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  if (geteuid() != 0) GTEST_SKIP() << "giving a trash folder to another user needs root";
  G_TrashUidForTest = 3000000 + getpid() % 1000000;
  const std::string uid = std::to_string(G_TrashUidForTest);
  const std::string own = "/dev/shm/.Trash-" + uid;
  const std::string item = "/dev/shm/quorvex-trash-item-" + uid;
  WriteBytes(item, "on tmpfs");

  // A planted file where the trash folder should be: no trash can take the item.
  WriteBytes(own, "not a folder");
  EXPECT_FALSE(CanMoveToTrash(item));
  TrashOutcome refused;
  EXPECT_EQ(MoveToTrash(item, refused), 0);
  EXPECT_EQ(refused.error, EXDEV);
  EXPECT_EQ(ReadBytes(item), "on tmpfs");
  unlink(own.c_str());

  // A folder of someone else is no trash either; one of ours is.
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  EXPECT_FALSE(CanMoveToTrash(item));
  ASSERT_EQ(chown(own.c_str(), uid_t(G_TrashUidForTest), 0), 0);
  EXPECT_TRUE(CanMoveToTrash(item));
  TrashOutcome out;
  ASSERT_EQ(MoveToTrash(item, out), 1) << out.error;
  EXPECT_EQ(out.trashedAs, own + "/files/quorvex-trash-item-" + uid);
  EXPECT_NE(ReadBytes(out.infoPath).find("\nPath=quorvex-trash-item-" + uid + "\n"), std::string::npos);
  unlink(out.trashedAs.c_str());
  unlink(out.infoPath.c_str());
  rmdir((own + "/files").c_str());
  rmdir((own + "/info").c_str());
  rmdir(own.c_str());
}

}  // namespace
