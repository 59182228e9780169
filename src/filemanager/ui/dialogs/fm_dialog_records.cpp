// The dialogs' recorded values; see fm_dialog_records.h.
#include "filemanager/ui/dialogs/fm_dialog_records.h"

#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "platform/ui/windows/ui_windows.h"

// Keeps the values and gadget numbers that the operation dialogs leave for the commands run after
// them, and closes the certificate and synchronisation windows. Both globals are replaced as a
// whole here, which puts window and gadget numbers back to -1 and the copy kind to 1, but closes
// no window.
void ResetFmDialogRecords() {
  G_FmDialogRecords = FmDialogRecords{};
  G_FmDialogGadgets = FmDialogGadgets{};
}

int64_t GetDialogItems(std::vector<std::string>& out) {
  out = G_FmDialogRecords.Items;
  return int64_t(out.size());
}

int64_t CopyMoveDialogKind() { return G_FmDialogRecords.CopyMoveKind; }
bool DeletePermanentFlag() { return G_FmDialogRecords.DeletePermanent; }
std::string RenameDialogOldPath() { return G_FmDialogRecords.RenameOldPath; }

void SetConflictAnswerForAll(int64_t answer) {
  // Any other answer leaves the earlier one standing, so passing 0 does not clear it;
  // ClearConflictAnswerForAll does.
  if (answer == 2 || answer == 3) G_FmDialogRecords.AnswerForAll = answer;
}
void ClearConflictAnswerForAll() { G_FmDialogRecords.AnswerForAll = 0; }
int64_t ConflictAnswerForAll() { return G_FmDialogRecords.AnswerForAll; }

int64_t CertificateDialogChoice(int event) {
  switch (event) {
    case FmCert_Close:
    case FmCert_Escape:
    case FmCert_Cancel: return 0;
    case FmCert_FirstButton: return 1;
    case FmCert_NoHostname: return 2;
    case FmCert_Retry: return 3;
    default: return -1;
  }
}

void CloseCertificateTrustDialog() {
  if (Ui::IsWindow(FmDialogIds::Certificate)) Ui::CloseWindow(FmDialogIds::Certificate);
  const int disabled = G_FmDialogRecords.CertificateDisabledWindow;
  // Cleared before the window is enabled again, so a second close finds -1 and touches no window.
  G_FmDialogRecords.CertificateDisabledWindow = -1;
  if (disabled >= 0 && Ui::IsWindow(disabled)) {
    Ui::DisableWindow(disabled, false);
    Ui::ActivateWindow(disabled);
  }
}

void CloseSyncDirectoriesDialog() {
  if (!Ui::IsWindow(FmDialogIds::Sync)) return;
  Ui::CloseWindow(FmDialogIds::Sync);
  if (Ui::IsWindow(G_FmDialogRecords.SyncParentWindow)) Ui::ActivateWindow(G_FmDialogRecords.SyncParentWindow);
}
