// The panel commands: create a folder, rename, view or edit, copy paths, copy, move and delete,
// and disconnecting an FTP panel. A command takes the active panel's items, opens the dialog that
// asks for the details (fm_ask_dialogs.h), and its confirmation builds the request and hands it
// to the journal (BeginFmJournal) with the progress dialog open. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/ops/fm_operation.h"

void ShowCreateDirectoryDialog();
void ConfirmCreateDirectory();
void StartRename();
void ConfirmRename();
void ViewOrEditCurrentFile(bool viewOnly);
void CopySelectedPathsToClipboard();
void StartCopy();
void StartMove();
void ConfirmCopyMove();
void StartDelete(bool permanent);
void ConfirmDelete();
// 1 when the panel is local afterwards (or was); 0 when it stays connected. A local panel only
// loads `folder` when given.
int DisconnectPanelFtp(int64_t p, bool forced, const std::string& folder);

// The common start of an operation: the busy panels, the progress dialog, the journal. The new
// operation's id, or "" when nothing was started.
std::string StartFmOperation(const FmOperation& op);

// A name this system can give an item: not "", "." or "..", without "/" or NUL, and on an FTP
// panel without CR or LF.
bool IsValidItemName(const std::string& name, bool ftp);

// The conflict dialog's buttons: the answer goes to the question the dialog was shown for.
void AnswerShownConflict(int64_t answer);
// "Rename...": asks for a new name of the target (the rename dialog, for that question).
void StartConflictRename();
// The rename dialog of a conflict was left without a name: the question is shown again.
void CancelConflictRename();
