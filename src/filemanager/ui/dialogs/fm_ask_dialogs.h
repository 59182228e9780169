// The dialogs that ask before an operation: "Create Directory" (85), the copy/move target (95),
// the delete confirmation (96) and "Rename" (97). An opener answers its window number, or 0 when
// the window could not be opened (the target and delete dialogs also for an empty item list);
// opening one that is open only brings it to the front. The commands (fm_commands.h) read the
// fields and the records when OK is chosen. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int CreateDirectoryDialog(const std::string& folder);
void CloseCreateDirectoryDialog();

int CopyMoveTargetDialog(int64_t kind, const std::vector<std::string>& paths, const std::u16string& target);
void CloseCopyMoveDialog();

int DeleteConfirmDialog(const std::vector<std::string>& paths, bool permanent, bool ftp);
void CloseDeleteDialog();
// The acknowledgement box changed: "Delete" is enabled exactly while it is ticked.
void DeleteAcknowledgeChanged();

int RenameDialog(const std::string& path, const std::string& name);
void CloseRenameDialog();
// Writes a refusal into the open rename (or create) dialog's error label, focus back in its field.
void SetRenameError(const std::u16string& text);
void SetCreateDirectoryError(const std::u16string& text);
