// Path helpers of the operation engine, and the small pieces every engine routine uses to
// record an outcome.
//
// Local paths are absolute POSIX paths: FM_NormalizePath makes a path absolute against the current
// folder and resolves "." and ".." lexically (links are not resolved). A path is remote only as an
// "ftp://" or "ftps://" URL (any letter case); its backslashes stay, they are name characters on
// the server too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filemanager/ops/fm_operation.h"

// "" stays ""; a URL loses trailing "/" while longer than its scheme and host; a local path
// becomes absolute and lexical, without a trailing "/" ("/" stays "/").
std::string FM_NormalizePath(std::string_view path);
// The form a system call gets: the path itself (there are no long-path prefixes here).
std::string FM_LongPath(std::string_view path);
// Trailing "/" removed while longer than one character.
std::string FM_StripTrailingSeparators(std::string_view path);
int FM_IsFtpUrl(std::string_view path);
// Every present FTP session is a remote file system.
int FM_IsRemoteFs(const FtpSession* fs);
// folder + name, with one "/" between.
std::string FM_JoinPath(std::string_view folder, std::string_view name);
// The operation journal's folder, with a final "/": the data folder's "fm_journal/".
std::string FM_JournalDir();
// Makes the folder and its missing parents; failures are ignored (the next step reports them).
void FM_EnsureLocalFolder(std::string_view path);
// Status 1 (refused) and the message. Answers 0.
int FM_SetError(FmResult* result, const std::string& message);

// The last component of a path (after the last "/"; trailing "/" ignored) and its folder.
std::string FmNameOf(std::string_view path);
std::string FmFolderOf(std::string_view path);
// "<Step> failed: <system text> (errno N)", the message of a failed system call.
std::string FmFailureText(std::string_view step, int error);
// Appends one item result.
void FmAddItem(FmResult* result, const std::string& src, const std::string& dst, bool ok, int32_t code,
               const std::string& message);
// Records a failed item: the result's Status (3, or 2 for a cancel with its message) and, when
// still empty, its Message. Answers 0.
int FmFailItem(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code,
               const std::string& message, int64_t status = kFmFailed);
// Records an entry of a tree walk that could not be copied (a link a server cannot hold, a
// device node without the right to make one): listed in SkippedLinks and as a failed item, the
// walk goes on, and the run ends partly done. Answers 1.
int FmNotCopied(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code,
                const std::string& message);
// Sets Cancel and AbortCopy; Status 2, "Operation cancelled by user".
void FmCancelRun(FmRunContext* ctx);
// The target a conflict answered with kFmRenameTo names: the name beside `dst`; "" when the name
// is no usable name ("", ".", "..", holding "/", NUL, CR or LF).
std::string FmConflictRenamedTarget(const FmRunContext* ctx, const std::string& dst);
// The message of a cancelled run.
extern const char kFmCancelledByUser[];
