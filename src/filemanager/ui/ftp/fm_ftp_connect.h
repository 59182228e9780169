// Connecting a panel to an FTP server and the server-certificate road: the drive selector's
// "FTP…" and "FTP: <name>" entries, Connect in the connection manager, a listing that failed on
// the server's certificate (the check runs on a worker while the panel shows "busy" and the
// window keeps painting), and the user's answer in the trust window. GUI thread only, except the
// check's worker, which only posts Event_FtpCertificateChecked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/input/ui_events.h"

// Posted by the certificate check's worker when its answer is ready (carries no data).
inline constexpr int Event_FtpCertificateChecked = 0x1001b;

// The panel whose certificate decision window 213 asks for; -1 none.
inline int64_t G_CertPromptPanel = -1;

// "FTP…" opens the connection manager for the panel; "FTP: <name>" connects the stored profile.
// Any other text does nothing.
void ConnectPanelFtp(int64_t p, const std::string& selectorText);
// The events of window 187 and of window 213.
void FtpManagerWindowEvent(int kind, const Ui::UiEvent& event);
void CertificateWindowEvent(int kind, const Ui::UiEvent& event);

// A listing of `path` on panel p failed with a certificate error (60 or 1002): for a TLS profile
// the check starts on a worker and 1 is answered (the rest follows the check's answer);
// 0 when no check is made (the caller shows the failure).
int StartCertificateCheck(int64_t p, const std::string& path, const std::string& selectName,
                          const std::string& error);
// The worker's answer arrived: the trust window opens, or the listing's failure is shown.
void FinishCertificateCheck();
// Waits for a check still running (the window is closing).
void JoinCertificateCheck();
bool CertificateCheckRunning();
