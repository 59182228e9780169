// The folder synchronisation window and its comparison; see fm_sync_dialog.h.
#include "filemanager/ui/sync/fm_sync_dialog.h"

#include <ctime>

#include "core/text/text_utf.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_texts.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/tools/sync/sync_compare_worker.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Compares the two panels' folders on a worker and shows the resulting plan in a window where the
// user chooses what is copied or deleted. StartFolderSync begins the comparison and marks FTP
// panels busy; FinishFolderCompare releases them, takes the plan and hands it to
// SyncDirectoriesDialog. The plan, the row map and the comparison's state sit in one static
// record, reached through S(). SyncDialogEvent turns gadget and menu events into edits of that
// plan, after which the list is repainted and the totals are counted again. SyncDialogSynchronize
// builds an operation from the plan and closes the window once the operation is accepted.
constexpr int kWindow = FmDialogIds::Sync;
constexpr int kClassCount = 6;
// The class check boxes in the order of their states (Equal = 1 ... Different = 6).
constexpr struct {
  const char16_t* Text;
  int X, Width;
} kClassBoxes[kClassCount] = {
    {u"Equal", 15, 80},           {u"Left Only (->)", 100, 105},   {u"Right Only (<-)", 210, 110},
    {u"Newer Left (->)", 325, 115}, {u"Newer Right (<-)", 445, 120}, {u"Different", 570, 90},
};

// Rows holds indexes into Plan.Items, so whoever replaces Plan must clear or rebuild Rows before
// the list asks for a cell.
struct SyncWindowState {
  SyncPlan Plan;
  std::vector<int64_t> Rows;  // visible row -> index in Plan.Items
  int Warning = -1, Summary = -1;
  // The panels the running comparison made busy, and the paths it compares.
  bool Comparing = false;
  // Set only for panels this comparison itself made busy, so that its end does not clear a busy
  // state set by something else.
  bool BusyPanel[2] = {false, false};
  std::string Left, Right;
};

SyncWindowState& S() {
  static SyncWindowState state;
  return state;
}

bool IsOpen() { return Ui::IsWindow(kWindow); }

// Hands the gadget number back so that a creation call can be wrapped in place; a negative number
// passes through untouched.
int WithFont(int gadget) {
  if (gadget >= 0 && FmUiFont() >= 0) Ui::SetGadgetFont(gadget, FmUiFont());
  return gadget;
}

std::u16string Number(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// "%yyyy-%mm-%dd %hh:%ii:%ss" of a calendar value (local time counted as if it were UTC).
std::u16string DateText(int64_t calendar) {
  const time_t t = time_t(calendar);
  struct tm f {};
  // The value already carries local time, so a local conversion would shift it by the zone a
  // second time. 86400 gives "1970-01-02 00:00:00".
  if (!gmtime_r(&t, &f)) return {};
  char text[80];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour,
           f.tm_min, f.tm_sec);
  return Utf8ToUtf16(text);
}

// The list shows the plan's current actions: a repaint asks for the rows in view again.
void RepaintList() { Ui::SetVirtualListRowCount(FmSyncIds::List, int64_t(S().Rows.size())); }

// The item the list's current row maps to; null when none.
SyncPlanItem* CurrentItem() {
  SyncWindowState& s = S();
  const int64_t row = Ui::GetGadgetState(FmSyncIds::List);
  // The list's state is -1 without a selection. With Rows {0, 3, 7}, row 2 gives Plan.Items[7];
  // the pointer holds only until the plan is replaced.
  if (row < 0 || row >= int64_t(s.Rows.size())) return nullptr;
  return &s.Plan.Items[size_t(s.Rows[size_t(row)])];
}

// The session of a plan side is still a panel's (a panel may have disconnected meanwhile).
bool SessionLive(const FtpSession* fs) {
  // The pointer is compared but not followed, since the session may be gone by now. A side without
  // a session (null) counts as live.
  return !fs || fs == G_FmPanels[0].Session || fs == G_FmPanels[1].Session;
}

// SetPanelBusy brings back the rows it put aside, but leaves the panel busy while a remote listing
// of its own still runs.
void EndCompareBusy() {
  SyncWindowState& s = S();
  for (int p = 0; p < 2; ++p) {
    if (s.BusyPanel[p]) SetPanelBusy(p, false);
    s.BusyPanel[p] = false;
  }
  s.Comparing = false;
}

}  // namespace

// The column numbers follow the order of the titles given to the list in SyncDirectoriesDialog; a
// change to one needs the same change in the other.
std::u16string SyncDialogCellText(const SyncPlanItem& item, int column) {
  switch (column) {
    case 0: return item.Selected ? u"[X]" : u" ";
    case 1: return Utf8ToUtf16(item.RelPath);
    case 2: return Utf8ToUtf16(SyncActionLabel(item.Action));
    case 3: return Utf8ToUtf16(SyncStateLabel(item.State));
    case 4:
      // Blank only when the item is right-only and has no left date. An item of another class with
      // a left date of 0 still shows its size.
      return item.LeftModified > 0 || item.State != kSyncRightOnly ? FormatByteSize(item.LeftSize) : std::u16string();
    case 5: return item.LeftModified > 0 ? DateText(item.LeftModified) : std::u16string();
    case 6:
      return item.RightModified > 0 || item.State != kSyncLeftOnly ? FormatByteSize(item.RightSize) : std::u16string();
    case 7: {
      std::u16string text = item.RightModified > 0 ? DateText(item.RightModified) : std::u16string();
      // The warning shares the last column and shows even when there is no date before it.
      if (item.HasWarning) text += u" (Warning: " + Utf8ToUtf16(item.Warning) + u")";
      return text;
    }
    default: return {};
  }
}

const SyncPlan& SyncDialogPlan() { return S().Plan; }
const std::vector<int64_t>& SyncDialogRowMap() { return S().Rows; }

// Each check that fails returns before Comparing or a busy mark is set, so a refused start leaves
// nothing for EndCompareBusy to undo.
void StartFolderSync() {
  SyncWindowState& s = S();
  const FmPanel& left = G_FmPanels[0];
  const FmPanel& right = G_FmPanels[1];
  if (IsFtpPanel(left) && IsFtpPanel(right)) {
    Ui::MessageRequester(u"Synchronize Directories", u"FTP to FTP synchronization is not supported.",
                         Ui::Msg_Ok | Ui::Msg_IconWarning, FmIds::Window);
    return;
  }
  if (left.Path.empty() || right.Path.empty()) return;
  if (IsOpen()) {
    Ui::ActivateWindow(kWindow);
    return;
  }
  // Comparing stays set until FinishFolderCompare takes the answer, so a worker that has ended
  // with its result still waiting also blocks a new start.
  if (s.Comparing || IsSyncCompareRunning()) return;
  for (const FmPanel* panel : {&left, &right}) {
    if (panel->Busy && panel->Session) {
      // The running operation owns that session until it ends.
      SetFmStatus(u"The FTP session is busy with an operation.");
      return;
    }
  }
  // In search mode Path holds a text such as "Search Results: 3 hits", not a folder, so the folder
  // shown before the search is compared.
  s.Left = left.SearchMode ? left.SavedPath : left.Path;
  s.Right = right.SearchMode ? right.SavedPath : right.Path;
  // The engine names remote items by their session's paths, as the copy commands do.
  const auto sessionRoot = [](const FmPanel& p, const std::string& path) {
    return p.Session && IsFtpPath(path) ? SessionPathOfDisplayUrl(path) : path;
  };
  if (!StartSyncCompare(sessionRoot(left, s.Left), sessionRoot(right, s.Right), left.Session, right.Session)) {
    SetFmStatus(u"The folders could not be compared.");
    return;
  }
  s.Comparing = true;
  for (int p = 0; p < 2; ++p) {
    // A panel without a session stays usable during the comparison. With FTP on the left and a
    // local folder on the right the marks are {true, false}.
    s.BusyPanel[p] = G_FmPanels[p].Session != nullptr && !G_FmPanels[p].Busy;
    if (s.BusyPanel[p]) SetPanelBusy(p, true);
  }
  SetFmStatus(u"Comparing\u2026");
}

// The worker is cancelled and waited for before the panels are released, since it may use their
// sessions until it ends. Its result is taken into a local plan and dropped.
void EndFolderSync() {
  CancelSyncCompare();
  WaitSyncCompareEnded();
  SyncPlan drop;
  TakeSyncCompareResult(drop);
  if (S().Comparing) EndCompareBusy();
  // The window goes before the plan and the row map, because its list reads its cells from both.
  CloseSyncDirectoriesDialog();
  S().Plan = SyncPlan{};
  S().Rows.clear();
}

// Returns 1 when a running comparison was told to stop. The panels stay busy until
// FinishFolderCompare runs; the cancel does not release them.
int CancelFolderCompare() {
  if (!S().Comparing || !IsSyncCompareRunning()) return 0;
  CancelSyncCompare();
  return 1;
}

void FinishFolderCompare() {
  SyncWindowState& s = S();
  // A finish that arrives after EndFolderSync finds the mark cleared and does nothing.
  if (!s.Comparing) return;
  WaitSyncCompareEnded();
  EndCompareBusy();
  SyncPlan plan;
  bool cancelled = false;
  if (!TakeSyncCompareResult(plan, &cancelled)) {
    SetFmStatus(cancelled ? u"Comparison cancelled" : u"The folders could not be compared: a folder could not be listed.");
    return;
  }
  SetFmStatus(u"Ready");
  SyncDirectoriesDialog(s.Left, s.Right, std::move(plan), FmIds::Window);
}

// Returns the window's number, or -1 when it could not be opened. If the window is already open,
// the plan passed in is dropped and the one being edited stays.
int SyncDirectoriesDialog(const std::string& left, const std::string& right, SyncPlan plan, int owner) {
  if (IsOpen()) {
    Ui::ActivateWindow(kWindow);
    return kWindow;
  }
  SyncWindowState& s = S();
  s.Plan = std::move(plan);
  s.Rows.clear();
  G_FmDialogRecords.SyncParentWindow = owner;
  if (Ui::OpenWindow(kWindow, 0, 0, 850, 560, u"Synchronize Directories",
                     Ui::Window_SizeGadget | Ui::Window_MaximizeGadget | Ui::Window_MinimizeGadget |
                         Ui::Window_ScreenCentered,
                     Ui::IsWindow(owner) ? owner : -1) < 0)
    return -1;
  Ui::SetWindowMinimumSize(kWindow, 650, 400);
  Ui::AddKeyboardShortcut(kWindow, Ui::VK_Return, FmMenu_SyncRun);
  Ui::AddKeyboardShortcut(kWindow, Ui::VK_Escape, FmMenu_SyncClose);
  FmDialogLabel(kWindow, 15, 12, 820, 20,
                u"Left: " + Utf8ToUtf16(left) + u"   <--->   Right: " + Utf8ToUtf16(right));
  for (int i = 0; i < kClassCount; ++i) {
    // Box i stands for state i + 1: the third box (i = 2) is state 3, Right Only. All start
    // ticked, so the first refresh shows every class.
    const int g = WithFont(Ui::CheckBoxGadget(FmSyncIds::FirstClass + i,
                                              {kWindow, -1, kClassBoxes[i].X, 38, kClassBoxes[i].Width, 20},
                                              kClassBoxes[i].Text));
    Ui::SetGadgetState(g, 1);
  }
  WithFont(Ui::ButtonGadget(FmSyncIds::All, {kWindow, -1, 670, 35, 50, 24}, u"All"));
  WithFont(Ui::ButtonGadget(FmSyncIds::None, {kWindow, -1, 725, 35, 50, 24}, u"None"));
  WithFont(Ui::ButtonGadget(FmSyncIds::Class, {kWindow, -1, 780, 35, 55, 24}, u"Class"));
  WithFont(Ui::VirtualListGadget(FmSyncIds::List, {kWindow, -1, 15, 66, 820, 390},
                                 {u"Sel", u"Relative Path", u"Action", u"Class", u"Left Size", u"Left Modified",
                                  u"Right Size", u"Right Modified"},
                                 {35, 250, 55, 90, 75, 130, 75, 130}));
  // The provider reads the static record at each request, so edits show after a repaint. A row
  // beyond the current map gives an empty text.
  Ui::SetVirtualListProvider(FmSyncIds::List, [](int64_t row, int column) -> std::u16string {
    const SyncWindowState& st = S();
    if (row < 0 || row >= int64_t(st.Rows.size())) return {};
    return SyncDialogCellText(st.Plan.Items[size_t(st.Rows[size_t(row)])], column);
  });
  WithFont(Ui::CheckBoxGadget(FmSyncIds::DeleteOption, {kWindow, -1, 15, 465, 320, 20},
                              u"Delete files that exist only on the target"));
  s.Warning = FmDialogLabel(kWindow, 340, 467, 495, 20, u"WARNING: Target-only files will be permanently deleted!");
  const int64_t error = FM_ThemePalette().ErrorText;
  Ui::SetGadgetColor(s.Warning, Ui::Color_Front, error != 0 ? int(error) : 220 + 256 * 40 + 65536 * 40);
  Ui::HideGadget(s.Warning, true);
  s.Summary = FmDialogLabel(kWindow, 15, 495, 820, 20, u"Ready");
  WithFont(Ui::ButtonGadget(FmSyncIds::Synchronize, {kWindow, -1, 615, 520, 110, 28}, u"Synchronize"));
  WithFont(Ui::ButtonGadget(FmSyncIds::Close, {kWindow, -1, 735, 520, 100, 28}, u"Close"));
  // Comes after the gadgets are made: the refresh reads the class boxes, fills the list and writes
  // the summary and warning labels.
  SyncDialogRefresh();
  Ui::SetActiveGadget(FmSyncIds::List);
  return kWindow;
}

void SyncDialogRefresh() {
  if (!IsOpen() || !Ui::IsGadget(FmSyncIds::List)) return;
  SyncWindowState& s = S();
  // Indexed by state, which starts at 1, so element 0 stays unused.
  bool shown[kClassCount + 1] = {};
  for (int i = 0; i < kClassCount; ++i) shown[i + 1] = Ui::GetGadgetState(FmSyncIds::FirstClass + i) != 0;
  s.Rows.clear();
  s.Rows.reserve(s.Plan.Items.size());
  for (size_t i = 0; i < s.Plan.Items.size(); ++i) {
    const int64_t state = s.Plan.Items[i].State;
    // The range test also keeps an unexpected state from indexing outside the array. With Equal
    // and Different unticked, items of states 1, 2, 6, 4 give Rows {1, 3}.
    if (state >= 1 && state <= kClassCount && shown[state]) s.Rows.push_back(int64_t(i));
  }
  // After a rebuild the same row number may mean another item, so the selection is dropped before
  // a later edit could use it.
  Ui::SetGadgetState(FmSyncIds::List, -1);
  RepaintList();
  SyncDialogSummary();
}

void SyncDialogSummary() {
  if (!IsOpen()) return;
  SyncWindowState& s = S();
  // The recount takes the whole plan, not the visible rows, so unticking a class box does not
  // remove its items from the totals.
  SyncPlanRecount(s.Plan);
  const SyncPlan& p = s.Plan;
  Ui::SetGadgetText(s.Summary, u"To copy: " + Number(p.CopyCount) + u" (" + FormatByteSize(p.CopyBytes) +
                                   u")  |  To delete: " + Number(p.DeleteCount) + u"  |  Equal: " +
                                   Number(p.EqualCount) + u"  |  Total items: " + Number(p.TotalCount));
  Ui::HideGadget(s.Warning, !p.DeleteTargetOnly);
}

// The plan-wide edits change actions, never which rows show: the row map and the scroll stay.
void SyncDialogSelectAll(bool on) {
  if (!IsOpen()) return;
  SyncPlanSelectAll(S().Plan, on);
  RepaintList();
  SyncDialogSummary();
}

void SyncDialogSelectClass() {
  if (!IsOpen()) return;
  // The current row decides for its whole class: if it is selected, the class is deselected, and
  // the reverse. Without a current row the plan stays as it is.
  if (const SyncPlanItem* item = CurrentItem()) SyncPlanSelectClass(S().Plan, item->State, !item->Selected);
  RepaintList();
  SyncDialogSummary();
}

void SyncDialogCycleRow() {
  if (!IsOpen()) return;
  SyncPlanItem* item = CurrentItem();
  if (!item) return;
  // The item is edited in place inside the plan, so the repaint and the recount below already see
  // the new action.
  SyncPlanCycleAction(*item);
  RepaintList();
  SyncDialogSummary();
}

void SyncDialogFilterChanged() {
  if (IsOpen()) SyncDialogRefresh();
}

void SyncDialogDeleteOptionChanged() {
  if (!IsOpen()) return;
  SyncPlanSetDeleteTargetOnly(S().Plan, Ui::GetGadgetState(FmSyncIds::DeleteOption) != 0);
  RepaintList();
  SyncDialogSummary();
}

void SyncDialogSynchronize(int parent) {
  (void)parent;  // the progress dialog always opens over the file manager window
  if (!IsOpen()) return;
  SyncWindowState& s = S();
  FmOperation op;
  // A result of 0 means there is no operation to run, and the window simply closes.
  if (BuildSyncOperation(&s.Plan, &op) == 0) {
    CloseSyncDirectoriesDialog();
    return;
  }
  // From here on a refusal leaves the window open with the user's choices intact, so that they can
  // try again.
  if (FmOperationBusy()) {
    Ui::SetGadgetText(s.Summary, u"Another operation is running; synchronize again when it has ended.");
    return;
  }
  // The plan keeps the session pointers of its comparison, and a panel may have disconnected or
  // reconnected while the window was open. This is checked before the operation can use them.
  if (!SessionLive(s.Plan.LeftFs) || !SessionLive(s.Plan.RightFs)) {
    Ui::SetGadgetText(s.Summary, u"The FTP connection of a panel has changed; close this window and compare again.");
    return;
  }
  if (StartFmOperation(op).empty()) return;  // refused: the outcome comes with the operation's end
  CloseSyncDirectoriesDialog();
}

void SyncDialogEvent(int kind, const Ui::UiEvent& e) {
  if (!IsOpen()) return;
  if (kind == Ui::Ev_CloseWindow || (kind == Ui::Ev_Menu && e.menu == FmMenu_SyncClose)) {
    CloseSyncDirectoriesDialog();
    return;
  }
  if (kind == Ui::Ev_Menu && e.menu == FmMenu_SyncRun) {
    SyncDialogSynchronize(FmIds::Window);
    return;
  }
  if (kind != Ui::Ev_Gadget) return;
  const int g = e.gadget;
  if (g == FmSyncIds::List) {
    // Each click moves the row's action one step on, and a double click event counts as a step
    // too.
    if (e.type == Ui::TypeLeftClick || e.type == Ui::TypeLeftDoubleClick) SyncDialogCycleRow();
    return;
  }
  // The class boxes and the delete option are handled before the click test below, so they react
  // to whatever event type the gadget sends.
  if (g >= FmSyncIds::FirstClass && g < FmSyncIds::FirstClass + kClassCount) {
    SyncDialogFilterChanged();
    return;
  }
  if (g == FmSyncIds::DeleteOption) {
    SyncDialogDeleteOptionChanged();
    return;
  }
  if (e.type != Ui::TypeLeftClick) return;
  switch (g) {
    case FmSyncIds::Synchronize: SyncDialogSynchronize(FmIds::Window); break;
    case FmSyncIds::Close: CloseSyncDirectoriesDialog(); break;
    case FmSyncIds::All: SyncDialogSelectAll(true); break;
    case FmSyncIds::None: SyncDialogSelectAll(false); break;
    case FmSyncIds::Class: SyncDialogSelectClass(); break;
    default: break;
  }
}
