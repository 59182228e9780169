// Remote listings on a worker in the real window (offscreen), against a server that accepts the
// connection and never answers: the panel shows "busy" and the status line the listing while the
// loop goes on handling events; the busy panel refuses loads and disconnects and stays busy when
// an operation's end clears both panels; the failure arrives in the panel and the status line
// goes back. Closing the window stops a listing that waits on the server.
#include <gtest/gtest.h>

#include <chrono>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/ftp/fm_ftp_listing.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/silent_server.h"
#include "tests/filemanager/ui/ftp/fm_ftp_window_fixture.h"

namespace {

using namespace FtpTestServers;

class FmFtpListingWorkerTest : public FmFtpWindowTest {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!silent_.port) GTEST_SKIP() << "no loopback port";
    FmFtpWindowTest::SetUp();
  }
  // Panel 1 on a session to the silent server, as a connection leaves it.
  FmPanel& BindSilent(int64_t connectTimeout) {
    FtpConnectSettings settings = Local(silent_.port);
    settings.ConnectTimeout = connectTimeout;
    FmPanel& panel = G_FmPanels[1];
    panel.Session = FtpSession_Create(settings);
    panel.ProfileName = "silent";
    return panel;
  }
  std::string Url() const { return "ftp://127.0.0.1:" + std::to_string(silent_.port) + "/pub/"; }
  SilentServer silent_;
};

}  // namespace

TEST_F(FmFtpListingWorkerTest, ASilentServerKeepsThePanelBusyWhileTheLoopRuns) {
  FmPanel& panel = BindSilent(2);
  ASSERT_NE(panel.Session, nullptr);
  Pump();  // the window's first size event, which writes "Ready"
  SetFmStatus(u"Before");
  LoadPanel(1, Url(), "");
  ASSERT_TRUE(panel.Busy);
  EXPECT_TRUE(RemoteListingRunning(1));
  EXPECT_EQ(panel.View->Message, u"busy");
  EXPECT_EQ(FmStatusText(), Utf8ToUtf16("Listing " + Url() + "\u2026"));
  EXPECT_EQ(panel.Path, dir_);  // the folder shown before, until the answer

  // Meanwhile the window answers: Tab switches panels, and the busy panel refuses what would
  // touch its session.
  SetActivePanel(0);
  FmWindowTestEvents::SendMenu(FmIds::Window, 2003);
  EXPECT_EQ(ActivePanel, 1);
  LoadPanel(1, Url() + "other/", "");
  EXPECT_EQ(DisconnectPanelFtp(1, false, ""), 0);
  EXPECT_EQ(FmStatusText(), u"Cannot disconnect: panel is busy.");
  EXPECT_NE(panel.Session, nullptr);
  SetPanelBusy(1, false);  // as an operation's end does for both panels
  EXPECT_TRUE(panel.Busy);
  EXPECT_EQ(panel.View->Message, u"busy");

  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  EXPECT_FALSE(RemoteListingRunning(1));
  EXPECT_TRUE(panel.Visible.empty());
  const std::string failure = Utf16ToUtf8(panel.View->Message);
  EXPECT_FALSE(failure.empty());
  EXPECT_NE(failure, "busy");
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(FmIds::RightPath)), Url() + " [" + failure + "]");
  EXPECT_EQ(panel.Path, dir_);
  EXPECT_EQ(FmStatusText(), u"Cannot disconnect: panel is busy.");  // written meanwhile: kept

  // With nothing written meanwhile the status line goes back to what it showed.
  SetFmStatus(u"Before");
  LoadPanel(1, Url(), "");
  ASSERT_TRUE(panel.Busy);
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  EXPECT_EQ(FmStatusText(), u"Before");
}

TEST_F(FmFtpListingWorkerTest, ClosingTheWindowStopsAListingWaitingOnTheServer) {
  FmPanel& panel = BindSilent(600);
  ASSERT_NE(panel.Session, nullptr);
  LoadPanel(1, Url(), "");
  ASSERT_TRUE(RemoteListingRunning(1));
  Pump();
  const auto start = std::chrono::steady_clock::now();
  CloseFileManager();
  // Far below the connect time-out: the worker was asked to stop (libcurl looks about once a
  // second), and the session was freed after it ended.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  EXPECT_FALSE(RemoteListingRunning(1));
  EXPECT_EQ(panel.Session, nullptr);
}
