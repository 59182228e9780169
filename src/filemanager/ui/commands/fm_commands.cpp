// The panel commands; see fm_commands.h.
#include "filemanager/ui/commands/fm_commands.h"

#include <sys/stat.h>

#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_texts.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/ui/commands/fm_launch.h"
#include "filemanager/ui/dialogs/fm_ask_dialogs.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/dialogs/fm_run_dialogs.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

FmPanel& Active() { return G_FmPanels[ActivePanel]; }
FmPanel& Other() { return G_FmPanels[1 - ActivePanel]; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::string FieldText(int gadget) { return Trim(Utf16ToUtf8(Ui::GetGadgetText(gadget))); }
// A field first filled with `shown`: what the user left of it keeps its bytes.
std::string FieldBytes(int gadget, const std::string& shown) {
  return Trim(FmEditedFieldBytes(shown, Ui::GetGadgetText(gadget)));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The cursor row a single-item command acts on; false for none and for "..".
bool CursorEntry(const FmPanel& panel, FmEntry& e) {
  if (!panel.View || !FilePanelEntryAt(*panel.View, panel.View->CursorIndex, &e)) return false;
  return !e.IsParent && e.Name != "..";
}

std::string EntryPath(const FmPanel& panel, const FmEntry& e) {
  return e.FullPath.empty() ? PanelFolderPath(panel.Path) + e.Name : e.FullPath;
}

std::u16string Count(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// The engine names a remote item by its session's path; the panels show display URLs.
std::string ForSession(const std::string& path, const FtpSession* fs) {
  if (!fs || !IsFtpPath(path)) return path;
  std::string p = SessionPathOfDisplayUrl(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
void ForSession(std::vector<std::string>& paths, const FtpSession* fs) {
  for (std::string& p : paths) p = ForSession(p, fs);
}

}  // namespace

bool IsValidItemName(const std::string& name, bool ftp) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0' || (ftp && (c == '\r' || c == '\n'))) return false;
  return true;
}

std::string StartFmOperation(const FmOperation& op) {
  const FmPanel* src = nullptr;
  const FmPanel* dst = nullptr;
  for (const FmPanel& panel : G_FmPanels) {
    if (op.SrcFs && panel.Session == op.SrcFs) src = &panel;
    if (op.DstFs && panel.Session == op.DstFs) dst = &panel;
  }
  std::u16string label;
  if (op.SrcFs) label = Utf8ToUtf16(op.SrcProfileId);
  else if (op.DstFs) label = Utf8ToUtf16(op.DstProfileId);
  // A panel already busy lends its session to a folder comparison (or a certificate check).
  for (const FmPanel* panel : {src, dst}) {
    if (panel && panel->Busy) {
      SetFmStatus(u"The FTP session is busy; try again when the panel is ready.");
      return "";
    }
  }
  for (int p = 0; p < 2; ++p)
    if (&G_FmPanels[p] == src || &G_FmPanels[p] == dst) SetPanelBusy(p, true);
  FileOperationProgressDialog(op.Kind, label);
  std::string id = BeginFmJournal(&op);
  DrawFunctionKeyBar();
  return id;
}

void ShowCreateDirectoryDialog() { CreateDirectoryDialog(Active().Path); }

void ConfirmCreateDirectory() {
  if (!Ui::IsWindow(FmDialogIds::CreateDirectory)) return;
  FmPanel& panel = Active();
  const std::string name = FieldText(G_FmDialogGadgets.CreateDir.Field);
  std::string error;
  if (IsFtpPanel(panel)) {
    if (!IsValidItemName(name, true)) {
      error = name.empty() ? "Directory name cannot be empty" : "Directory name contains invalid characters";
    } else if (panel.Busy) {
      // The session belongs to the running operation until it ends.
      error = "The FTP session is busy with an operation.";
    } else if (!panel.Session || !panel.Session->MakeDir) {
      error = "Failed to create directory";
    } else if (!panel.Session->MakeDir(panel.Session, SessionPathOfDisplayUrl(PanelFolderPath(panel.Path)) + name)) {
      FtpError e;
      if (panel.Session->LastError) panel.Session->LastError(panel.Session, &e);
      error = e.Message.empty() ? "Failed to create directory" : e.Message;
    }
  } else {
    CreateDirectoryChecked(panel.Path, name, &error);
  }
  if (!error.empty()) {
    SetCreateDirectoryError(Utf8ToUtf16(error));
    return;
  }
  CloseCreateDirectoryDialog();
  LoadPanel(ActivePanel, panel.Path, name);
}

void StartRename() {
  if (FmOperationBusy()) return;
  FmEntry e;
  if (!CursorEntry(Active(), e)) return;
  G_FmDialogRecords.ConflictRenaming = false;
  RenameDialog(EntryPath(Active(), e), e.Name);
}

void ConfirmRename() {
  if (!Ui::IsWindow(FmDialogIds::Rename)) return;
  if (G_FmDialogRecords.ConflictRenaming) {
    const std::string name = FieldBytes(G_FmDialogGadgets.Rename.Field, G_FmDialogRecords.RenameShown);
    const std::string& target = G_FmDialogRecords.ConflictDstPath;
    const bool remote = FM_IsFtpUrl(target) || FmRunningDstFs() != nullptr;
    if (!IsValidItemName(name, remote)) return SetRenameError(u"Invalid filename");
    const std::string renamed = target.substr(0, target.rfind('/') + 1) + name;
    if (renamed == target || (!remote && Exists(FM_NormalizePath(renamed))))
      return SetRenameError(u"File or folder already exists");
    G_FmDialogRecords.ConflictRenaming = false;
    CloseRenameDialog();
    FmAnswerConflictRenamed(name, G_FmDialogRecords.ConflictNumber);
    return;
  }
  FmPanel& panel = Active();
  const bool ftp = IsFtpPanel(panel);
  const std::string name = FieldBytes(G_FmDialogGadgets.Rename.Field, G_FmDialogRecords.RenameShown);
  if (!IsValidItemName(name, ftp)) return SetRenameError(u"Invalid filename");
  const std::string oldPath = RenameDialogOldPath();
  const std::string newPath = oldPath.substr(0, oldPath.rfind('/') + 1) + name;
  if (newPath == oldPath) return CloseRenameDialog();
  if (!ftp && Exists(newPath)) return SetRenameError(u"File or folder already exists");
  CloseRenameDialog();
  if (FmOperationBusy()) return;
  FmOperation op;
  op.Kind = kFmRename;
  op.SrcFs = op.DstFs = panel.Session;
  op.SrcPaths = {ForSession(oldPath, op.SrcFs)};
  op.DstDir = ForSession(newPath, op.DstFs);
  op.Policy = kFmKeep;
  op.SrcProfileId = op.DstProfileId = panel.ProfileName;
  StartFmOperation(op);
}

void ViewOrEditCurrentFile(bool viewOnly) {
  FmPanel& panel = Active();
  if (IsFtpPanel(panel)) {
    SetFmStatus(u"Remote files must be copied to a local panel first before viewing or editing.");
    return;
  }
  FmEntry e;
  if (!CursorEntry(panel, e) || e.IsDir) return;
  const std::vector<std::string> args = BuildSelfLaunchCommand(EntryPath(panel, e), viewOnly, "");
  if (!args.empty()) LaunchSelf(args, "");
}

void CopySelectedPathsToClipboard() {
  std::vector<std::string> paths;
  if (GetSelectedPaths(Active(), paths, nullptr) == 0) return;
  std::string text;
  for (size_t i = 0; i < paths.size(); ++i) text += (i ? "\n" : "") + paths[i];
  Ui::SetClipboardText(Utf8ToUtf16(text));
  SetFmStatus(u"Copied " + Count(int64_t(paths.size())) + u" path(s) to clipboard");
}

namespace {

void StartCopyOrMove(int64_t kind) {
  if (FmOperationBusy()) return;
  std::vector<std::string> paths;
  if (GetSelectedPaths(Active(), paths, nullptr) == 0) return;
  const std::u16string target = ResolveTargetFolder(Utf8ToUtf16(Active().Path), Utf8ToUtf16(Other().Path));
  const bool opening = !Ui::IsWindow(FmDialogIds::Target);
  if (CopyMoveTargetDialog(kind, paths, target) > 0 && opening)
    G_FmDialogRecords.TargetShown = Trim(Other().Path).empty() ? Active().Path : Other().Path;
}

}  // namespace

void StartCopy() { StartCopyOrMove(kFmCopy); }
void StartMove() { StartCopyOrMove(kFmMove); }

void ConfirmCopyMove() {
  if (!Ui::IsWindow(FmDialogIds::Target)) return;
  const int field = G_FmDialogGadgets.Target.Field;
  const std::string target = FieldBytes(field, G_FmDialogRecords.TargetShown);
  if (target.empty()) {
    Ui::SetActiveGadget(field);
    return;
  }
  FmOperation op;
  op.Kind = CopyMoveDialogKind();
  GetDialogItems(op.SrcPaths);
  op.DstDir = target;
  op.Policy = kFmAsk;
  op.SrcFs = Active().Session;
  op.DstFs = Other().Session;
  op.SrcProfileId = Active().ProfileName;
  op.DstProfileId = Other().ProfileName;
  ForSession(op.SrcPaths, op.SrcFs);
  op.DstDir = ForSession(op.DstDir, op.DstFs);
  CloseCopyMoveDialog();
  G_FmDialogRecords.Items.clear();
  if (FmOperationBusy()) return;
  ClearConflictAnswerForAll();
  StartFmOperation(op);
}

void StartDelete(bool permanent) {
  if (FmOperationBusy()) return;
  std::vector<std::string> paths;
  if (GetSelectedPaths(Active(), paths, nullptr) == 0) return;
  DeleteConfirmDialog(paths, permanent, IsFtpPanel(Active()));
}

void ConfirmDelete() {
  if (!Ui::IsWindow(FmDialogIds::Delete)) return;
  const int check = G_FmDialogGadgets.Delete.Check;
  if (Ui::IsGadget(check) && Ui::GetGadgetState(check) == 0) return;
  FmOperation op;
  op.Kind = kFmDelete;
  GetDialogItems(op.SrcPaths);
  op.Policy = kFmKeep;
  op.UseRecycleBin = !DeletePermanentFlag();
  op.SrcFs = Active().Session;
  op.SrcProfileId = Active().ProfileName;
  ForSession(op.SrcPaths, op.SrcFs);
  CloseDeleteDialog();
  G_FmDialogRecords.Items.clear();
  if (FmOperationBusy()) return;
  ClearConflictAnswerForAll();
  StartFmOperation(op);
}

int DisconnectPanelFtp(int64_t p, bool forced, const std::string& folder) {
  if (!IsPanelIndex(p)) return 0;
  FmPanel& panel = G_FmPanels[p];
  if (!IsFtpPanel(panel)) {
    if (!folder.empty()) LoadPanel(p, folder, "");
    return 1;
  }
  if (!forced) {
    const bool running = FmOperationBusy() != 0;
    const bool uses = panel.Session && (FmRunningSrcFs() == panel.Session || FmRunningDstFs() == panel.Session);
    if (running && (uses || panel.Busy)) {
      SetFmStatus(u"Cannot disconnect: an operation is using this FTP session.");
      return 0;
    }
    if (panel.Busy) {
      SetFmStatus(u"Cannot disconnect: panel is busy.");
      return 0;
    }
  }
  FtpSession* session = panel.Session;
  panel.Session = nullptr;
  panel.CertRefused = false;
  panel.ProfileName.clear();
  panel.ProfileId.clear();
  if (session) {
    if (session->Disconnect) session->Disconnect(session);
    FtpSession_Destroy(session);
  }
  std::string open = IsFolder(folder) ? folder : IsFolder(panel.LastLocalPath) ? panel.LastLocalPath : FmHomeFolder();
  panel.Path = open;  // a local path now: the load below is no disconnect again
  LoadPanel(p, open, "");
  UpdateDriveSelector(p);
  UpdatePanelPathField(p);
  SetFmStatus(u"Disconnected from FTP.");
  return 1;
}

void AnswerShownConflict(int64_t answer) {
  const int64_t number = G_FmDialogRecords.ConflictNumber;
  CloseFileConflictDialog();
  if (answer == kFmCancel) {
    // Only the question still on screen may end the run.
    if (FmConflictNumber() == number) FmCancelOperation();
    return;
  }
  FmAnswerConflict(answer, number);
}

void StartConflictRename() {
  const std::string target = G_FmDialogRecords.ConflictDstPath;
  CloseFileConflictDialog();
  if (FmConflictNumber() != G_FmDialogRecords.ConflictNumber) return;
  RenameDialog(target, FmNameOf(target));
  G_FmDialogRecords.ConflictRenaming = true;
}

void CancelConflictRename() {
  G_FmDialogRecords.ConflictRenaming = false;
  CloseRenameDialog();
  const int64_t number = G_FmDialogRecords.ConflictNumber;
  if (number == 0 || FmConflictNumber() != number) return;
  FileConflictDialog(number, FmConflictSrcPath(), FmConflictDstPath(), FmConflictSrcSize(), FmConflictSrcTime(),
                     FmConflictDstSize(), FmConflictDstTime());
}
