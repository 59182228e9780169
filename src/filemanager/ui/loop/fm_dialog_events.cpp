// Worker and dialog events; see fm_dialog_events.h.
#include "filemanager/ui/loop/fm_dialog_events.h"

#include "core/text/text_utf.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/panels/fs_marks.h"
#include "filemanager/tools/find_files.h"
#include "filemanager/tools/find_texts.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/dialogs/fm_ask_dialogs.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/dialogs/fm_find_dialog.h"
#include "filemanager/ui/dialogs/fm_run_dialogs.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/ftp/fm_ftp_manager.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/tools/sync/sync_compare_worker.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

using namespace Ui;

// The profile name of the panel whose session the running operation uses.
std::u16string ConnectionLabel() {
  const FmPanel& active = G_FmPanels[ActivePanel];
  const FmPanel& other = G_FmPanels[1 - ActivePanel];
  // The null test matters: a null source file system would otherwise compare equal to a panel
  // whose Session is null, and that panel's name would be shown. The source is sought in the
  // active panel and the destination in the other one.
  if (FmRunningSrcFs() && FmRunningSrcFs() == active.Session) return Utf8ToUtf16(active.ProfileName);
  if (FmRunningDstFs() && FmRunningDstFs() == other.Session) return Utf8ToUtf16(other.ProfileName);
  return u"";
}

// A progress event inside the frame just drawn leaves the snapshot with the worker (which posts
// no more events until it is taken) and takes it at the next frame: a copy of many small files
// costs one event per frame, not one per file.
void Progress() {
  if (!ProgressDialogWantsSnapshot()) {
    // At most one 16 ms timer is pending. When it fires, ProgressEvent removes it and calls
    // Progress again, which then either takes the snapshot or arms the next timer.
    if (!HasWindowTimer(FmDialogIds::Progress, kFmProgressFrameTimer))
      AddWindowTimer(FmDialogIds::Progress, kFmProgressFrameTimer, 16);
    return;
  }
  FmProgress p;
  FmJournalGetProgress(&p);
  UpdateProgressDialog(&p, ConnectionLabel());
}

// Takes the result first, then closes the operation's dialogs, reports the outcome, frees both
// panels and reloads them. The active panel goes first and keeps its cursor.
void OperationDone() {
  FmResult result;
  FmJournalGetFailures(&result);
  CloseProgressDialog();
  CloseFileConflictDialog();
  // The rename dialog also serves plain renames, so it is closed here only when it was opened to
  // answer a conflict. The flag is cleared as well, or the next plain rename would be cancelled as
  // a conflict's.
  if (G_FmDialogRecords.ConflictRenaming) {
    G_FmDialogRecords.ConflictRenaming = false;
    CloseRenameDialog();
  }
  G_FmDialogRecords.ConflictNumber = 0;
  // Only the last case opens the summary dialog. Success and cancellation are told in the status
  // line alone.
  if (result.Status == kFmDone) {
    SetFmStatus(u"Operation completed successfully");
  } else if (result.Status == kFmCancelled) {
    SetFmStatus(u"Operation cancelled");
  } else {
    SetFmStatus(u"Operation finished with errors: " + Utf8ToUtf16(result.Message));
    FileOperationSummaryDialog(&result);
  }
  // Busy is lifted before the reloads, because rows refreshed while a panel is busy go to its
  // HiddenRows and not into the view.
  SetPanelBusy(0, false);
  SetPanelBusy(1, false);
  const int64_t a = ActivePanel;
  // The cursor's name is read before LoadPanel so that the reload can be asked to select the same
  // entry again.
  const std::string cursor = PanelCursorName(a);
  // A panel of Find Files results keeps them (an operation is often started from there).
  if (G_FmPanels[a].SearchMode) RefreshSearchResultsPanel(a);
  else LoadPanel(a, G_FmPanels[a].Path, cursor);
  const int64_t o = 1 - a;
  if (G_FmPanels[o].SearchMode) RefreshSearchResultsPanel(o);
  else LoadPanel(o, G_FmPanels[o].Path, "");
  // Marks are dropped on both panels whatever the status was, so a cancelled or failed operation
  // leaves no marks either. A panel without a view is skipped.
  for (int64_t p : {a, o}) {
    FmPanel& panel = G_FmPanels[p];
    if (!panel.View) continue;
    ClearMarks(panel.View->Marks);
    DrawFilePanel(*panel.View);
  }
  DrawFunctionKeyBar();
}

void Conflict() {
  // The number is read once and travels with the answer or the dialog, which ties the reply to
  // this conflict and not to a later one.
  const int64_t number = FmConflictNumber();
  if (number == 0) return;  // answered or cancelled meanwhile
  // Nonzero once the user has chosen Overwrite All or Skip All. Later conflicts are then answered
  // here without showing the dialog; zero means each one is asked.
  if (ConflictAnswerForAll() != 0) {
    FmAnswerConflict(ConflictAnswerForAll(), number);
    return;
  }
  FileConflictDialog(number, FmConflictSrcPath(), FmConflictDstPath(), FmConflictSrcSize(), FmConflictSrcTime(),
                     FmConflictDstSize(), FmConflictDstTime());
}

// Looks only at the gadget and the event type, so callers test for Ev_Gadget first.
bool Clicked(const UiEvent& e, int gadget) { return e.gadget == gadget && e.type == TypeLeftClick; }

// Closing the window, the cancel menu event and a click on Cancel all take the same way out.
// Confirming does not close the dialog here; that is left to ConfirmCreateDirectory.
void CreateDirEvent(int kind, const UiEvent& e) {
  const FmNameDialogGadgets& g = G_FmDialogGadgets.CreateDir;
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == FmMenu_CreateDirCancel) ||
      (kind == Ev_Gadget && Clicked(e, g.Cancel)))
    CloseCreateDirectoryDialog();
  else if ((kind == Ev_Menu && e.menu == FmMenu_CreateDirOk) || (kind == Ev_Gadget && Clicked(e, g.Ok)))
    ConfirmCreateDirectory();
}

void TargetEvent(int kind, const UiEvent& e) {
  const FmTargetGadgets& g = G_FmDialogGadgets.Target;
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == FmMenu_TargetCancel) ||
      (kind == Ev_Gadget && Clicked(e, g.Cancel)))
    CloseCopyMoveDialog();
  else if ((kind == Ev_Menu && e.menu == FmMenu_TargetOk) || (kind == Ev_Gadget && Clicked(e, g.Ok)))
    ConfirmCopyMove();
}

// Unlike the buttons, the check gadget is not held to a left click: whatever gadget event it sends
// leads to DeleteAcknowledgeChanged.
void DeleteEvent(int kind, const UiEvent& e) {
  const FmDeleteGadgets& g = G_FmDialogGadgets.Delete;
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == FmMenu_DeleteCancel) ||
      (kind == Ev_Gadget && Clicked(e, g.Cancel)))
    CloseDeleteDialog();
  else if ((kind == Ev_Menu && e.menu == FmMenu_DeleteOk) || (kind == Ev_Gadget && Clicked(e, g.Ok)))
    ConfirmDelete();
  else if (kind == Ev_Gadget && e.gadget == g.Check)
    DeleteAcknowledgeChanged();
}

void RenameEvent(int kind, const UiEvent& e) {
  const FmNameDialogGadgets& g = G_FmDialogGadgets.Rename;
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == FmMenu_RenameCancel) ||
      (kind == Ev_Gadget && Clicked(e, g.Cancel))) {
    // While the dialog belongs to a conflict, giving up must go through the conflict's own cancel
    // and not merely close the window. ConfirmRename is called in both modes.
    if (G_FmDialogRecords.ConflictRenaming) CancelConflictRename();
    else CloseRenameDialog();
  } else if ((kind == Ev_Menu && e.menu == FmMenu_RenameOk) || (kind == Ev_Gadget && Clicked(e, g.Ok))) {
    ConfirmRename();
  }
}

void ProgressEvent(int kind, const UiEvent& e) {
  if (kind == Ev_Timer && e.menu == kFmProgressFrameTimer) {
    // The timer repeats until removed, and it must go before Progress runs: Progress arms a new
    // one only when it finds none, so a leftover would break the one-per-frame pacing.
    RemoveWindowTimer(FmDialogIds::Progress, kFmProgressFrameTimer);
    Progress();
    return;
  }
  if (kind == Ev_CloseWindow || (kind == Ev_Gadget && Clicked(e, G_FmDialogGadgets.Progress.Cancel)))
    CancelFromProgressDialog();
}

void ConflictEvent(int kind, const UiEvent& e) {
  const FmConflictGadgets& g = G_FmDialogGadgets.Conflict;
  // Closing the window counts as an answer too. The conflict is cancelled explicitly and not left
  // open with no dialog to answer it.
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == FmMenu_ConflictEscape)) {
    AnswerShownConflict(kFmCancel);
    return;
  }
  if (kind != Ev_Gadget || e.type != TypeLeftClick) return;
  if (e.gadget == g.Overwrite) AnswerShownConflict(kFmOverwrite);
  else if (e.gadget == g.Skip) AnswerShownConflict(kFmSkip);
  else if (e.gadget == g.Rename) StartConflictRename();
  else if (e.gadget == g.Cancel) AnswerShownConflict(kFmCancel);
  else if (e.gadget == g.OverwriteAll || e.gadget == g.SkipAll) {
    // The choice is used twice: stored for the conflicts still to come, and given to the one on
    // show. After Skip All, for example, Conflict() answers the next one with kFmSkip by itself.
    const int64_t answer = e.gadget == g.OverwriteAll ? kFmOverwrite : kFmSkip;
    SetConflictAnswerForAll(answer);
    AnswerShownConflict(answer);
  }
}

void FindProgress() {
  FindFilesProgress p;
  GetFindFilesProgress(p);
  FindFilesDialogProgress(p.Scanned, p.Matches, p.CurrentPath);
  SetFmStatus(FindStatusProgressText(p.Scanned, p.Matches));
}

void FindDone() {
  FindFilesResults r;
  GetFindFilesResults(r);
  FindFilesDialogDone(r.Status, r.Matches);
  SetFmStatus(FindStatusDoneText(r.Status, r.Matches));
  // A search without matches leaves the panel as it is. The status is not tested, so matches found
  // before a search ended early are shown too, in whichever panel is active at that moment.
  if (r.Matches > 0) ShowSearchResultsInPanel(ActivePanel, r);
}

void StartFindFromDialog() {
  FindFilesOptions o;
  if (!ReadFindFilesDialog(o)) return;
  // The limit depends on whether the text is a regular expression, so both values are passed. The
  // dialog stays open with the message, and no search starts.
  if (FindTextTooLong(o.Text, o.UseRegex)) {
    FindFilesDialogMessage(u"The search text is too long.");
    return;
  }
  StartFindFiles(o);  // refused while a search runs: nothing changes
}

void FindEvent(int kind, const UiEvent& e) {
  if (kind == Ev_CloseWindow) {
    CloseFindFilesDialog();
  } else if ((kind == Ev_Menu && e.menu == FmMenu_FindStart) || (kind == Ev_Gadget && Clicked(e, FmFindIds::Find))) {
    StartFindFromDialog();
  } else if ((kind == Ev_Menu && e.menu == FmMenu_FindStop) || (kind == Ev_Gadget && Clicked(e, FmFindIds::Cancel))) {
    // Stop works in two steps: during a search it cancels the search and keeps the dialog, and
    // with no search running it closes the dialog.
    if (IsFindFilesRunning()) CancelFindFiles();
    else CloseFindFilesDialog();
  } else if (kind == Ev_Gadget && Clicked(e, FmFindIds::ViewInPanel)) {
    FindFilesResults r;
    // The results are fetched into a local before the dialog closes, so filling the panel does not
    // depend on the dialog still being there.
    GetFindFilesResults(r);
    CloseFindFilesDialog();
    ShowSearchResultsInPanel(ActivePanel, r);
  }
}

// Shared by the notices whose only action is to be closed. The caller supplies the menu id, the
// button and the close function that belong to its window.
void NoticeEvent(int kind, const UiEvent& e, int menu, int ok, void (*close)()) {
  if (kind == Ev_CloseWindow || (kind == Ev_Menu && e.menu == menu) || (kind == Ev_Gadget && Clicked(e, ok))) close();
}

}  // namespace

// FileManagerLoop calls this before it looks at the event's window, so these kinds are recognised
// by kind alone. True means that nothing further is to be done with the event.
bool HandleFmWorkerEvent(int kind) {
  switch (kind) {
    case Event_FmProgress: Progress(); return true;
    case Event_FmConflict: Conflict(); return true;
    case Event_FmDone: OperationDone(); return true;
    case Event_FindFilesProgress: FindProgress(); return true;
    case Event_FindFilesDone: FindDone(); return true;
    case Event_SyncCompareDone: FinishFolderCompare(); return true;
    default: return false;
  }
}

bool HandleFmDialogEvent(int kind, const UiEvent& e) {
  // An event can still be in the queue when its dialog closes. It is turned away here, before a
  // handler compares it with the gadgets of a window that is gone.
  if (!IsWindow(e.window)) return false;
  switch (e.window) {
    case FmDialogIds::CreateDirectory: CreateDirEvent(kind, e); return true;
    case FmDialogIds::Target: TargetEvent(kind, e); return true;
    case FmDialogIds::Delete: DeleteEvent(kind, e); return true;
    case FmDialogIds::Rename: RenameEvent(kind, e); return true;
    case FmDialogIds::Progress: ProgressEvent(kind, e); return true;
    case FmDialogIds::Conflict: ConflictEvent(kind, e); return true;
    case FmDialogIds::FindFiles: FindEvent(kind, e); return true;
    case FmDialogIds::Recovery:
      NoticeEvent(kind, e, FmMenu_RecoveryClose, G_FmDialogGadgets.Recovery.Ok, CloseRecoveryNotice);
      return true;
    case FmDialogIds::Summary:
      NoticeEvent(kind, e, FmMenu_SummaryClose, G_FmDialogGadgets.Summary.Ok, CloseSummaryDialog);
      return true;
    case FmManagerIds::Window: FtpManagerWindowEvent(kind, e); return true;
    case FmDialogIds::Certificate: CertificateWindowEvent(kind, e); return true;
    case FmDialogIds::Sync: SyncDialogEvent(kind, e); return true;
    default: return false;
  }
}
