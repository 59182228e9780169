// Folder synchronisation in the file manager window: F2 compares the two panels' folders on a
// worker ("Comparing…" in the status line, Esc cancels), and the "Synchronize Directories" window
// (170) shows the plan, lets the user edit it and runs it as one journaled operation.
//
// The window's list is virtual: it holds a row map (visible row -> plan item) and asks for the
// cells of the rows in view, so an edit recounts and repaints without rebuilding rows and keeps
// the scroll position; only a class filter change rebuilds the row map. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/tools/sync/sync_plan.h"
#include "platform/ui/input/ui_events.h"

namespace FmSyncIds {
constexpr int List = 171, DeleteOption = 172, Synchronize = 175, Close = 176, FirstClass = 177, All = 183,
              None = 184, Class = 185;
}  // namespace FmSyncIds

// The menu events of the window's Return and Esc.
enum FmSyncMenu : int { FmMenu_SyncRun = 2033, FmMenu_SyncClose = 2034 };

// F2: refuses two FTP panels (a warning box), does nothing without both paths, activates the
// window when it is open, and otherwise starts the comparison of the left and right panels.
void StartFolderSync();
// Event_SyncCompareDone: the panels are free again; the window opens on the plan (nothing when the
// comparison failed or was cancelled, with the reason in the status line).
void FinishFolderCompare();
// Esc in the file manager window while a comparison runs: 1 when it was cancelled.
int CancelFolderCompare();

// The window closes and a running comparison is cancelled and waited for (the file manager
// closing: the panels' sessions go next).
void EndFolderSync();

// Opens window 170 on `plan` (taken over), owned by `owner`; the window number, or -1. An open
// window is only activated.
int SyncDirectoriesDialog(const std::string& left, const std::string& right, SyncPlan plan, int owner);

void SyncDialogRefresh();
void SyncDialogSummary();
void SyncDialogSelectAll(bool on);
void SyncDialogSelectClass();
void SyncDialogCycleRow();
void SyncDialogFilterChanged();
void SyncDialogDeleteOptionChanged();
void SyncDialogSynchronize(int parent);
// Routes an event of window 170.
void SyncDialogEvent(int kind, const Ui::UiEvent& event);

// The plan the window shows, and the visible rows' item indexes (tests, benchmarks).
const SyncPlan& SyncDialogPlan();
const std::vector<int64_t>& SyncDialogRowMap();
// The cell the list shows for a plan item (column 0 to 7).
std::u16string SyncDialogCellText(const SyncPlanItem& item, int column);
