// The dialogs of a running or ended operation: progress (98), the file conflict (99), the
// operation summary (134) and the recovery notice (100). Openers answer their window number, or
// 0 when the window could not be opened; opening one that is open only brings it to the front.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/ops/fm_operation.h"

// kind 1 copy, 2 move, 3 delete, 4 rename, anything else the generic title; " [name]" when given.
int FileOperationProgressDialog(int64_t kind, const std::u16string& name);
// Shows the snapshot; nothing when the window is not open or the pointer is null. A burst of
// updates is drawn at most once per frame (16 ms on the runtime's clock).
void UpdateProgressDialog(const FmProgress* progress, const std::u16string& context);
// Whether a progress event now would be drawn (a frame has passed since the last drawing, or
// no dialog is open to draw it).
bool ProgressDialogWantsSnapshot();
// The progress dialog's one-shot timer (on window 98): a snapshot deferred to the next frame.
inline constexpr int kFmProgressFrameTimer = 204;
// The Cancel button or a close request: asks the operation to stop; the window stays until the
// operation's end.
void CancelFromProgressDialog();
void CloseProgressDialog(const std::u16string& unused = u"");

// Shows the conflict question `number` (sizes -1 and times 0 when unknown; a local side whose
// size is unknown is asked).
int FileConflictDialog(int64_t number, const std::string& src, const std::string& dst, int64_t srcSize,
                       int64_t srcTime, int64_t dstSize, int64_t dstTime);
void CloseFileConflictDialog();

int FileOperationSummaryDialog(const FmResult* result);
void CloseSummaryDialog();

int RecoveryNoticeDialog(int64_t count, const std::string& remoteTargets);
void CloseRecoveryNotice();
