// The dialogs of a running or ended operation; see fm_run_dialogs.h.
#include "filemanager/ui/dialogs/fm_run_dialogs.h"

#include <algorithm>
#include <sys/stat.h>

#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_texts.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Shows a file operation to the user from start to end: its progress, the conflicts it asks about,
// its summary, and a notice about recovery. Each opener builds its labels and buttons through the
// shared dialog helpers and stores their numbers in G_FmDialogGadgets, where the event loop and
// the update functions find them. The matching close function resets those numbers before it
// closes the window. Progress drawing is also paced by two ticks in G_FmDialogRecords, and this
// constant is the shortest gap between two drawings, in milliseconds.
constexpr int64_t kProgressFrameMs = 16;

int64_t LocalSize(const std::string& path, int64_t given) {
  // A negative size means unknown. Only a local path is looked up on disk; an FTP URL, a failing
  // stat or anything but a regular file keeps the negative value.
  if (given >= 0 || FM_IsFtpUrl(path)) return given;
  struct stat st {};
  if (stat(FM_NormalizePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return int64_t(st.st_size);
  return given;
}

// Sets a label only when its text changes: a copy of many small files updates on every event.
void SetText(int gadget, const std::u16string& text) {
  if (Ui::GetGadgetText(gadget) != text) Ui::SetGadgetText(gadget, text);
}

}  // namespace

int FileOperationProgressDialog(int64_t kind, const std::u16string& name) {
  const int w = FmDialogIds::Progress;
  // The result has three cases: negative is a failure, 0 means the window was already open, and
  // anything above is a new window. In the second case the labels and the start tick must stay
  // untouched, or the elapsed time would start again in mid-operation.
  const int opened = OpenFmDialog(w, 460, 165, FmProgressTitle(kind, name), 0, 0);
  if (opened < 0) return 0;
  if (opened == 0) return w;
  G_FmDialogRecords.ProgressStartTick = Ui::EventClockNow();
  // A negative draw tick means nothing has been drawn yet, so the first snapshot is shown without
  // waiting for a frame to pass.
  G_FmDialogRecords.ProgressDrawTick = -1;
  FmProgressGadgets& g = G_FmDialogGadgets.Progress;
  g.Item = FmDialogLabel(w, 15, 12, 430, 20, u"Preparing operation...");
  g.Files = FmDialogLabel(w, 15, 36, 430, 18, u"");
  g.Bar = Ui::ProgressBarGadget(Ui::Any, {w, -1, 15, 58, 430, 20}, 0, 100);
  g.Bytes = FmDialogLabel(w, 15, 84, 250, 18, u"");
  g.Eta = FmDialogLabel(w, 270, 84, 175, 18, u"ETA: --:--", Ui::Text_Right);
  g.Cancel = FmDialogButton(w, 186, 120, 88, 26, u"Cancel");
  return w;
}

bool ProgressDialogWantsSnapshot() {
  if (!Ui::IsWindow(FmDialogIds::Progress) || G_FmDialogRecords.ProgressDrawTick < 0) return true;
  // Uses the same limit as UpdateProgressDialog, so both agree on whether an event is drawn. After
  // a drawing at tick 1000, tick 1015 answers false and tick 1016 true.
  return Ui::EventClockNow() - G_FmDialogRecords.ProgressDrawTick >= kProgressFrameMs;
}

void UpdateProgressDialog(const FmProgress* p, const std::u16string& context) {
  if (!p || !Ui::IsWindow(FmDialogIds::Progress)) return;
  const FmProgressGadgets& g = G_FmDialogGadgets.Progress;
  const int64_t now = Ui::EventClockNow();
  // Nobody reads more than a frame's worth: a burst of events (many small files) redraws the
  // labels at most once per frame, and the snapshot of the next event is the newer one anyway.
  if (G_FmDialogRecords.ProgressDrawTick >= 0 && now - G_FmDialogRecords.ProgressDrawTick < kProgressFrameMs) return;
  G_FmDialogRecords.ProgressDrawTick = now;
  // Clamped so that a clock reading before the start tick cannot give a negative elapsed time.
  const int64_t elapsed = std::max<int64_t>(0, now - G_FmDialogRecords.ProgressStartTick);
  const FmProgressLabels l = FmProgressLabelTexts(*p, context, elapsed);
  // Once cancelling, the first label keeps saying so.
  if (!l.item.empty() && Ui::IsGadgetEnabled(g.Cancel)) SetText(g.Item, l.item);
  if (!l.files.empty()) SetText(g.Files, l.files);
  // The bar was created with the range 0 to 100, so the percentage is its state directly; an
  // unchanged value is not set again.
  if (Ui::GetGadgetState(g.Bar) != l.percent) Ui::SetGadgetState(g.Bar, l.percent);
  SetText(g.Bytes, l.bytes);
  SetText(g.Eta, l.eta);
}

void CancelFromProgressDialog() {
  FmCancelOperation();
  const FmProgressGadgets& g = G_FmDialogGadgets.Progress;
  // The disabled button also serves as the cancelling flag: UpdateProgressDialog checks it and
  // then leaves the item label alone. Without it, the next snapshot would overwrite
  // "Cancelling...".
  Ui::DisableGadget(g.Cancel, true);
  Ui::SetGadgetText(g.Item, u"Cancelling...");
}

void CloseProgressDialog(const std::u16string&) {
  // The timer for a deferred snapshot goes first, while its window still exists.
  Ui::RemoveWindowTimer(FmDialogIds::Progress, kFmProgressFrameTimer);
  G_FmDialogGadgets.Progress = {};
  CloseFmDialog(FmDialogIds::Progress);
}

int FileConflictDialog(int64_t number, const std::string& src, const std::string& dst, int64_t srcSize,
                       int64_t srcTime, int64_t dstSize, int64_t dstTime) {
  const int w = FmDialogIds::Conflict;
  // A question replaces one still shown: the answer always goes to the question on screen.
  if (Ui::IsWindow(w)) CloseFileConflictDialog();
  if (OpenFmDialog(w, 500, 210, u"File Conflict", 0, FmMenu_ConflictEscape) < 0) return 0;
  // Recorded only once the window is open. The number ties the user's answer to this question, and
  // the path gives a rename its folder.
  G_FmDialogRecords.ConflictNumber = number;
  G_FmDialogRecords.ConflictDstPath = dst;
  FmConflictGadgets& g = G_FmDialogGadgets.Conflict;
  g.Heading = FmDialogLabel(w, 15, 12, 470, 18, u"Destination file already exists:");
  g.Source = FmDialogLabel(w, 15, 34, 470, 36, FmConflictLine(u"Source: ", src, LocalSize(src, srcSize), srcTime), Ui::Text_Wrap);
  g.Target = FmDialogLabel(w, 15, 74, 470, 36, FmConflictLine(u"Target: ", dst, LocalSize(dst, dstSize), dstTime), Ui::Text_Wrap);
  g.Overwrite = FmDialogButton(w, 15, 120, 110, 26, u"Overwrite");
  g.Skip = FmDialogButton(w, 135, 120, 110, 26, u"Skip");
  g.Rename = FmDialogButton(w, 255, 120, 110, 26, u"Rename...");
  g.Cancel = FmDialogButton(w, 375, 120, 110, 26, u"Cancel");
  g.OverwriteAll = FmDialogButton(w, 15, 156, 110, 26, u"Overwrite All");
  g.SkipAll = FmDialogButton(w, 135, 156, 110, 26, u"Skip All");
  Ui::SetActiveGadget(g.Overwrite);
  return w;
}

void CloseFileConflictDialog() {
  // Only the gadget numbers are reset; the recorded question number and target path stay.
  G_FmDialogGadgets.Conflict = {};
  CloseFmDialog(FmDialogIds::Conflict);
}

int FileOperationSummaryDialog(const FmResult* result) {
  const int w = FmDialogIds::Summary;
  const int opened = OpenFmDialog(w, 520, 260, u"File Operation Summary", FmMenu_SummaryClose, FmMenu_SummaryClose);
  if (opened < 0) return 0;
  if (opened == 0) return w;
  // A null result is shown as a default-constructed one, so the texts below need no null check.
  const FmResult empty;
  const FmResult& r = result ? *result : empty;
  FmNoticeGadgets& g = G_FmDialogGadgets.Summary;
  // Room for a heading of four lines (a long first failure wraps).
  g.Label = FmDialogLabel(w, 15, 10, 490, 64, FmSummaryHeading(r), Ui::Text_Wrap);
  g.Text = FmDialogTextBox(w, 15, 78, 490, 128, FmSummaryLines(r));
  g.Ok = FmDialogButton(w, 215, 218, 90, 26, u"OK");
  Ui::SetActiveGadget(g.Ok);
  return w;
}

void CloseSummaryDialog() {
  G_FmDialogGadgets.Summary = {};
  CloseFmDialog(FmDialogIds::Summary);
}

int RecoveryNoticeDialog(int64_t count, const std::string& remoteTargets) {
  const int w = FmDialogIds::Recovery;
  const FmRecoveryNotice texts = FmRecoveryNoticeTexts(count, remoteTargets);
  // Remote targets decide the layout: with them the window is 230 high and has a text box with OK
  // at 160, without them it is 150 high with OK at 105.
  const bool remote = !texts.remote.empty();
  const int opened = OpenFmDialog(w, 450, remote ? 230 : 150, u"Recovery Notice", FmMenu_RecoveryClose,
                                  FmMenu_RecoveryClose);
  if (opened < 0) return 0;
  if (opened == 0) return w;
  FmNoticeGadgets& g = G_FmDialogGadgets.Recovery;
  g.Label = FmDialogLabel(w, 15, 15, 420, remote ? 60 : 70, texts.label, Ui::Text_Wrap);
  if (remote) g.Text = FmDialogTextBox(w, 15, 80, 420, 70, texts.remote);
  g.Ok = FmDialogButton(w, 180, remote ? 160 : 105, 90, 26, u"OK");
  // Modal: the keys go to the notice, not to the panel behind it, until it is closed.
  if (Ui::IsWindow(FmIds::Window)) Ui::DisableWindow(FmIds::Window, true);
  Ui::ActivateWindow(w);
  Ui::SetActiveGadget(g.Ok);
  return w;
}

void CloseRecoveryNotice() {
  G_FmDialogGadgets.Recovery = {};
  // Enabled before the close, because CloseFmDialog activates the file manager window, and a
  // disabled window could not take the keys.
  if (Ui::IsWindow(FmIds::Window)) Ui::DisableWindow(FmIds::Window, false);
  CloseFmDialog(FmDialogIds::Recovery);
}
