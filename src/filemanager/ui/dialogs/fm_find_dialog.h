// The "Find Files (Alt+F7)" dialog (window 138): its fields become a FindFilesOptions request;
// its status line shows the search's progress and outcome. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/tools/find_files.h"

// The dialog's buttons, by their fixed numbers.
namespace FmFindIds {
constexpr int Find = 158, Cancel = 159, ViewInPanel = 160;
}  // namespace FmFindIds

// Opens the dialog (or activates it when open) for the active panel's folder, its selected paths
// and the other panel's folder. The window number, or -1 when it could not be opened.
int FindFilesDialog(const std::string& current, const std::vector<std::string>& selected, const std::string& other);
// Fills the request from the fields; 0 when the dialog is not open.
int ReadFindFilesDialog(FindFilesOptions& options);
void FindFilesDialogProgress(int64_t scanned, int64_t matches, const std::string& path);
void FindFilesDialogDone(int64_t status, int64_t matches);
// Shows a refusal in the dialog's status line.
void FindFilesDialogMessage(const std::u16string& text);
// Cancels a running search, closes the dialog and activates the file manager window.
void CloseFindFilesDialog();
