// The values the operation dialogs record for the commands that read them afterwards, the
// gadgets of each open dialog (the event loop routes their events by them), and the accessors
// that serve the dialogs of the connection manager, the synchronisation and the certificate
// windows. Process-wide, GUI thread only; ResetFmDialogRecords is for the window's build and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FmDialogRecords {
  std::vector<std::string> Items;   // the target or delete dialog's items, whichever opened last
  int64_t CopyMoveKind = 1;         // 1 copy, 2 move
  bool DeletePermanent = false;     // also set for FTP
  bool DeleteFtp = false;
  std::string RenameOldPath;
  // The bytes behind the target and rename fields' first text (see FmEditedFieldBytes).
  std::string TargetShown;
  std::string RenameShown;
  int64_t AnswerForAll = 0;         // 0 none, 2 overwrite, 3 skip
  int64_t ProgressStartTick = 0;
  int64_t ProgressDrawTick = -1;    // when the progress dialog last showed a snapshot
  // The conflict question the conflict dialog shows, and its target (a rename goes beside it).
  int64_t ConflictNumber = 0;
  std::string ConflictDstPath;
  // The conflict rename's name dialog is open (the rename dialog's window, asked for the question).
  bool ConflictRenaming = false;
  int CertificateDisabledWindow = -1;  // the window the certificate dialog disabled
  int SyncParentWindow = -1;           // the window the synchronisation dialog recorded
};
inline FmDialogRecords G_FmDialogRecords;

// "Create Directory" and "Rename" ask for a name the same way.
struct FmNameDialogGadgets { int Label = -1, Field = -1, Error = -1, Ok = -1, Cancel = -1; };
struct FmTargetGadgets { int Prompt = -1, Field = -1, Ok = -1, Cancel = -1; };
struct FmDeleteGadgets { int Question = -1, List = -1, Warning = -1, Check = -1, Ok = -1, Cancel = -1; };
struct FmProgressGadgets { int Item = -1, Files = -1, Bar = -1, Bytes = -1, Eta = -1, Cancel = -1; };
struct FmConflictGadgets {
  int Heading = -1, Source = -1, Target = -1, Overwrite = -1, Skip = -1, Rename = -1, Cancel = -1,
      OverwriteAll = -1, SkipAll = -1;
};
struct FmNoticeGadgets { int Label = -1, Text = -1, Ok = -1; };
struct FmDialogGadgets {
  FmNameDialogGadgets CreateDir;
  FmTargetGadgets Target;
  FmDeleteGadgets Delete;
  FmNameDialogGadgets Rename;
  FmProgressGadgets Progress;
  FmConflictGadgets Conflict;
  FmNoticeGadgets Recovery, Summary;
};
inline FmDialogGadgets G_FmDialogGadgets;

void ResetFmDialogRecords();

// Clears `out`, copies the recorded item list into it; the count.
int64_t GetDialogItems(std::vector<std::string>& out);
int64_t CopyMoveDialogKind();
bool DeletePermanentFlag();
std::string RenameDialogOldPath();
void SetConflictAnswerForAll(int64_t answer);
void ClearConflictAnswerForAll();
int64_t ConflictAnswerForAll();

// The choice for an event of the certificate window: a close request or Esc 0, its first button 1,
// "Don't verify hostname" 2, "Retry" 3, "Cancel" 0, anything else -1.
enum FmCertificateEvent : int {
  FmCert_Close = 0, FmCert_Escape, FmCert_FirstButton, FmCert_NoHostname, FmCert_Retry, FmCert_Cancel, FmCert_Other,
};
int64_t CertificateDialogChoice(int event);
// Closes window 213 when open; the window it disabled is enabled again and activated, and the
// record cleared (whether or not 213 was open).
void CloseCertificateTrustDialog();
// Closes window 170 when open, then activates the window it recorded.
void CloseSyncDirectoriesDialog();
