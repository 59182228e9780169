// The folder comparison against vsftpd, whose LIST gives minutes in UTC: a tree copied with its
// times compares Equal in any time zone (the files with a counterpart are dated by MDTM), a file
// touched an hour later on the left is Newer Left, and two spellings of one name on the server
// collide on a case-blind local left side. A server without MDTM is asked once, not per file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "filemanager/tools/sync/sync_compare.h"
#include "filemanager/tools/sync/sync_walk.h"
#include "platform/os/net/curl_library.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_test_sessions.h"

namespace {

using namespace FmTree;
using namespace FtpTestServers;

// A time zone for the test, the process's own restored afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

void SetTime(const std::string& path, int64_t seconds) {
  const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class SyncCompareVsftpd : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    G_SyncCaseProbeForTest = nullptr;
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!StartVsftpd(server_, false)) GTEST_SKIP() << server_.why;
    settings_ = Local(server_.port);
    settings_.User = "anonymous";
    settings_.Password = "guest@example.com";
    local_ = FreshDir("synclocal");
  }
  void TearDown() override { G_SyncCaseProbeForTest = nullptr; }
  // The same file on the server and on the left, with the same time.
  void Both(const std::string& rel, const std::string& bytes, int64_t seconds) {
    for (const std::string& root : {server_.pub, local_}) {
      WriteBytes(root + "/" + rel, bytes);
      SetTime(root + "/" + rel, seconds);
    }
  }
  Vsftpd server_;
  FtpConnectSettings settings_;
  std::string local_;
};

INSTANTIATE_TEST_SUITE_P(Zones, SyncCompareVsftpd, ::testing::Values("Asia/Kolkata", "UTC"));

TEST_P(SyncCompareVsftpd, ATreeCopiedWithItsTimesIsEqualAndATouchedFileNewerLeft) {
  ZoneScope zone(GetParam());
  const int64_t now = int64_t(time(nullptr));
  MakeDir(server_.pub + "/sub");
  MakeDir(local_ + "/sub");
  Both("recent.txt", "recent", now - 3600 - 17);         // LIST: hours and minutes only
  Both("old.txt", "an old file", now - 400 * 86400 + 5);  // LIST: the date only
  Both("sub/inner.bin", std::string(3000, 'z'), now - 86400 * 3 + 41);
  WriteBytes(server_.pub + "/server_only.txt", "s");
  SessionPtr session(settings_);
  SyncPlan plan;
  ASSERT_EQ(CompareFolders(local_, "/pub", nullptr, session, plan, false), 1) << ErrorOf(session).Message;
  ASSERT_EQ(plan.Items.size(), 4u);
  EXPECT_EQ(plan.RightRoot, "/pub/");
  for (const SyncPlanItem& item : plan.Items) {
    if (item.RelPath == "server_only.txt") {
      EXPECT_EQ(item.State, kSyncRightOnly);
      EXPECT_GT(item.RightModified, 0);  // the listing's date
      continue;
    }
    EXPECT_EQ(SyncStateLabel(item.State), "Equal") << item.RelPath << " left " << item.LeftModified << " right "
                                                   << item.RightModified;
  }

  SetTime(local_ + "/sub/inner.bin", now - 86400 * 3 + 41 + 3600);
  ASSERT_EQ(CompareFolders(local_, "/pub", nullptr, session, plan, false), 1);
  for (const SyncPlanItem& item : plan.Items) {
    if (item.RelPath == "sub/inner.bin") {
      EXPECT_EQ(SyncStateLabel(item.State), "Newer Left");
      EXPECT_EQ(item.LeftModified - item.RightModified, 3600);
    } else if (item.RelPath != "server_only.txt") {
      EXPECT_EQ(SyncStateLabel(item.State), "Equal") << item.RelPath;
    }
  }
}

TEST_P(SyncCompareVsftpd, TwoSpellingsOnTheServerCollideOnACaseBlindLeftSide) {
  WriteBytes(server_.pub + "/a.txt", "lower");
  WriteBytes(server_.pub + "/A.txt", "upper!");
  WriteBytes(server_.pub + "/Readme.txt", "r");
  G_SyncCaseProbeForTest = [](const std::string&) { return 1; };
  SessionPtr session(settings_);
  SyncPlan plan;
  ASSERT_EQ(CompareFolders(local_, "/pub", nullptr, session, plan, true), 1) << ErrorOf(session).Message;
  ASSERT_EQ(plan.Items.size(), 3u);
  const SyncPlanItem& collision = plan.Items.front();
  EXPECT_EQ(collision.RelPath, "A.txt");
  EXPECT_EQ(collision.Warning, "Case collision: collapses locally with 'a.txt'");
  EXPECT_EQ(SyncActionLabel(collision.Action), "skip");
  EXPECT_FALSE(collision.Selected);
  // The delete option (on from the start) plans the other right-only files, never the collision.
  EXPECT_EQ(plan.DeleteCount, 2);
  SyncPlanSetDeleteTargetOnly(plan, false);
  SyncPlanSetDeleteTargetOnly(plan, true);
  EXPECT_EQ(SyncActionLabel(plan.Items.front().Action), "skip");
  EXPECT_EQ(plan.DeleteCount, 2);
}

class SyncComparePeer : public PeerTest {};

TEST_F(SyncComparePeer, AServerWithoutMdtmIsAskedOnceAndKeepsItsListingDates) {
  ASSERT_TRUE(Start("--no-mdtm")) << why_;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "/f" + std::to_string(i) + ".txt";
    WriteBytes(peer_.root + name, "same");
    WriteBytes(local_ + name, "same");
  }
  FtpConnectSettings settings = Local(peer_.port);
  SessionPtr session(settings);
  SyncPlan plan;
  ASSERT_EQ(CompareFolders(local_, "/", nullptr, session, plan, false), 1) << ErrorOf(session).Message;
  EXPECT_EQ(plan.Items.size(), 20u);
  int64_t mdtm = 0, lists = 0;
  for (const std::string& c : peer_.Commands()) {
    mdtm += c.rfind("MDTM", 0) == 0;
    lists += c.rfind("LIST", 0) == 0;
  }
  EXPECT_EQ(mdtm, 1);
  EXPECT_LE(lists, 2);  // the walk's, and the fallback of the one refused date
}

}  // namespace
