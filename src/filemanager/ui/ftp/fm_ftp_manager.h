// Window 187, the FTP Connection Manager: the stored profiles in a list, the fields of one
// profile, Save, Delete, Connect and Cancel. Connect fills the connect profile and closes the
// window; the event loop then connects the target panel with it. Connecting never saves. The
// password field shows a stored password only while the window is open; it is wiped when the
// window closes. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "platform/ui/input/ui_events.h"

namespace FmManagerIds {
constexpr int Window = 187;
}

struct FmManagerGadgets {
  int Message = -1, List = -1, Delete = -1, Save = -1, Name = -1, Host = -1, Port = -1, User = -1, Password = -1,
      Dir = -1, Tls = -1, Encoding = -1, Passive = -1, Connect = -1, Cancel = -1;
};
inline FmManagerGadgets G_FmManagerGadgets;

// Opens the window over the file manager window for panel `target`, with `message` in its message
// line (hidden when empty); only activates it when it is open.
void FtpConnectionManagerDialog(int parent, int64_t target, const std::string& message);
// One event of the window; 1 when Connect was accepted (the window has closed).
int FtpConnectionManagerEvents(int kind, const Ui::UiEvent& event);
// Refills the list in stored order, selecting the entry named exactly `name`.
void FillFtpProfileList(const std::string& name);
void CloseFtpConnectionManager();
bool IsFtpConnectionManagerOpen();

// What Connect left: the profile and the panel it is for.
int FtpManagerSelectedProfile(FtpProfile* out);
int64_t FtpManagerTargetSide();
