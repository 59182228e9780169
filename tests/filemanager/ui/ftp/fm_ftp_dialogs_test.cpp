// The certificate trust window (213) and the FTP Connection Manager (187) through the runtime,
// offscreen: what each verdict shows and allows, and how the manager saves, deletes and connects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "filemanager/ftp/cert/ftp_cert_texts.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/ftp/fm_cert_dialog.h"
#include "filemanager/ui/ftp/fm_ftp_manager.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/folders.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ui/ftp/fm_ftp_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

// Builds one certificate check that differs between callers only in status and chain trust. The
// shown fingerprint (AABB) and the stored one (CCDD) differ on purpose, and every text field is
// filled. The status message is worked out last, from the fields set so far, so a caller that
// changes a field afterwards keeps the earlier message unless it calls FtpCertStatusMessage again.
FtpCertCheck CheckWith(int64_t status, bool chain) {
  FtpCertCheck c;
  c.Host = "ftp.example";
  c.SubjectName = "ftp.example";
  c.SubjectAltNames = "DNS:a, IP Address:1.2.3.4";
  c.Fingerprint = "AABB";
  c.StoredFingerprint = "CCDD";
  c.PublicKeyPin = "sha256//pin=";
  c.Status = status;
  c.ChainTrusted = chain;
  c.StatusMessage = FtpCertStatusMessage(c, status);
  return c;
}

std::string Text(int gadget) { return Utf16ToUtf8(Ui::GetGadgetText(gadget)); }

using FmCertDialogTest = FmFtpWindowTest;
using FmManagerTest = FmFtpWindowTest;

}  // namespace

TEST_F(FmCertDialogTest, EachVerdictShowsItsRowsAndButtons) {
  // Each row gives a verdict and what the window must then show. Stored rows appear for Changed
  // alone, Retry for ConnectionFailed alone. HostMismatch comes twice because NoHostname is
  // enabled only when the chain is trusted: with chain true it is on, with chain false it is off.
  struct Case { int64_t status; bool chain; bool stored, retry, noHost; const char* first; };
  const Case cases[] = {
      {FtpCert_Changed, true, true, false, false, "Replace stored certificate"},
      {FtpCert_ConnectionFailed, false, false, true, false, "Trust this certificate"},
      {FtpCert_HostMismatch, true, false, false, true, "Trust this certificate"},
      {FtpCert_HostMismatch, false, false, false, false, "Trust this certificate"},
      {FtpCert_Untrusted, false, false, false, false, "Trust this certificate"},
      {FtpCert_Expired, true, false, false, false, "Trust this certificate"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    FtpCertCheck c = CheckWith(k.status, k.chain);
    // Set after CheckWith, so the status message was made without it; the headline is compared
    // with that same message further down. The check lives until the end of the turn, and Esc has
    // closed the window by then.
    if (k.status == FtpCert_Expired) c.Expired = true;
    ASSERT_EQ(CertificateTrustDialog(FmIds::Window, &c, "site"), FmDialogIds::Certificate);
    Pump();
    const FmCertGadgets& g = G_FmCertGadgets;
    EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Certificate), u"Certificate Trust Verification - site");
    // The trust window blocks the file manager window while it is open. The last line of the loop
    // checks that closing it gives the window back.
    EXPECT_FALSE(Ui::IsWindowEnabled(FmIds::Window));
    EXPECT_EQ(Ui::IsGadgetVisible(g.Stored), k.stored);
    EXPECT_EQ(Ui::IsGadgetVisible(g.StoredLabel), k.stored);
    EXPECT_EQ(Text(g.Trust), k.first);
    EXPECT_EQ(Ui::IsGadgetVisible(g.Retry), k.retry);
    // Retry and Trust exclude each other: after a failed connection Trust is disabled and the
    // focus starts on Retry. In the other cases it starts on the fingerprint, not on a button that
    // would decide something.
    EXPECT_EQ(Ui::IsGadgetEnabled(g.Trust), !k.retry);
    EXPECT_EQ(Ui::IsGadgetEnabled(g.NoHostname), k.noHost);
    EXPECT_EQ(Ui::GetActiveGadget(), k.retry ? g.Retry : g.Fingerprint);
    std::string sans = Text(g.Sans);
    std::erase(sans, '\r');
    EXPECT_EQ(sans, "a\n1.2.3.4");
    EXPECT_EQ(Text(g.Headline), c.StatusMessage);
    EXPECT_EQ(Text(g.Explanation), CertificateExplanationText(c));
    EXPECT_EQ(Text(g.Fingerprint), "AABB");
    // Enter decides nothing; Esc cancels.
    Ui::SimulateKey(FmDialogIds::Certificate, -1, Ui::VK_Return);
    Pump();
    EXPECT_TRUE(Ui::IsWindow(FmDialogIds::Certificate));
    Ui::SimulateKey(FmDialogIds::Certificate, -1, Ui::VK_Escape);
    Pump();
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Certificate));
    EXPECT_TRUE(Ui::IsWindowEnabled(FmIds::Window));
  }
}

TEST_F(FmCertDialogTest, TitleSecondOpenAndTexts) {
  FtpCertCheck first = CheckWith(FtpCert_Untrusted, false);
  first.SubjectAltNames = "";
  // An empty site name leaves the title without its " - name" ending, and an empty list of
  // alternative names is shown as "(None)".
  ASSERT_EQ(CertificateTrustDialog(FmIds::Window, &first, ""), FmDialogIds::Certificate);
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Certificate), u"Certificate Trust Verification");
  EXPECT_EQ(Text(G_FmCertGadgets.Sans), "(None)");
  FtpCertCheck second = CheckWith(FtpCert_Changed, true);
  // Opening again while the window is up returns the same id but changes nothing. The title does
  // not gain "other", and the button keeps the text for Untrusted although the second check is
  // Changed, which alone would give "Replace stored certificate".
  EXPECT_EQ(CertificateTrustDialog(FmIds::Window, &second, "other"), FmDialogIds::Certificate);
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Certificate), u"Certificate Trust Verification");
  EXPECT_EQ(Text(G_FmCertGadgets.Trust), "Trust this certificate");
  EXPECT_EQ(CertificateTrustDialog(FmIds::Window, nullptr, ""), 0);
  // The window under it takes no keys meanwhile (Backspace would go up a folder).
  const std::string shown = G_FmPanels[0].Path;
  // The same key is sent twice, with the trust window open and after it is closed. The second
  // press must change the folder, which proves that the first was held back and not merely without
  // effect.
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_Back);
  Pump();
  EXPECT_EQ(G_FmPanels[0].Path, shown);
  CloseCertificateTrustDialog();
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_Back);
  Pump();
  EXPECT_NE(G_FmPanels[0].Path, shown);

  FtpCertCheck expired = CheckWith(FtpCert_Expired, true);
  expired.Expired = true;
  expired.ValidUntil = "Jan  1 00:00:00 2020 GMT";
  // Worked out again because CheckWith made the message before the end date was set, and the
  // expected text quotes that date.
  expired.StatusMessage = FtpCertStatusMessage(expired, FtpCert_Expired);
  // A search from position 0 can match only at the very start, so a result of 0 means the
  // explanation begins with this text. What follows it is left open.
  EXPECT_EQ(CertificateExplanationText(expired).rfind("Warning: The certificate chain is not trusted (Certificate "
                                                      "expired: The server certificate is no longer valid (expired on "
                                                      "Jan  1 00:00:00 2020 GMT).).",
                                                      0),
            0u);
  FtpCertCheck mismatch = CheckWith(FtpCert_HostMismatch, true);
  EXPECT_EQ(CertificateExplanationText(mismatch),
            "Warning: The certificate is valid, but the hostname does not match.\nConnection host 'ftp.example' is not "
            "covered by this certificate.\nHint: The public key is now pinned; you will be asked again when the server "
            "renews its key.");
  FtpCertCheck failed = CheckWith(FtpCert_ConnectionFailed, false);
  // The alternative name now covers the host, yet the explanation must be the connection error
  // alone: the exact comparison rules out any added line about the host name or the pinned key.
  failed.SubjectAltNames = "DNS:ftp.example";
  EXPECT_EQ(CertificateExplanationText(failed),
            "Could not examine certificate: A network or connection error occurred before TLS could be verified.");
  // A check with no message set falls back to a fixed headline, so the window does not show an
  // empty one.
  FtpCertCheck empty;
  EXPECT_EQ(CertificateHeadline(empty), "Certificate verification failed.");
}

// Every label of the connection manager shows its whole text ("Remote Dir:" was cut).
TEST_F(FmManagerTest, TheLabelsShowTheirWholeText) {
  FtpConnectionManagerDialog(FmIds::Window, 1, "");
  Pump();
  // The image is never shown. Text can be measured only while drawing is open on something, and
  // the interface font has to be chosen first or the widths would belong to another font.
  const int image = Ui::CreateImage(Ui::Any, 8, 8);
  ASSERT_TRUE(Ui::StartDrawingImage(image));
  Ui::DrawingFont(FmUiFont());
  int checked = 0;
  for (int g : Ui::WindowGadgets(FmManagerIds::Window)) {
    const std::u16string text = Ui::GetGadgetText(g);
    // The empty test must come first, since back() on an empty string is undefined.
    if (text.empty() || text.back() != u':') continue;  // the labels end with a colon
    ++checked;
    EXPECT_GE(Ui::GadgetWidth(g), Ui::TextWidth(text) + 2) << Utf16ToUtf8(text);
  }
  Ui::StopDrawing();
  Ui::FreeImage(image);
  // Without this lower bound the test would also pass if the loop found no label at all.
  EXPECT_GE(checked, 7);
}

// Esc closes the manager as its close box does, from a field as from the list; the typed
// password goes with it. Backspace in a field edits the field.
TEST_F(FmManagerTest, EscClosesTheManagerFromAnyOfItsControls) {
  for (const bool fromList : {false, true}) {
    SCOPED_TRACE(fromList ? "list" : "host field");
    FtpConnectionManagerDialog(FmIds::Window, 0, "");
    Pump();
    ASSERT_TRUE(Ui::IsWindow(FmManagerIds::Window));
    const FmManagerGadgets g = G_FmManagerGadgets;
    Ui::SetGadgetText(g.Host, u"h.example");
    // End puts the cursor behind the last letter, so Backspace turns "h.example" into "h.exampl".
    // The window must survive that key and close only on the Esc that follows.
    Ui::SimulateKey(FmManagerIds::Window, g.Host, Ui::VK_End);
    Ui::SimulateKey(FmManagerIds::Window, g.Host, Ui::VK_Back, u"\b");
    Pump();
    EXPECT_EQ(Text(g.Host), "h.exampl");
    EXPECT_TRUE(Ui::IsWindow(FmManagerIds::Window));
    Ui::SimulateKey(FmManagerIds::Window, fromList ? g.List : g.Host, Ui::VK_Escape, u"\x1b");
    Pump();
    EXPECT_FALSE(Ui::IsWindow(FmManagerIds::Window));
  }
}

TEST_F(FmManagerTest, SaveNamesPortsAndReplacesInPlace) {
  FtpConnectionManagerDialog(FmIds::Window, 1, "");
  Pump();
  const FmManagerGadgets& g = G_FmManagerGadgets;
  ASSERT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  EXPECT_EQ(Ui::GetWindowTitle(FmManagerIds::Window), u"FTP Connection Manager");
  EXPECT_FALSE(Ui::IsGadgetVisible(g.Message));
  EXPECT_EQ(Text(g.Name), "Quick Connect");
  EXPECT_EQ(Text(g.User), "anonymous");
  EXPECT_EQ(Ui::GetGadgetState(g.Passive), 1);
  // The form is filled badly on purpose. Saving turns the empty name into "Profile 1", trims the
  // blanks around the host, and replaces the port "abc" by 21.
  Ui::SetGadgetText(g.Name, u"");
  Ui::SetGadgetText(g.Host, u" h.example ");
  Ui::SetGadgetText(g.Port, u"abc");
  Ui::SetGadgetText(g.Password, u"Zebra-Secret-80");
  Ui::SetGadgetState(g.Tls, 1);
  Click(g.Save);
  std::vector<FtpProfile> list;
  ASSERT_EQ(FtpProfiles_Load(list), 1);
  EXPECT_EQ(list[0].name, "Profile 1");
  EXPECT_EQ(list[0].host, "h.example");
  EXPECT_EQ(list[0].port, 21);
  EXPECT_EQ(list[0].tls_mode, 1);
  EXPECT_EQ(Ui::CountGadgetItems(g.List), 1);
  EXPECT_EQ(Ui::GetGadgetState(g.List), 0);
  // The password must not lie readable in any file of either folder; the profile keeps it only in
  // protected form.
  for (const std::string& folder : {Platform_Folders::ConfigDir(), Platform_Folders::DataDir()})
    EXPECT_TRUE(QuorvexTest::FilesContaining(folder, "Zebra-Secret-80").empty());

  // A stored profile with trust and its own time-out; only its password is changed.
  list[0].timeout = 77;
  // None of these values is typed into the form by this test, so after the next Save they can come
  // only from the stored profile. A Save that built the profile from the form alone would lose the
  // trust data.
  list[0].keepalive = 5;
  list[0].pin_spki = "sha256//kept=";
  list[0].fingerprint = "EE";
  ASSERT_EQ(FtpProfiles_Save(list), 1);
  // With a second profile stored, the count of 2 after the next Save shows that the first was
  // replaced; an added copy would make 3.
  FtpProfile second;
  InitFtpProfile(second);
  second.name = "Second";
  ASSERT_EQ(SaveFtpProfile(second, nullptr), 1);
  FillFtpProfileList("Profile 1");
  // The click loads the selected profile into the fields, its password in clear text, so changing
  // that one field and saving keeps the rest.
  Click(g.List);
  EXPECT_EQ(Text(g.Password), "Zebra-Secret-80");
  Ui::SetGadgetText(g.Password, u"New-Secret-81");
  Click(g.Save);
  std::vector<FtpProfile> after;
  ASSERT_EQ(FtpProfiles_Load(after), 2);
  EXPECT_EQ(after[0].id, list[0].id);
  EXPECT_EQ(after[0].timeout, 77);
  EXPECT_EQ(after[0].keepalive, 5);
  EXPECT_EQ(after[0].pin_spki, "sha256//kept=");
  EXPECT_EQ(FtpProfilePassword(after[0]), "New-Secret-81");
  EXPECT_NE(after[0].enc_pass, list[0].enc_pass);

  // The clash text, then Delete.
  FillFtpProfileList("");
  // Names are compared without outer blanks and without regard to case, so " second " clashes with
  // "Second". The message quotes the trimmed text as it was typed.
  Ui::SetGadgetText(g.Name, u" second ");
  Click(g.Save);
  EXPECT_TRUE(Ui::IsGadgetVisible(g.Message));
  EXPECT_EQ(Text(g.Message), "A profile with the name 'second' already exists.");
  FillFtpProfileList("Second");
  Click(g.Delete);
  EXPECT_EQ(FtpProfileNames(), (std::vector<std::string>{"Profile 1"}));
  // After Delete no row is selected, so the remaining profile is not picked by accident.
  EXPECT_EQ(Ui::GetGadgetState(g.List), -1);
}

TEST_F(FmManagerTest, APasswordThatCannotBeProtectedIsSaidAndNotStored) {
  std::filesystem::remove_all(Platform_Folders::DataDir() + "/secret-box.key");
  // A folder in the place of the key file cannot be read or written as a key. Anything already
  // there is removed first, because a folder cannot be created over an existing file.
  std::filesystem::create_directories(Platform_Folders::DataDir() + "/secret-box.key");
  FtpConnectionManagerDialog(FmIds::Window, 0, "");
  const FmManagerGadgets& g = G_FmManagerGadgets;
  Ui::SetGadgetText(g.Name, u"p");
  Ui::SetGadgetText(g.Password, u"Zebra-Secret-82");
  Click(g.Save);
  EXPECT_EQ(Text(g.Message), kFtpPasswordNotStoredText);
  std::vector<FtpProfile> list;
  // The profile itself is still saved; only its password is left out, and the message says so.
  ASSERT_EQ(FtpProfiles_Load(list), 1);
  EXPECT_EQ(list[0].enc_pass, "");
  std::filesystem::remove_all(Platform_Folders::DataDir() + "/secret-box.key");
}

TEST_F(FmManagerTest, ConnectNeedsAHostAndTakesAStoredProfilesTrust) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
  FtpProfile stored;
  InitFtpProfile(stored);
  stored.name = "site";
  stored.host = "stored.example";
  stored.pin_spki = "sha256//trusted=";
  stored.fingerprint = "FF";
  stored.pin_without_ca = 1;
  ASSERT_EQ(SaveFtpProfile(stored, nullptr), 1);
  ASSERT_TRUE(PickDrive(0, u"FTP\u2026"));
  ASSERT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  const FmManagerGadgets& g = G_FmManagerGadgets;
  // The host is still empty, so Connect keeps the window open and moves the focus to the host
  // field.
  Click(g.Connect);
  EXPECT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  EXPECT_EQ(Ui::GetActiveGadget(), g.Host);

  // The name matches the stored profile while the host does not. The connection must take id, pin
  // and pin_without_ca from the stored profile, but the host from the form.
  Ui::SetGadgetText(g.Name, u"site");
  Ui::SetGadgetText(g.Host, u"127.0.0.1");
  Ui::SetGadgetText(g.Port, u"1");
  Ui::SetGadgetText(g.Dir, u"/pub");
  Click(g.Connect);
  EXPECT_FALSE(Ui::IsWindow(FmManagerIds::Window));
  FtpProfile connected;
  ASSERT_EQ(FtpManagerSelectedProfile(&connected), 1);
  EXPECT_EQ(FtpManagerTargetSide(), 0);
  EXPECT_EQ(connected.id, stored.id);
  EXPECT_EQ(connected.pin_spki, "sha256//trusted=");
  EXPECT_EQ(connected.pin_without_ca, 1);
  EXPECT_EQ(connected.host, "127.0.0.1");
  EXPECT_EQ(G_FmPanels[0].ProfileName, "site");
  ASSERT_NE(G_FmPanels[0].Session, nullptr);
  // The pin has to reach the session's own settings, not just the selected profile, because the
  // session is what connects.
  EXPECT_EQ(G_FmPanels[0].Session->State->Settings.PinSpki, "sha256//trusted=");
  // Connecting saved nothing.
  FtpProfile again;
  ASSERT_EQ(FindFtpProfileById(stored.id, again), 1);
  EXPECT_EQ(again.host, "stored.example");
  // The drive list names the stored profile.
  bool listed = false;
  UpdateDriveSelector(1);
  for (int i = 0; i < Ui::CountGadgetItems(G_FmPanels[1].DriveGadget); ++i)
    listed = listed || Ui::GetGadgetItemText(G_FmPanels[1].DriveGadget, i) == u"FTP: site";
  EXPECT_TRUE(listed);
}

// Without libcurl a stored profile opens the manager with the load error, and Connect shows it
// and keeps the window open.
TEST_F(FmManagerTest, WithoutLibcurlConnectShowsTheLoadError) {
  FtpProfile stored;
  InitFtpProfile(stored);
  stored.name = "site";
  stored.host = "h.example";
  ASSERT_EQ(SaveFtpProfile(stored, nullptr), 1);
  // The only path offered does not exist, so loading fails and leaves an error text to compare
  // with.
  Curl_ResetForTest({QuorvexTest::TestDir() + "/no-libcurl.so"});
  ASSERT_EQ(Curl_IsLoaded(), 0);
  const std::string error = Curl_LoadError();
  ASSERT_FALSE(error.empty());
  ASSERT_TRUE(PickDrive(1, u"FTP: site"));
  ASSERT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  const FmManagerGadgets& g = G_FmManagerGadgets;
  EXPECT_TRUE(Ui::IsGadgetVisible(g.Message));
  EXPECT_EQ(Text(g.Message), error);
  EXPECT_EQ(G_FmPanels[1].Session, nullptr);
  // Cleared so that the error seen after Connect must have been written by Connect and not left
  // from opening. The host is filled in so that an empty one cannot be what keeps the window open.
  Ui::SetGadgetText(g.Message, u"");
  Ui::SetGadgetText(g.Host, u"h.example");
  Click(g.Connect);
  EXPECT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  EXPECT_EQ(Text(g.Message), error);
  // An empty list brings back the normal search. The load state outlives this test, and others
  // skip themselves when the library is not loaded.
  Curl_ResetForTest({});
  EXPECT_EQ(Curl_IsLoaded(), 1);
}

// A panel whose session an operation holds is not connected elsewhere meanwhile.
TEST_F(FmManagerTest, ABusyPanelIsNotConnected) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
  FtpProfile stored;
  InitFtpProfile(stored);
  stored.name = "site";
  stored.host = "127.0.0.1";
  ASSERT_EQ(SaveFtpProfile(stored, nullptr), 1);
  UpdateDriveSelector(1);
  // Set by hand to stand for a running operation. The panels are global, so the flag is cleared
  // again at the end.
  G_FmPanels[1].Busy = true;
  ConnectPanelFtp(1, "FTP: site");
  EXPECT_EQ(FmStatusText(), u"Cannot connect: panel is busy.");
  // The refusal comes before a session is made, so the panel is left unconnected.
  EXPECT_EQ(G_FmPanels[1].Session, nullptr);
  G_FmPanels[1].Busy = false;
}
