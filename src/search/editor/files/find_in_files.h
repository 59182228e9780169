// Find in Files: every file under a folder searched for the find text on a worker, the matches
// listed in the results panel. The folder, the mask list and the recursion choice come from three
// prompts and are kept for the run (Replace in Files uses them too).
//
// The worker collects the files (core/files/search/find_files_task.h), then searches them a batch at a
// time on several threads, each file mapped into a scratch document (never read whole) or, when
// it is compressed, scanned as a stream (core/archive/archive_search.h); .7z, .rar and .tar are
// never searched. The first 10,000 matches in collection order are kept at any thread count, the
// rest counted. Archive entries that could not be read are counted too (the search goes on past
// them) and named in the completion's status line. The whole run has one budget of matching
// steps (core/text/regex/regex_budget.h): a match error (its limits, or the budget spent) stops it after
// that file, the matches before it listed and "Find in files: search stopped: <reason>" shown.
// Progress every 64 files, a done event with the result record, or a canceled event, reach the
// GUI thread through the worker events (core/document/background/worker_events.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;
struct FindInFilesTask;
struct FindInFilesResult;
struct UnreadableInArchives;

inline std::u16string G_FindFilesFolder;
inline std::u16string G_FindFilesMask = u"*.*";
inline int G_FindFilesRecursive = 1;
inline constexpr int64_t kFindFilesCap = 10000;

// The pending Replace in Files preview a completed Find in Files leaves: what it searched for and
// where, with its counts (stored: the matches kept, the results list's size when the worker kept
// none; total: every match counted, at least stored; truncated: more were found than kept). The
// next Find or Replace in Files replaces it.
struct ReplacePreviewState {
  int pending = 0;
  std::u16string searchText;
  int64_t flags = 0;  // 1 match case, 2 whole word, 4 regular expression
  std::u16string folder;
  std::u16string mask;
  int recursive = 0;
  int64_t stored = 0;
  int64_t total = 0;
  int truncated = 0;
  bool operator==(const ReplacePreviewState&) const = default;
};
inline ReplacePreviewState G_ReplacePreview;

// Tests and self-checks: runs on a worker thread after each file it scanned (with its path),
// before it looks at the token again (empty: nothing). May block to hold the scan mid-run.
inline std::function<void(const std::string& path)> G_FindFilesWorkerHold;

int ShowFindInFilesDialog(EditorSession* session);
int StartBackgroundFindFiles(EditorSession* session, const std::u16string& text);
// The worker's body; frees the task and hands the result over on every path.
int FindInFilesWorker(FindInFilesTask* task, FindInFilesResult* result);
void ReplayFindInFilesResults(FindInFilesResult& result);
int OnFindInFilesDone(EditorSession* session);
// The folder a run starts from: the kept one, else the folder of the session's file, else the
// current folder.
std::u16string DefaultSearchFolder(EditorSession* session);
void CancelFindInFiles();
// Forgets a running Find in Files' GUI-side record (the restore step of the stability suite); the
// operation itself is ended by its token.
void ResetFindInFilesState();
// The sentence the completion adds for archive entries that could not be read, e.g. "2 entries
// of logs.zip could not be read (the first: a/b.log: unsupported compression method)."; "" when
// there were none.
std::u16string UnreadableEntriesSentence(const UnreadableInArchives& unreadable);

// Threads searching files at once (0: the cores, at most 8).
inline int G_FindFilesThreads = 0;
