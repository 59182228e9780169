// A panel on a plain FTP server (vsftpd on loopback) in the real window, offscreen: chosen from
// the drive list it lists the profile's folder, its path field reads "[FTP] ftp://…" in the
// theme's FTP colours and the list offers "[Disconnect FTP]" first; disconnecting brings the
// local drive back with the default colours. The rows a listing's worker prepares follow the
// panel's mask and sort.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/ftp/fm_ftp_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using namespace FtpTestServers;

class FmFtpPanelOnServerTest : public FmFtpWindowTest {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    FmFtpWindowTest::SetUp();
  }
};

TEST_F(FmFtpPanelOnServerTest, APlainFtpPanelListsItsFolderInTheFtpColours) {
  Vsftpd server;
  if (!StartVsftpd(server, false)) GTEST_SKIP() << server.why;
  QuorvexTest::WriteBytes(server.pub + "/notes.txt", "hello");
  FtpProfile p;
  InitFtpProfile(p);
  p.name = "plain";
  p.host = "127.0.0.1";
  p.port = server.port;
  p.tls_mode = 0;
  p.user = "anonymous";
  p.password = "guest@example.com";
  p.dir = "/pub";
  ASSERT_EQ(SaveFtpProfile(p, nullptr), 1);

  ASSERT_TRUE(PickDrive(1, u"FTP: plain"));
  FmPanel& panel = G_FmPanels[1];
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy && !panel.Visible.empty(); })) << Utf16ToUtf8(panel.View->Message);
  bool listed = false;
  for (const FmEntry& e : panel.Visible) listed |= e.Name == "notes.txt";
  EXPECT_TRUE(listed);
  const std::u16string shown = Ui::GetGadgetText(FmIds::RightPath);
  EXPECT_EQ(shown, u"[FTP] ftp://127.0.0.1:" + Utf8ToUtf16(std::to_string(server.port)) + u"/pub/");
  const FmPalette& pal = FM_ThemePalette();
  EXPECT_EQ(Ui::GetGadgetColor(FmIds::RightPath, Ui::Color_Back), int(pal.FtpPathBack));
  EXPECT_EQ(Ui::GetGadgetColor(FmIds::RightPath, Ui::Color_Front), int(pal.FtpPathText));
  EXPECT_EQ(Ui::GetGadgetItemText(FmIds::RightDrive, 0), u"[Disconnect FTP]");
  EXPECT_EQ(Ui::GetGadgetItemText(FmIds::RightDrive, Ui::GetGadgetState(FmIds::RightDrive)), u"FTP: plain");

  ASSERT_TRUE(PickDrive(1, u"[Disconnect FTP]"));
  ASSERT_TRUE(PumpUntil([&] { return panel.Session == nullptr; }));
  EXPECT_NE(Ui::GetGadgetItemText(FmIds::RightDrive, 0), u"[Disconnect FTP]");
  EXPECT_EQ(Ui::GetGadgetColor(FmIds::RightPath, Ui::Color_Back), -1);
}

}  // namespace

namespace {

std::vector<std::string> Names(const std::vector<FmEntry>& rows) {
  std::vector<std::string> out;
  for (const FmEntry& e : rows) out.push_back(e.Name);
  return out;
}

}  // namespace

// The worker filters and sorts the rows by the panel's mask and sort; a mask changed while the
// listing ran is applied when the answer arrives. Either way the panel and its view show what
// a refresh on the GUI thread shows, with the asked row at the cursor.
TEST_F(FmFtpPanelOnServerTest, ARemoteListingShowsTheRowsByThePanelsMaskAndSort) {
  Vsftpd server;
  if (!StartVsftpd(server, false)) GTEST_SKIP() << server.why;
  QuorvexTest::WriteBytes(server.pub + "/a.txt", "1");
  QuorvexTest::WriteBytes(server.pub + "/b.log", "333");
  QuorvexTest::WriteBytes(server.pub + "/c.txt", "22");
  ASSERT_EQ(mkdir((server.pub + "/d").c_str(), 0755), 0);
  FtpConnectSettings settings = Local(server.port);
  settings.User = "anonymous";
  settings.Password = "guest@example.com";
  FmPanel& panel = G_FmPanels[1];
  panel.Session = FtpSession_Create(settings);
  ASSERT_NE(panel.Session, nullptr);
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.port) + "/pub/";
  panel.Mask = "*.txt";
  panel.SortColumn = 2;
  panel.SortDescending = true;
  const std::u16string before = FmStatusText();
  LoadPanel(1, url, "a.txt");
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; })) << Utf16ToUtf8(panel.View->Message);
  EXPECT_EQ(FmStatusText(), before);
  const std::vector<std::string> shown = Names(panel.Visible);
  EXPECT_EQ(Names(panel.View->Entries), shown);
  EXPECT_EQ(PanelCursorName(1), "a.txt");
  RefreshPanelView(1, "");
  Pump();
  EXPECT_EQ(Names(panel.Visible), shown);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "d"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "b.log"), shown.end());
  EXPECT_LT(std::find(shown.begin(), shown.end(), "c.txt"), std::find(shown.begin(), shown.end(), "a.txt"));

  LoadPanel(1, url, "b.log");
  panel.Mask = "*.log";  // typed in the mask bar while the listing runs
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  const std::vector<std::string> logs = Names(panel.Visible);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "b.log"), logs.end());
  EXPECT_EQ(std::find(logs.begin(), logs.end(), "a.txt"), logs.end());
  EXPECT_EQ(Names(panel.View->Entries), logs);
  EXPECT_EQ(PanelCursorName(1), "b.log");
}
