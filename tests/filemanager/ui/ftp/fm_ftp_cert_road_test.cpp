// The road of a user in a real window (offscreen) against vsftpd with explicit FTPS: a
// self-signed server fails to list, its certificate is examined on a worker while the panel is
// busy, the trust window opens, Trust pins the key and the panel lists; the key replaced on the
// server is a changed certificate; Cancel leaves the error; a valid certificate issued for another
// name is listed after "Don't verify hostname" with its key pinned.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/ftp/fm_cert_dialog.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/ftp/fm_ftp_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using namespace FtpTestServers;

class FmFtpCertRoadTest : public FmFtpWindowTest {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    G_FtpTestCaFile.clear();
    FmFtpWindowTest::SetUp();
  }
  void TearDown() override {
    FmFtpWindowTest::TearDown();
    G_FtpTestCaFile.clear();
  }
  FtpProfile SaveSite(int port) {
    FtpProfile p;
    InitFtpProfile(p);
    p.name = "site";
    p.host = "127.0.0.1";
    p.port = port;
    p.tls_mode = 1;
    p.user = "anonymous";
    p.password = "guest@example.com";
    p.dir = "/pub";
    EXPECT_EQ(SaveFtpProfile(p, nullptr), 1);
    return p;
  }
  static bool TrustWindowOpen() { return Ui::IsWindow(FmDialogIds::Certificate); }
  static std::vector<std::string> Rows(int64_t p) {
    std::vector<std::string> out;
    for (const FmEntry& e : G_FmPanels[p].Visible) out.push_back(e.Name);
    return out;
  }
};

}  // namespace

TEST_F(FmFtpCertRoadTest, TrustPinsASelfSignedKeyAndAReplacedKeyIsAskedAgain) {
  Vsftpd server;
  if (!StartVsftpd(server, false)) GTEST_SKIP() << server.why;
  QuorvexTest::WriteBytes(server.pub + "/seen.txt", "x");
  const FtpProfile site = SaveSite(server.port);
  ASSERT_TRUE(PickDrive(1, u"FTP: site"));
  FmPanel& panel = G_FmPanels[1];
  // The listing runs on a worker, then the check on another; the panel is busy throughout.
  const std::u16string listing = u"Listing ftp://127.0.0.1:" + Utf8ToUtf16(std::to_string(server.port)) + u"/pub/\u2026";
  bool sawListing = false, sawCheck = false;
  ASSERT_TRUE(PumpUntil([&] {
    if (panel.Busy && panel.View->Message == u"busy") {
      sawListing |= FmStatusText() == listing;
      sawCheck |= FmStatusText() == u"Checking the server certificate of 127.0.0.1\u2026";
    }
    return TrustWindowOpen();
  }));
  EXPECT_TRUE(sawListing);
  EXPECT_TRUE(sawCheck);
  EXPECT_FALSE(panel.Busy);
  EXPECT_TRUE(panel.CertPending);
  EXPECT_EQ(panel.CertInfo.Status, FtpCert_Untrusted);
  EXPECT_FALSE(panel.View->Message.empty());
  EXPECT_FALSE(Ui::IsWindowEnabled(FmIds::Window));
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Certificate), u"Certificate Trust Verification - site");

  Click(G_FmCertGadgets.Trust);
  EXPECT_FALSE(TrustWindowOpen());
  EXPECT_TRUE(Ui::IsWindowEnabled(FmIds::Window));
  FtpProfile trusted;
  ASSERT_EQ(FindFtpProfileById(site.id, trusted), 1);
  EXPECT_EQ(trusted.pin_spki, server.pin);
  EXPECT_EQ(trusted.fingerprint, panel.CertInfo.Fingerprint);
  EXPECT_EQ(trusted.pin_without_ca, 1);
  EXPECT_EQ(FtpProfilePassword(trusted), "guest@example.com");
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"seen.txt"}));
  // The refusal that opened the window is not the status any more.
  EXPECT_EQ(FmStatusText().find(u"SSL"), std::u16string::npos) << Utf16ToUtf8(FmStatusText());

  // A new key on the server: the pin no longer matches (1002), and the window says it changed.
  std::string newPin;
  ASSERT_TRUE(MakeCertificate(server.dir, newPin));
  ASSERT_TRUE(server.Restart()) << server.why;
  panel.Session->Disconnect(panel.Session);
  LoadPanel(1, panel.Path, "");
  ASSERT_TRUE(PumpUntil(TrustWindowOpen));
  EXPECT_EQ(panel.CertInfo.Status, FtpCert_Changed);
  EXPECT_TRUE(Ui::IsGadgetVisible(G_FmCertGadgets.Stored));
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(G_FmCertGadgets.Trust)), "Replace stored certificate");
  Click(G_FmCertGadgets.Cancel);
  EXPECT_FALSE(TrustWindowOpen());
  EXPECT_FALSE(panel.CertPending);
  EXPECT_TRUE(panel.Visible.empty());
  EXPECT_FALSE(panel.View->Message.empty());
  FtpProfile kept;
  ASSERT_EQ(FindFtpProfileById(site.id, kept), 1);
  EXPECT_EQ(kept.pin_spki, server.pin);

  // The refusal holds for this connection: Ctrl+R (and the reload after every operation) shows
  // the error without asking again; connecting anew asks again.
  SetActivePanel(1);
  Ui::SimulateKey(FmIds::Window, -1, Ui::KeyCtrl | 'R');
  Pump();
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  Pump();
  EXPECT_FALSE(TrustWindowOpen());
  EXPECT_FALSE(panel.CertPending);
  EXPECT_TRUE(panel.Visible.empty());
  ASSERT_TRUE(PickDrive(1, u"[Disconnect FTP]"));
  ASSERT_TRUE(PickDrive(1, u"FTP: site"));
  ASSERT_TRUE(PumpUntil(TrustWindowOpen));
  Click(G_FmCertGadgets.Cancel);
}

TEST_F(FmFtpCertRoadTest, DontVerifyHostnameKeepsTheKeyPinned) {
  const std::string ca = QuorvexTest::TestDir() + "/ca";
  if (!MakeTestCa(ca)) GTEST_SKIP() << "openssl could not make a test CA";
  G_FtpTestCaFile = ca + "/ca.pem";
  Vsftpd server;
  server.certificate = [&](Vsftpd& s) {
    return MakeSignedCertificate(s.dir, ca, "other.example", "DNS:other.example", CertDate(-1), CertDate(2), s.pin);
  };
  if (!StartVsftpd(server, false)) GTEST_SKIP() << server.why;
  QuorvexTest::WriteBytes(server.pub + "/named.txt", "x");
  const FtpProfile site = SaveSite(server.port);
  ASSERT_TRUE(PickDrive(1, u"FTP: site"));
  ASSERT_TRUE(PumpUntil(TrustWindowOpen));
  FmPanel& panel = G_FmPanels[1];
  EXPECT_EQ(panel.CertInfo.Status, FtpCert_HostMismatch);
  ASSERT_TRUE(Ui::IsGadgetEnabled(G_FmCertGadgets.NoHostname));
  Click(G_FmCertGadgets.NoHostname);
  FtpProfile p;
  ASSERT_EQ(FindFtpProfileById(site.id, p), 1);
  EXPECT_EQ(p.verify_host, 0);
  EXPECT_EQ(p.pin_spki, server.pin);
  EXPECT_EQ(p.pin_without_ca, 0);
  ASSERT_TRUE(PumpUntil([&] { return !panel.Busy; }));
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"named.txt"}));
}
