// The certificate trust window; see fm_cert_dialog.h.
#include "filemanager/ui/ftp/fm_cert_dialog.h"

#include "core/text/text_utf.h"
#include "filemanager/ftp/cert/ftp_cert_texts.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Builds the certificate trust window from one check result and turns its raw events into decision
// codes. CertificateTrustDialog disables a valid parent, opens the window, fills it, then shows or
// enables the buttons that fit the check's status. The gadget numbers stay in G_FmCertGadgets,
// where CertificateDialogEventOf compares them with later events. Nothing here carries out the
// answer: the caller gets a code, closes the window and applies the choice.
int g_boldFont = -1;

// Loaded on first use and kept for later openings; loaded again if the cached number no longer
// names a font.
int BoldFont() {
  if (!Ui::IsFont(g_boldFont)) g_boldFont = Ui::LoadFont(Ui::Any, u"Segoe UI", 9, Ui::Font_Bold);
  return g_boldFont;
}

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

void Colour(int gadget, int64_t front, int64_t back) {
  Ui::SetGadgetColor(gadget, Ui::Color_Front, int(front));
  Ui::SetGadgetColor(gadget, Ui::Color_Back, int(back));
}

// A text of the window in the dialog's colours.
int Label(int window, int x, int y, int w, int h, const std::u16string& text, int flags = 0) {
  const FmPalette& pal = FM_ThemePalette();
  const int g = FmDialogLabel(window, x, y, w, h, text, flags);
  Colour(g, pal.DialogText, pal.DialogBack);
  return g;
}

// Returns the value's gadget, not the caption's; captions span x 20 to 155 and values start at
// 160.
int Row(int window, int y, const char16_t* label, const std::string& value) {
  Label(window, 20, y, 135, 20, label);
  return Label(window, 160, y, 420, 20, U(value));
}

// A read-only string field rather than a label, so the user can select and copy a fingerprint to
// compare it.
int ReadOnlyField(int window, int x, int y, int w, int h, const std::string& text) {
  const int g = Ui::StringGadget(Ui::Any, {window, -1, x, y, w, h}, U(text), Ui::String_ReadOnly);
  if (FmUiFont() >= 0) Ui::SetGadgetFont(g, FmUiFont());
  return g;
}

}  // namespace

int CertificateTrustDialog(int parent, const FtpCertCheck* check, const std::string& profileName) {
  const int w = FmDialogIds::Certificate;
  if (!check) return 0;
  if (Ui::IsWindow(w)) {
    Ui::ActivateWindow(w);
    return w;
  }
  std::u16string title = u"Certificate Trust Verification";
  if (!profileName.empty()) title += u" - " + U(profileName);
  const bool disable = parent >= 0 && Ui::IsWindow(parent);
  if (disable) {
    Ui::DisableWindow(parent, true);
    // The function returns while the window is still open, so the disabled parent is recorded here
    // rather than enabled again at the end.
    G_FmDialogRecords.CertificateDisabledWindow = parent;
  }
  // No Return shortcut: trusting a certificate is never a key press away.
  if (OpenFmDialog(w, 600, 490, title, 0, kFmMenuCertificateEscape) < 0) {
    // The parent was disabled before the attempt to open, so a failure must undo that or it would
    // stay unresponsive.
    if (disable) Ui::DisableWindow(parent, false);
    G_FmDialogRecords.CertificateDisabledWindow = -1;
    return 0;
  }
  const FmPalette& pal = FM_ThemePalette();
  Ui::SetWindowColor(w, int(pal.DialogBack));
  const FtpCertCheck& c = *check;
  FmCertGadgets& g = G_FmCertGadgets;
  // Drops the numbers of an earlier window, so that no stale one is left to match an event.
  g = FmCertGadgets();
  g.Headline = Ui::TextGadget(Ui::Any, {w, -1, 20, 15, 560, 40}, U(CertificateHeadline(c)), Ui::Text_Wrap);
  Ui::SetGadgetFont(g.Headline, BoldFont());
  Colour(g.Headline, pal.ErrorText, pal.DialogBack);
  g.Host = Row(w, 65, u"Server Host:", c.Host);
  g.Subject = Row(w, 90, u"Subject (CN):", c.SubjectName);
  g.Issuer = Row(w, 115, u"Issued By:", c.Issuer);
  g.Dates = Row(w, 140, u"Valid Dates:", c.ValidFrom + " - " + c.ValidUntil);
  Label(w, 20, 165, 135, 20, u"SANs:");
  g.Sans = FmDialogTextBox(w, 160, 165, 420, 50, U(CertificateAltNameLines(c)));
  Label(w, 20, 222, 135, 20, u"SHA-256 Fingerprint:");
  g.Fingerprint = ReadOnlyField(w, 160, 220, 420, 24, c.Fingerprint);
  g.StoredLabel = Label(w, 20, 252, 135, 20, u"Stored Fingerprint:");
  g.Stored = ReadOnlyField(w, 160, 250, 420, 24, c.StoredFingerprint);
  g.Explanation = Label(w, 20, 282, 560, 70, U(CertificateExplanationText(c)), Ui::Text_Wrap);
  for (int field : {g.Sans, g.Fingerprint, g.Stored}) Colour(field, pal.DialogText, pal.RowAltBack);
  const bool changed = c.Status == FtpCert_Changed;
  // The stored-fingerprint pair is created for every status and only hidden unless the certificate
  // changed, so the rows below keep their fixed positions.
  Ui::HideGadget(g.StoredLabel, !changed);
  Ui::HideGadget(g.Stored, !changed);
  g.Trust = FmDialogButton(w, 20, 440, 160, 28, changed ? u"Replace stored certificate" : u"Trust this certificate");
  g.NoHostname = FmDialogButton(w, 190, 440, 190, 28, u"Don't verify hostname");
  g.Retry = FmDialogButton(w, 390, 440, 90, 28, u"Retry");
  g.Cancel = FmDialogButton(w, 490, 440, 90, 28, u"Cancel");
  if (c.Status == FtpCert_ConnectionFailed) {
    // A failed connection leaves no certificate to accept, so only Retry and Cancel stay usable.
    Ui::DisableGadget(g.Trust, true);
    Ui::DisableGadget(g.NoHostname, true);
    Ui::SetActiveGadget(g.Retry);
  } else {
    Ui::HideGadget(g.Retry, true);
    Ui::DisableGadget(g.Retry, true);
    // Both conditions are needed: a host mismatch on a chain that is not valid leaves this button
    // disabled.
    Ui::DisableGadget(g.NoHostname, !(c.Status == FtpCert_HostMismatch && CertificateChainValid(c)));
    Ui::SetActiveGadget(g.Fingerprint);
  }
  return w;
}

int CertificateDialogEventOf(int kind, const Ui::UiEvent& e) {
  if (kind == Ui::Ev_CloseWindow) return FmCert_Close;
  if (kind == Ui::Ev_Menu && e.menu == kFmMenuCertificateEscape) return FmCert_Escape;
  if (kind != Ui::Ev_Gadget || e.type != Ui::TypeLeftClick) return FmCert_Other;
  const FmCertGadgets& g = G_FmCertGadgets;
  // The enabled tests repeat the state set at opening, so Retry counts only after a failed
  // connection. Trust and Replace are one gadget and give the same code.
  if (e.gadget == g.Trust && Ui::IsGadgetEnabled(g.Trust)) return FmCert_FirstButton;
  if (e.gadget == g.NoHostname && Ui::IsGadgetEnabled(g.NoHostname)) return FmCert_NoHostname;
  if (e.gadget == g.Retry && Ui::IsGadgetEnabled(g.Retry)) return FmCert_Retry;
  if (e.gadget == g.Cancel) return FmCert_Cancel;
  return FmCert_Other;
}
