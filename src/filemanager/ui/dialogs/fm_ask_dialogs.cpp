// The dialogs that ask before an operation; see fm_ask_dialogs.h.
#include "filemanager/ui/dialogs/fm_ask_dialogs.h"

#include "core/text/text_utf.h"
#include "filemanager/ops/fm_texts.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

std::u16string FirstName(const std::vector<std::string>& paths) {
  return paths.empty() ? std::u16string() : FmDialogItemName(paths[0]);
}

// A dialog of 420 x 135 asking for one name: the prompt, the field (its text selected), the
// error label the command writes its refusal into, OK and Cancel.
int NameDialog(int w, const std::u16string& title, const std::u16string& prompt, const std::u16string& text,
               int okMenu, int cancelMenu, FmNameDialogGadgets& g) {
  const int opened = OpenFmDialog(w, 420, 135, title, okMenu, cancelMenu);
  if (opened < 0) return 0;
  if (opened == 0) return w;
  g.Label = FmDialogLabel(w, 15, 12, 390, 18, prompt);
  g.Field = FmDialogField(w, 15, 34, 390, 24, text);
  g.Error = FmDialogLabel(w, 15, 64, 390, 20, u"");
  g.Ok = FmDialogButton(w, 220, 95, 88, 26, u"OK");
  g.Cancel = FmDialogButton(w, 318, 95, 88, 26, u"Cancel");
  FocusFmDialogField(g.Field);
  return w;
}

void ShowError(const FmNameDialogGadgets& g, const std::u16string& text) {
  Ui::SetGadgetText(g.Error, text);
  Ui::SetActiveGadget(g.Field);
}

}  // namespace

int CreateDirectoryDialog(const std::string& folder) {
  return NameDialog(FmDialogIds::CreateDirectory, u"Create Directory", u"Create directory in: " + Utf8ToUtf16(folder),
                    u"", FmMenu_CreateDirOk, FmMenu_CreateDirCancel, G_FmDialogGadgets.CreateDir);
}

void CloseCreateDirectoryDialog() {
  G_FmDialogGadgets.CreateDir = {};
  CloseFmDialog(FmDialogIds::CreateDirectory);
}

int CopyMoveTargetDialog(int64_t kind, const std::vector<std::string>& paths, const std::u16string& target) {
  const int w = FmDialogIds::Target;
  if (Ui::IsWindow(w)) {
    Ui::ActivateWindow(w);
    return w;
  }
  G_FmDialogRecords.CopyMoveKind = kind == 2 ? 2 : 1;
  G_FmDialogRecords.Items = paths;
  if (paths.empty()) return 0;
  const std::u16string verb = kind == 2 ? u"Move" : u"Copy";
  if (OpenFmDialog(w, 450, 135, verb, FmMenu_TargetOk, FmMenu_TargetCancel) < 0) return 0;
  FmTargetGadgets& g = G_FmDialogGadgets.Target;
  g.Prompt = FmDialogLabel(w, 15, 12, 420, 18, CopyMoveTargetPrompt(kind, int64_t(paths.size()), FirstName(paths)));
  g.Field = FmDialogField(w, 15, 34, 420, 24, target);
  g.Ok = FmDialogButton(w, 250, 95, 88, 26, u"OK");
  g.Cancel = FmDialogButton(w, 348, 95, 88, 26, u"Cancel");
  FocusFmDialogField(g.Field);
  return w;
}

void CloseCopyMoveDialog() {
  G_FmDialogGadgets.Target = {};
  CloseFmDialog(FmDialogIds::Target);
}

int DeleteConfirmDialog(const std::vector<std::string>& paths, bool permanent, bool ftp) {
  const int w = FmDialogIds::Delete;
  if (Ui::IsWindow(w)) {
    Ui::ActivateWindow(w);
    return w;
  }
  if (ftp) permanent = true;
  G_FmDialogRecords.DeletePermanent = permanent;
  G_FmDialogRecords.DeleteFtp = ftp;
  G_FmDialogRecords.Items = paths;
  if (paths.empty()) return 0;
  const int64_t count = int64_t(paths.size());
  const int64_t overlong = ftp ? 0 : CountOverlongPaths(paths);
  const bool warn = overlong >= 1 && !permanent;
  const int height = 150 + (count > 1 ? 86 : 0) + (warn ? 70 : 0);
  if (OpenFmDialog(w, 460, height, u"Delete", FmMenu_DeleteOk, FmMenu_DeleteCancel) < 0) return 0;
  FmDeleteGadgets& g = G_FmDialogGadgets.Delete;
  int y = 14;
  g.Question = FmDialogLabel(w, 15, y, 430, 24, DeleteQuestionText(count, permanent, FirstName(paths), ftp));
  y += 28;
  if (count > 1) {
    g.List = FmDialogTextBox(w, 15, y, 430, 80, DeleteItemListText(paths));
    y += 86;
  }
  if (warn) {
    g.Warning = FmDialogLabel(w, 15, y, 430, 36, DeleteTrashWarningText(overlong), Ui::Text_Wrap);
    y += 40;
    g.Check = Ui::CheckBoxGadget(Ui::Any, {w, -1, 15, y, 430, 22}, u"I understand these items will be deleted permanently");
    if (FmUiFont() >= 0) Ui::SetGadgetFont(g.Check, FmUiFont());
    y += 30;
  }
  g.Ok = FmDialogButton(w, 260, y, 88, 26, u"Delete");
  g.Cancel = FmDialogButton(w, 358, y, 88, 26, u"Cancel");
  if (warn) {
    Ui::DisableGadget(g.Ok, true);
    Ui::SetActiveGadget(g.Check);
  } else {
    Ui::SetActiveGadget(g.Ok);
  }
  return w;
}

void CloseDeleteDialog() {
  G_FmDialogGadgets.Delete = {};
  CloseFmDialog(FmDialogIds::Delete);
}

void DeleteAcknowledgeChanged() {
  const FmDeleteGadgets& g = G_FmDialogGadgets.Delete;
  if (Ui::IsGadget(g.Check)) Ui::DisableGadget(g.Ok, Ui::GetGadgetState(g.Check) == 0);
}

int RenameDialog(const std::string& path, const std::string& name) {
  if (Ui::IsWindow(FmDialogIds::Rename)) {
    Ui::ActivateWindow(FmDialogIds::Rename);
    return FmDialogIds::Rename;
  }
  G_FmDialogRecords.RenameOldPath = path;
  G_FmDialogRecords.RenameShown = name;
  const std::u16string shown = Utf8ToUtf16(name);
  return NameDialog(FmDialogIds::Rename, u"Rename", u"Rename '" + shown + u"' to:", shown, FmMenu_RenameOk,
                    FmMenu_RenameCancel, G_FmDialogGadgets.Rename);
}

void CloseRenameDialog() {
  G_FmDialogGadgets.Rename = {};
  CloseFmDialog(FmDialogIds::Rename);
}

void SetRenameError(const std::u16string& text) { ShowError(G_FmDialogGadgets.Rename, text); }
void SetCreateDirectoryError(const std::u16string& text) { ShowError(G_FmDialogGadgets.CreateDir, text); }
