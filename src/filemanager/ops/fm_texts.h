// The texts of the operation dialogs, built here so that the dialogs only place them: sizes,
// progress and ETA, prompts and questions, item lists, the summary, the recovery notice and the
// progress labels. Numbers never depend on the process locale. Paths come in as the file
// system's bytes (UTF-8); the texts are UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/ops/fm_operation.h"

// "0 B" below 0; bytes below 1024; KB and MB with one decimal; GB with two (the quotient in single
// precision, as the dialogs always showed it: 1048575 is "1024.0 KB").
std::u16string FormatByteSize(int64_t bytes);
// percent 0..100 (0 without a total), "done / total (p%)" (or "done" without a total) and the ETA
// ("00:00" when done, "--:--" when unknown, "mm:ss" or "h:mm:ss" with two-digit fields).
void ComputeTransferProgress(int64_t done, int64_t total, int64_t elapsedMs, int64_t& percent,
                             std::u16string& byteText, std::u16string& etaText);

// The part of a path after its last "/" (trailing "/" ignored).
std::u16string FmDialogItemName(const std::string& path);
// "Copy 'x' to:", "Move 1 item to:", "Copy 5 items to:".
std::u16string CopyMoveTargetPrompt(int64_t kind, int64_t count, const std::u16string& firstName);
// "Delete 'x' to the Trash?", "Delete 3 items PERMANENTLY? This cannot be undone.", "... from
// the server? ..." for FTP (always permanent).
std::u16string DeleteQuestionText(int64_t count, bool permanent, const std::u16string& firstName, bool ftp);
// The names of the first ten items, one per line (CR LF), then "... and N more".
std::u16string DeleteItemListText(const std::vector<std::string>& paths);
// How many of the items no Trash can take (they would be deleted permanently).
int64_t CountOverlongPaths(const std::vector<std::string>& paths);
// "N item(s) cannot be moved to the Trash and will be deleted permanently."
std::u16string DeleteTrashWarningText(int64_t count);
// The preferred folder trimmed (else the fallback trimmed), with a final "/".
std::u16string ResolveTargetFolder(const std::u16string& fallback, const std::u16string& preferred);
// The bytes of a field that was filled with `shown` (a path or name as the file system's bytes)
// and then edited into `edited`. A byte that is not UTF-8 shows as U+FFFD and would come back as
// one: the characters before and after the edit keep their own bytes, and only the text the
// user changed is encoded anew, so a folder or name the user left alone is still the one on disk.
std::string FmEditedFieldBytes(const std::string& shown, const std::u16string& edited);

// "Copying...", "Moving...", "Deleting...", "Renaming..." or "File Operation Progress", with
// " [name]" when a name is given.
std::u16string FmProgressTitle(int64_t kind, const std::u16string& name);
struct FmProgressLabels {
  std::u16string item;     // "Item: name (context)"; empty before the first file
  std::u16string files;    // "Files: 3 of 10"; empty without a total
  std::u16string bytes;    // the byte text, and " (rate/s)" after half a second and a byte
  std::u16string eta;      // "ETA: 01:05"
  int64_t percent = 0;
};
FmProgressLabels FmProgressLabelTexts(const FmProgress& p, const std::u16string& context, int64_t elapsedMs);
// "Source: path (size) [YYYY-MM-DD HH:MM:SS]"; the size when >= 0, the time when > 0.
std::u16string FmConflictLine(const std::u16string& label, const std::string& path, int64_t size, int64_t time);

// "Operation finished with errors. 2 item(s) failed: <first message>".
std::u16string FmSummaryHeading(const FmResult& result);
// One line per failed item for the first ten ("name: message"), then "... and N more failed
// items."; without failed items the result's message alone. Lines end with CR LF between.
std::u16string FmSummaryLines(const FmResult& result);

// The recovery notice: its label, and the text of the remote targets (empty without any).
struct FmRecoveryNotice {
  std::u16string label;
  std::u16string remote;
};
FmRecoveryNotice FmRecoveryNoticeTexts(int64_t count, const std::string& remoteTargets);
