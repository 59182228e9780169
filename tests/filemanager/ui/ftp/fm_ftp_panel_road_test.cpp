// A panel on a plain FTP server (vsftpd on loopback) in the real window, offscreen: chosen from
// the drive list it lists the profile's folder, its path field reads "[FTP] ftp://…" in the
// theme's FTP colours and the list offers "[Disconnect FTP]" first; disconnecting brings the
// local drive back with the default colours.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "platform/os/curl_library.h"
#include "platform/ui/ui_gadgets.h"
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
