// What every operation dialog of the file manager shares: its window number, the menu ids its
// Return and Esc shortcuts arrive as, opening a modeless window centred on the file manager
// window (70), and closing it again with the focus back on window 70. GUI thread only.
#pragma once

#include <string>

namespace FmDialogIds {
constexpr int CreateDirectory = 85, Target = 95, Delete = 96, Rename = 97, Progress = 98, Conflict = 99,
              Recovery = 100, Summary = 134, FindFiles = 138, Sync = 170, Certificate = 213;
}  // namespace FmDialogIds

// The menu events the dialogs' shortcuts arrive as.
enum FmDialogMenu : int {
  FmMenu_CreateDirOk = 2010, FmMenu_CreateDirCancel = 2011, FmMenu_TargetOk = 2021, FmMenu_TargetCancel = 2022,
  FmMenu_DeleteOk = 2023, FmMenu_DeleteCancel = 2024, FmMenu_RenameOk = 2025, FmMenu_RenameCancel = 2026,
  FmMenu_ConflictEscape = 2027, FmMenu_RecoveryClose = 2028, FmMenu_SummaryClose = 2029,
  FmMenu_FindStart = 2031, FmMenu_FindStop = 2032,
};

// Esc of a dialog that has no command of its own for it: the close box's request.
constexpr int kFmEscapeClosesDialog = -1;
// Opens dialog window `window` (width x height logical pixels) over window 70, centred on it, with
// Return and Esc as shortcuts (0: none; kFmEscapeClosesDialog for Esc). 1 when it was opened, 0
// when it was already open (it is brought to the front), -1 when it could not be opened.
int OpenFmDialog(int window, int width, int height, const std::u16string& title, int returnMenu, int escapeMenu);
// Closes the dialog when it is open, then activates window 70 when it exists.
void CloseFmDialog(int window);

// Gadgets of a dialog at (x, y, width, height) of its client area; the runtime numbers them.
int FmDialogLabel(int window, int x, int y, int width, int height, const std::u16string& text, int flags = 0);
int FmDialogButton(int window, int x, int y, int width, int height, const std::u16string& text);
int FmDialogField(int window, int x, int y, int width, int height, const std::u16string& text);
// A read-only text of several lines.
int FmDialogTextBox(int window, int x, int y, int width, int height, const std::u16string& text);
// The field's text selected and the focus in it.
void FocusFmDialogField(int gadget);
