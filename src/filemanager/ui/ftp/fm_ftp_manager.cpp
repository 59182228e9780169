// The FTP Connection Manager; see fm_ftp_manager.h.
#include "filemanager/ui/ftp/fm_ftp_manager.h"

#include "core/text/text_utf.h"
#include "filemanager/ftp/cert/ftp_cert_names.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/secret_store.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

using namespace Ui;

// Runs the FTP Connection Manager: a list of stored profiles beside the fields for editing one.
// FtpConnectionManagerEvents routes the events; choosing a list entry loads its stored profile
// into the fields and into g_manager.connect, and Connect writes the fields over that copy, closes
// the window and answers 1. The caller then fetches the profile and the target panel, which is why
// g_manager outlives the window. No connection is made here.
struct ManagerState {
  int64_t target = 0;
  FtpProfile connect;
};
ManagerState g_manager;

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
std::string Text(int gadget) { return Utf16ToUtf8(GetGadgetText(gadget)); }
std::string Trimmed(int gadget) { return TrimCertText(Text(gadget)); }

// An empty text clears and hides the line, which is how a plain successful save removes an older
// error.
void ShowMessage(const std::string& text) {
  const int g = G_FmManagerGadgets.Message;
  SetGadgetText(g, U(text));
  HideGadget(g, text.empty());
}

// Empty text, zero or any non-digit gives the default 21: "2121" gives 2121, but "990x" gives 21.
int64_t PortOf(const std::string& text) {
  int64_t v = 0;
  for (char c : text) {
    // The size test comes before the multiplication, so v cannot overflow. For "1234567890", v is
    // 123456789 after nine digits, above the limit, and the result is 21.
    if (c < '0' || c > '9' || v > 100000000) return 21;
    v = v * 10 + (c - '0');
  }
  return v > 0 ? v : 21;
}

int Field(int w, int x, int y, int width, const std::u16string& text, int flags = 0) {
  const int g = StringGadget(Any, {w, -1, x, y, width, 24}, text, flags);
  if (FmUiFont() >= 0) SetGadgetFont(g, FmUiFont());
  return g;
}

int Combo(int w, int y, std::initializer_list<const char16_t*> items) {
  const int g = ComboBoxGadget(Any, {w, -1, 250, y, 290, 24});
  for (const char16_t* item : items) AddGadgetItem(g, -1, item);
  SetGadgetState(g, 0);
  if (FmUiFont() >= 0) SetGadgetFont(g, FmUiFont());
  return g;
}

// The panels' drive lists name the profiles as they are now.
void RefreshDriveSelectors() {
  UpdateDriveSelector(0);
  UpdateDriveSelector(1);
}

// The selected list entry's stored profile; 0 when nothing is selected or it names none.
int SelectedStoredProfile(FtpProfile& out) {
  const int list = G_FmManagerGadgets.List;
  const int64_t row = GetGadgetState(list);
  if (row < 0 || row >= CountGadgetItems(list)) return 0;
  // The list holds only names, so the profile is looked up by the entry's text each time and shows
  // what is stored now.
  return FindFtpProfileByNameOrId(Utf16ToUtf8(GetGadgetItemText(list, int(row))), out);
}

void ShowProfile(const FtpProfile& p) {
  const FmManagerGadgets& g = G_FmManagerGadgets;
  SetGadgetText(g.Name, U(p.name));
  SetGadgetText(g.Host, U(p.host));
  SetGadgetText(g.Port, U(std::to_string(p.port)));
  SetGadgetText(g.User, U(p.user));
  std::string password = FtpProfilePassword(p);
  std::u16string shown = U(password);
  SetGadgetText(g.Password, shown);
  // The clear password exists here in two encodings, and both local copies are wiped once the
  // field has its text.
  Platform_Secrets::WipeString(password);
  Platform_Secrets::WipeString(shown);
  SetGadgetText(g.Dir, U(p.dir));
  // A mode outside 0 to 2 has no entry in the list: a stored 7 is shown as entry 0, and TakeFields
  // then reads back 0.
  SetGadgetState(g.Tls, p.tls_mode >= 0 && p.tls_mode <= 2 ? p.tls_mode : 0);
  SetGadgetState(g.Encoding, p.encoding >= 0 && p.encoding <= 2 ? p.encoding : 0);
  SetGadgetState(g.Passive, p.passive ? 1 : 0);
}

// The fields that Save and Connect take alike.
void TakeFields(FtpProfile& p) {
  const FmManagerGadgets& g = G_FmManagerGadgets;
  p.port = PortOf(Trimmed(g.Port));
  p.user = Trimmed(g.User);
  // Wiped before the assignment, because replacing a string's value can leave its former
  // characters in memory.
  Platform_Secrets::WipeString(p.password);
  std::u16string typed = GetGadgetText(g.Password);
  p.password = Utf16ToUtf8(typed);
  Platform_Secrets::WipeString(typed);
  // Cleared so that no earlier value stays beside the password just typed.
  p.enc_pass.clear();
  p.dir = Trimmed(g.Dir);
  // A list with nothing selected reports a negative state, which is taken as mode 0.
  p.tls_mode = GetGadgetState(g.Tls) < 0 ? 0 : GetGadgetState(g.Tls);
  p.encoding = GetGadgetState(g.Encoding) < 0 ? 0 : GetGadgetState(g.Encoding);
  p.passive = GetGadgetState(g.Passive) ? 1 : 0;
}

// Carries the identity and certificate settings, which the window has no fields for; without this,
// a profile rebuilt from the fields would lose its stored fingerprint.
void TakeTrust(FtpProfile& to, const FtpProfile& from) {
  to.id = from.id;
  to.fingerprint = from.fingerprint;
  to.pin_spki = from.pin_spki;
  to.pin_without_ca = from.pin_without_ca;
  to.verify_host = from.verify_host;
}

void Save() {
  // Built from defaults and the fields, not from g_manager.connect, so saving leaves the profile
  // held for Connect as it is.
  FtpProfile p;
  InitFtpProfile(p);
  p.name = Trimmed(G_FmManagerGadgets.Name);
  if (p.name.empty()) p.name = "Profile 1";
  p.host = Trimmed(G_FmManagerGadgets.Host);
  TakeFields(p);
  FtpProfile stored;
  // The selected entry decides, not the typed name: with "A" selected and "B" typed, the profile
  // saved as B carries A's id and trust settings. With no selection the defaults stand.
  if (SelectedStoredProfile(stored)) {
    TakeTrust(p, stored);
    // The window has no fields for these: a replaced profile keeps them.
    p.timeout = stored.timeout;
    p.keepalive = stored.keepalive;
  }
  std::string error;
  FtpSaveReport report;
  if (SaveFtpProfile(p, &error, &report)) {
    // A save can succeed without storing the password, so the report is checked even on success.
    ShowMessage(report.passwordDropped ? kFtpPasswordNotStoredText : "");
    FillFtpProfileList(p.name);
    RefreshDriveSelectors();
  } else {
    ShowMessage(error);
  }
}

void Delete() {
  FtpProfile stored;
  if (!SelectedStoredProfile(stored)) return;
  DeleteFtpProfile(stored.id);
  // Leaves nothing selected. The fields keep their text, and a following Save then takes no trust
  // settings from the list.
  FillFtpProfileList("");
  RefreshDriveSelectors();
}

// Answers 1 only after the fields are in g_manager.connect and the window is closed; on 0 the
// window stays open.
int Connect() {
  const FmManagerGadgets& g = G_FmManagerGadgets;
  if (!Curl_IsLoaded()) {
    ShowMessage(Curl_LoadError());
    return 0;
  }
  FtpProfile& p = g_manager.connect;
  // Checked in a local copy first, so an empty host leaves the held profile untouched and only
  // moves the focus.
  const std::string host = Trimmed(g.Host);
  if (host.empty()) {
    SetActiveGadget(g.Host);
    return 0;
  }
  p.name = Trimmed(g.Name);
  p.host = host;
  TakeFields(p);
  // With no entry selected, a typed name that finds a stored profile still brings that profile's
  // id and trust settings.
  if (GetGadgetState(g.List) < 0) {
    FtpProfile stored;
    if (FindFtpProfileByNameOrId(p.name, stored)) TakeTrust(p, stored);
  }
  // Must follow TakeFields, because closing empties the password field and resets the gadget
  // numbers.
  CloseFtpConnectionManager();
  return 1;
}

}  // namespace

bool IsFtpConnectionManagerOpen() { return IsWindow(FmManagerIds::Window); }

void FtpConnectionManagerDialog(int /*parent*/, int64_t target, const std::string& message) {
  const int w = FmManagerIds::Window;
  if (IsWindow(w)) {
    ActivateWindow(w);
    return;
  }
  g_manager.target = target;
  // Each opening starts from defaults, so nothing from an earlier connection carries over into a
  // quick connect.
  InitFtpProfile(g_manager.connect);
  if (OpenFmDialog(w, 560, 360, u"FTP Connection Manager", 0, kFmEscapeClosesDialog) < 0) return;
  FmManagerGadgets& g = G_FmManagerGadgets;
  g = FmManagerGadgets();
  g.Message = FmDialogLabel(w, 15, 8, 530, 20, U(message));
  if (const int64_t error = FM_ThemePalette().ErrorText) SetGadgetColor(g.Message, Color_Front, int(error));
  HideGadget(g.Message, message.empty());
  g.List = ListViewGadget(Any, {w, -1, 15, 32, 150, 245});
  if (FmUiFont() >= 0) SetGadgetFont(g.List, FmUiFont());
  g.Delete = FmDialogButton(w, 15, 282, 70, 26, u"Delete");
  g.Save = FmDialogButton(w, 95, 282, 70, 26, u"Save");
  FmDialogLabel(w, 172, 35, 76, 20, u"Profile:");
  g.Name = Field(w, 250, 32, 290, u"Quick Connect");
  FmDialogLabel(w, 172, 65, 76, 20, u"Host:");
  // The port field holds five digits ("21721") in full.
  g.Host = Field(w, 250, 62, 190, u"");
  FmDialogLabel(w, 448, 65, 32, 20, u"Port:");
  g.Port = Field(w, 482, 62, 58, u"21");
  FmDialogLabel(w, 172, 95, 76, 20, u"User:");
  g.User = Field(w, 250, 92, 290, u"anonymous");
  FmDialogLabel(w, 172, 125, 76, 20, u"Password:");
  g.Password = Field(w, 250, 122, 290, u"", String_Password);
  FmDialogLabel(w, 172, 155, 76, 20, u"Remote Dir:");
  g.Dir = Field(w, 250, 152, 290, u"/");
  FmDialogLabel(w, 172, 185, 76, 20, u"TLS Mode:");
  // The order of the items matters here and in the encoding list below: the index is stored
  // directly as tls_mode or encoding.
  g.Tls = Combo(w, 182, {u"0: Plain FTP", u"1: Explicit FTPS (AUTH TLS)", u"2: Implicit FTPS"});
  FmDialogLabel(w, 172, 215, 76, 20, u"Encoding:");
  g.Encoding = Combo(w, 212, {u"0: Auto (UTF-8 if supported)", u"1: UTF-8", u"2: CP1251 (Windows-1251)"});
  g.Passive = CheckBoxGadget(Any, {w, -1, 250, 245, 200, 22}, u"Passive Mode (PASV)");
  SetGadgetState(g.Passive, 1);
  if (FmUiFont() >= 0) SetGadgetFont(g.Passive, FmUiFont());
  g.Connect = FmDialogButton(w, 335, 318, 100, 28, u"Connect");
  g.Cancel = FmDialogButton(w, 445, 318, 95, 28, u"Cancel");
  FillFtpProfileList("");
  // Not the list: a list taking the focus would make its first profile current.
  SetActiveGadget(g.Name);
}

void FillFtpProfileList(const std::string& name) {
  const int list = G_FmManagerGadgets.List;
  if (!IsGadget(list)) return;
  ClearGadgetItems(list);
  // Stays -1, no selection, when the name is empty or not found. Otherwise the first exact match
  // wins: "B" among A, B, C selects row 1.
  int selected = -1;
  int row = 0;
  for (const std::string& n : FtpProfileNames()) {
    AddGadgetItem(list, -1, U(n));
    if (selected < 0 && !name.empty() && n == name) selected = row;
    ++row;
  }
  SetGadgetState(list, selected);
}

void CloseFtpConnectionManager() {
  // Emptied while the gadget still exists; the test lets this be called when the window is already
  // closed.
  if (IsGadget(G_FmManagerGadgets.Password)) SetGadgetText(G_FmManagerGadgets.Password, u"");
  CloseFmDialog(FmManagerIds::Window);
  G_FmManagerGadgets = FmManagerGadgets();
}

int FtpConnectionManagerEvents(int kind, const UiEvent& e) {
  if (!IsWindow(FmManagerIds::Window)) return 0;
  const FmManagerGadgets& g = G_FmManagerGadgets;
  if (kind == Ev_CloseWindow) {
    CloseFtpConnectionManager();
    return 0;
  }
  if (kind != Ev_Gadget) return 0;
  // Clicks count as well as changes, so clicking the current entry again puts its stored values
  // back over unsaved edits.
  if (e.gadget == g.List && (e.type == TypeChange || e.type == TypeLeftClick)) {
    FtpProfile stored;
    if (SelectedStoredProfile(stored)) {
      // The whole profile is kept because the fields show only part of it; timeout and keepalive,
      // for example, reach Connect this way.
      g_manager.connect = stored;
      ShowProfile(stored);
    }
    return 0;
  }
  if (e.type != TypeLeftClick) return 0;
  if (e.gadget == g.Save) Save();
  else if (e.gadget == g.Delete) Delete();
  else if (e.gadget == g.Cancel) CloseFtpConnectionManager();
  else if (e.gadget == g.Connect) return Connect();
  return 0;
}

// Copies the held profile whether or not Connect was pressed, so it is the user's choice only
// after FtpConnectionManagerEvents has answered 1.
int FtpManagerSelectedProfile(FtpProfile* out) {
  if (!out) return 0;
  *out = g_manager.connect;
  return 1;
}

// The panel given when the window was opened; a second call while it is open does not change it.
int64_t FtpManagerTargetSide() { return g_manager.target; }
