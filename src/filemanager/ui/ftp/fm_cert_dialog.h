// Window 213, the certificate trust window: the server certificate's details and a warning
// matched to the check's verdict; the user trusts it (or replaces a stored one), turns host-name
// checking off for a valid certificate issued for another name, retries after a connection
// failure, or cancels. No button acts on Enter; Esc cancels. The window opened over is disabled
// while it is open. GUI thread only.
#pragma once

#include <string>

#include "filemanager/ftp/cert/ftp_cert_check.h"
#include "platform/ui/input/ui_events.h"

struct FmCertGadgets {
  int Headline = -1, Host = -1, Subject = -1, Issuer = -1, Dates = -1, Sans = -1, Fingerprint = -1,
      StoredLabel = -1, Stored = -1, Explanation = -1, Trust = -1, NoHostname = -1, Retry = -1, Cancel = -1;
};
inline FmCertGadgets G_FmCertGadgets;

inline constexpr int kFmMenuCertificateEscape = 2045;

// Opens the window over `parent` (-1: none); 213, or 0 without a check result or when it cannot
// open. A second call while it is open only brings it to the front with its first contents.
int CertificateTrustDialog(int parent, const FtpCertCheck* check, const std::string& profileName);
// The FmCertificateEvent of an event of window 213 (FmCert_Other for one that decides nothing).
int CertificateDialogEventOf(int kind, const Ui::UiEvent& event);
