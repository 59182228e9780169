// Connecting panels and the certificate road; see fm_ftp_connect.h.
#include "filemanager/ui/ftp/fm_ftp_connect.h"

#include <mutex>
#include <thread>

#include "core/text/text_utf.h"
#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/ftp/fm_cert_dialog.h"
#include "filemanager/ui/ftp/fm_ftp_manager.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/secret_store.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// One check at a time. The worker writes `answer` and `result` under the lock, then posts.
struct CertificateCheckJob {
  std::mutex lock;
  std::thread worker;
  bool running = false;
  bool answered = false;
  int result = 0;
  FtpCertCheck answer;
  // The listing that failed (GUI thread only).
  int64_t panel = -1;
  FtpProfile profile;
  std::string path, selectName, error;
};
CertificateCheckJob g_check;

bool g_loadErrorShown = false;

// A panel that an operation or a certificate check is using keeps its session: replacing it
// would free a session another thread holds.
bool RefusedWhileBusy(int64_t p) {
  if (!G_FmPanels[p].Busy) return false;
  SetFmStatus(u"Cannot connect: panel is busy.");
  return true;
}

// A remote folder by its display URL ("/" when empty): a plain path would be a local one.
std::string RemoteFolderUrl(const FtpSession* session, const std::string& folder) {
  const std::string path = folder.empty() ? "/" : folder;
  return IsFtpPath(path) || !session ? path : FtpDisplayUrl(session->State, path);
}

// The panel bound to a new session of the profile, listed at `folder` ("/" when empty).
void BindAndList(int64_t p, const FtpProfile& profile, FtpSession* session, const std::string& folder,
                 const std::string& selectName) {
  FmPanel& panel = G_FmPanels[p];
  panel.Session = session;
  panel.CertRefused = false;  // a new connection asks anew
  panel.ProfileName = profile.name;
  panel.ProfileId = profile.id;
  panel.Profile = profile;
  // The selector shows the connection at once, so a repeated change event for it does nothing.
  UpdateDriveSelector(p);
  LoadPanel(p, RemoteFolderUrl(session, folder), selectName);
}

FtpSession* SessionOf(const FtpProfile& profile) {
  FtpConnectSettings settings;
  FtpProfileToConnectSettings(profile, settings);
  FtpSession* s = FtpSession_Create(settings);
  Platform_Secrets::WipeString(settings.Password);
  return s;
}

}  // namespace

void ConnectPanelFtp(int64_t p, const std::string& text) {
  if (!IsPanelIndex(p)) return;
  std::string loadError;
  if (!Curl_IsLoaded()) {
    loadError = Curl_LoadError();
    if (!g_loadErrorShown) SetFmStatus(Utf8ToUtf16(loadError));
    g_loadErrorShown = true;
  }
  if (text == "FTP…") {
    FtpConnectionManagerDialog(FmIds::Window, p, loadError);
    // The selector goes back to what the panel shows until a connection is made.
    UpdateDriveSelector(p);
    return;
  }
  if (text.rfind("FTP: ", 0) != 0) return;
  FtpProfile profile;
  if (!FindFtpProfileByNameOrId(text.substr(5), profile)) return;
  if (!loadError.empty()) {
    FtpConnectionManagerDialog(FmIds::Window, p, loadError);
    return;
  }
  if (RefusedWhileBusy(p)) return;
  FtpSession* session = SessionOf(profile);
  if (!session) {
    FtpConnectionManagerDialog(FmIds::Window, p, "Failed to create FTP session");
    return;
  }
  if (IsFtpPanel(G_FmPanels[p])) DisconnectPanelFtp(p, true, "");
  BindAndList(p, profile, session, profile.dir, "");
}

void FtpManagerWindowEvent(int kind, const Ui::UiEvent& e) {
  if (FtpConnectionManagerEvents(kind, e) != 1) return;
  FtpProfile profile;
  FtpManagerSelectedProfile(&profile);
  const int64_t p = FtpManagerTargetSide();
  if (!IsPanelIndex(p) || RefusedWhileBusy(p)) return;
  FtpSession* session = SessionOf(profile);
  if (!session) {
    SetFmStatus(Utf8ToUtf16("FTP connection failed to " + profile.host));
    return;
  }
  if (IsFtpPanel(G_FmPanels[p])) DisconnectPanelFtp(p, true, "");
  BindAndList(p, profile, session, profile.dir, "");
}

void CertificateWindowEvent(int kind, const Ui::UiEvent& e) {
  const int64_t d = CertificateDialogChoice(CertificateDialogEventOf(kind, e));
  if (d < 0) return;
  CloseCertificateTrustDialog();
  const int64_t p = G_CertPromptPanel;
  if (!IsPanelIndex(p) || !G_FmPanels[p].CertPending || RefusedWhileBusy(p)) return;
  FmPanel& panel = G_FmPanels[p];
  panel.CertPending = false;
  G_CertPromptPanel = -1;
  const std::string folder = panel.CertPath.empty() ? "/" : panel.CertPath;
  // A refusal holds for this connection: the reloads after operations show the error, not the
  // question again.
  if (d == 0) panel.CertRefused = true;
  if (d == 3) {
    LoadPanel(p, RemoteFolderUrl(panel.Session, folder), panel.CertSelectName);
    return;
  }
  if (d != 1 && d != 2) return;
  FtpProfile profile = panel.CertProfile;
  const bool stored = !panel.CertProfileId.empty() && FindFtpProfileById(panel.CertProfileId, profile);
  if (!ApplyCertificateDecision(&profile, &panel.CertInfo, d)) return;
  if (stored) SaveFtpProfile(profile, nullptr);
  FtpSession* session = SessionOf(profile);
  if (panel.Session) {
    if (panel.Session->Disconnect) panel.Session->Disconnect(panel.Session);
    FtpSession_Destroy(panel.Session);
    panel.Session = nullptr;
  }
  if (!session) {
    SetFmStatus(Utf8ToUtf16("FTP connection failed to " + profile.host));
    return;
  }
  // The refusal that opened the window no longer stands.
  SetFmStatus(Utf8ToUtf16("Trusted the certificate of " + profile.host + "."));
  BindAndList(p, profile, session, folder, panel.CertSelectName);
}

bool CertificateCheckRunning() {
  std::lock_guard<std::mutex> hold(g_check.lock);
  return g_check.running;
}

int StartCertificateCheck(int64_t p, const std::string& path, const std::string& selectName,
                          const std::string& error) {
  if (!IsPanelIndex(p) || !IsFileManagerOpen()) return 0;
  if (G_FmPanels[p].CertRefused) return 0;
  const FtpProfile profile = G_FmPanels[p].Profile;
  if (TrimCertText(profile.host).empty() || profile.tls_mode <= 0) return 0;
  {
    std::lock_guard<std::mutex> hold(g_check.lock);
    if (g_check.running) return 0;
  }
  if (g_check.worker.joinable()) g_check.worker.join();
  g_check.running = true;
  g_check.answered = false;
  g_check.panel = p;
  g_check.profile = profile;
  g_check.path = path;
  g_check.selectName = selectName;
  g_check.error = error;
  SetPanelBusy(p, true);
  SetFmStatus(Utf8ToUtf16("Checking the server certificate of " + profile.host + "…"));
  const std::string host = profile.host, stored = profile.fingerprint;
  const int64_t port = profile.port, tls = profile.tls_mode;
  g_check.worker = std::thread([host, port, tls, stored] {
    FtpCertCheck answer;
    const int result = FtpCheckServerCertificate(host, port, tls, stored, answer);
    {
      std::lock_guard<std::mutex> hold(g_check.lock);
      g_check.answer = answer;
      g_check.result = result;
      g_check.answered = true;
    }
    Ui::PostEvent(Event_FtpCertificateChecked, FmIds::Window, 0, 0);
  });
  return 1;
}

void JoinCertificateCheck() {
  if (g_check.worker.joinable()) g_check.worker.join();
  std::lock_guard<std::mutex> hold(g_check.lock);
  g_check.running = false;
}

void FinishCertificateCheck() {
  FtpCertCheck answer;
  int result = 0;
  {
    std::lock_guard<std::mutex> hold(g_check.lock);
    if (!g_check.answered) return;
    answer = g_check.answer;
    result = g_check.result;
    g_check.answered = false;
  }
  JoinCertificateCheck();
  const int64_t p = g_check.panel;
  if (!IsPanelIndex(p)) return;
  SetPanelBusy(p, false);
  if (!result) {
    // No certificate could be read: the listing's own error stands, also in the status line.
    SetFmStatus(Utf8ToUtf16(g_check.error));
    ShowPanelFailure(p, g_check.path, g_check.error);
    return;
  }
  FmPanel& panel = G_FmPanels[p];
  panel.CertPending = true;
  panel.CertInfo = answer;
  panel.CertProfileId = panel.ProfileId;
  panel.CertProfile = g_check.profile;
  panel.CertPath = g_check.path;
  panel.CertSelectName = g_check.selectName;
  G_CertPromptPanel = p;
  SetFmStatus(Utf8ToUtf16(g_check.error));
  ShowPanelFailure(p, g_check.path, g_check.error.empty() ? "Certificate verification failed" : g_check.error);
  CertificateTrustDialog(FmIds::Window, &panel.CertInfo, g_check.profile.name);
}
