// A panel of the file manager window bound to an anonymous session on a loopback FTP server and
// listed at its "pub" folder, as a connection from the drive selector leaves it (the listing's
// answer awaited).
#pragma once

#include <string>

#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"

namespace FmWindowTestEvents {

// false when the session could not connect. The window's close disconnects and frees it.
inline bool BindAnonymousFtpPanel(int64_t p, int port) {
  FtpConnectSettings settings = FtpTestServers::Local(port);
  settings.User = "anonymous";
  settings.Password = "guest@example.com";
  FtpSession* s = FtpSession_Create(settings);
  if (!s) return false;
  if (s->Connect(s, "/") != 1) {
    FtpSession_Destroy(s);
    return false;
  }
  FmPanel& ftp = G_FmPanels[p];
  ftp.Session = s;
  ftp.ProfileName = "site";
  LoadPanel(p, "ftp://127.0.0.1:" + std::to_string(port) + "/pub/", "");
  return PumpUntil([&] { return !ftp.Busy; }) && IsFtpPanel(ftp);
}

}  // namespace FmWindowTestEvents
