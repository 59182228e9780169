// Replace in Files: every file under the Find in Files folder and mask rewritten on a worker,
// line by line through a temp file beside it, after a ".bak" copy (core/files/search/replace_in_file.h),
// or only counted in a dry run. The find options hold: without the regex option the search text
// and the replacement are literal, whole word is honoured, and match case decides the case. An
// expression that does not compile is refused before the run. Afterwards the status line shows
// the summary and the results panel one group per file: its outcome, then up to three sample
// lines. Files already rewritten when the run is cancelled stay rewritten, with their backups.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;
struct ReplaceInFilesTask;
struct ReplaceInFilesResult;

int ExecuteReplaceInFilesFromPreview(EditorSession* session, int confirm);
int StartBackgroundReplaceFiles(EditorSession* session, const std::u16string& search,
                                const std::u16string& replacement, const std::u16string& folder,
                                const std::u16string& mask, int recursive, int dryRun);
// The worker's body; frees the task and hands the result over on every path.
int ReplaceInFilesWorker(ReplaceInFilesTask* task, ReplaceInFilesResult* result);
int PostReplaceInFilesCanceled(int64_t token, ReplaceInFilesTask* task, ReplaceInFilesResult* result);
void OnReplaceInFilesDone(ReplaceInFilesResult& result);

// The expression a run uses for its search text and options, and the replacement in the
// substitution syntax: a plain text is escaped, whole word wraps the pattern in guards.
std::u16string ReplaceSearchPattern(const std::u16string& search, int64_t flags);
std::u16string ReplaceSubstitution(const std::u16string& replacement, int64_t flags);
