// Find Files: a search of local folder trees by name mask, size, modification date and content,
// on one worker thread at a time.
//
// The worker never touches a window. It keeps its progress and its results under two locks
// (results first where both are taken) and posts Event_FindFilesProgress, carrying no data, when
// the window has taken the last progress snapshot (so at most one waits in the queue), and
// Event_FindFilesDone once when it ends, whatever the outcome. The window copies the snapshots out
// through GetFindFilesProgress and GetFindFilesResults.
//
// Content is read through a mapping of the file, 4 MiB windows at a time copied out under the
// bus-fault guard (a file cut short meanwhile is no match); Cancel is looked at between folders,
// entries and windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum FindFilesEventId : int { Event_FindFilesProgress = 0x10019, Event_FindFilesDone = 0x1001a };

struct FindFilesOptions {
  std::vector<std::string> Roots;  // local folders, in order ("ftp://" roots list nothing)
  std::string Mask = "*.*";        // MatchesMask syntax; "", "*.*" and "*" pass every name
  bool Recursive = true;
  int64_t MaxDepth = 0;            // folder levels, the root being 1; 0 or less: no limit
  int64_t MinSize = -1, MaxSize = -1;  // inclusive byte bounds of files; -1: none
  int64_t DateFrom = 0, DateTo = 0;    // inclusive calendar bounds; 0 or less: none
  std::u16string Text;             // empty: no content search
  bool CaseSensitive = false, WholeWord = false, UseRegex = false;
};

struct FindFilesResult {
  std::string FullPath;  // the listed folder + "/" + Name
  std::string RelPath;   // below the root it was found under, without a leading "/"
  std::string Name;
  int64_t Size = 0;
  int64_t Modified = 0;   // calendar value, as FmEntry::Modified
  uint32_t Attributes = 0;  // st_mode, as FmEntry::Attributes
  bool IsDir = false;
};

enum FindFilesStatus : int64_t { FindFiles_Complete = 0, FindFiles_Cancelled = 1, FindFiles_Stopped = 2 };

struct FindFilesResults {
  int64_t Status = FindFiles_Complete;
  std::vector<FindFilesResult> Items;  // in the order found
  int64_t Scanned = 0, Matches = 0;
};

struct FindFilesProgress {
  int64_t Scanned = 0, Matches = 0;
  std::string CurrentPath;
};

// The window length and the overlap of neighbouring windows: a match of the text across a window
// edge lies whole in one window. A text whose overlap would reach the window length is refused.
inline constexpr int64_t kFindWindowBytes = 4 * 1024 * 1024;
int64_t FindWindowOverlap(const std::u16string& text, bool useRegex);
bool FindTextTooLong(const std::u16string& text, bool useRegex);

// 1 when a worker was started; 0 without roots, with a text too long, while a search runs or
// when no thread can be made.
int StartFindFiles(const FindFilesOptions& options);
void CancelFindFiles();
bool IsFindFilesRunning();
// Waits until the worker has ended (its done event is posted before). GUI thread or tests.
void WaitFindFilesEnded();
void GetFindFilesProgress(FindFilesProgress& out);
void GetFindFilesResults(FindFilesResults& out);

// The filters and the content test of the running request, for the worker and for tests.
bool FindFilesMaskPasses(const FindFilesOptions& o, const std::string& name);
bool FindFilesPassesFilters(const FindFilesOptions& o, const std::string& name, int64_t size, int64_t modified,
                            bool isDir);
struct FindTextMatcher;
// Whether the file holds the matcher's text (size < 0: asked of the file system; 0: never).
// `cancel`, when given, is looked at between windows (a cancelled test is no match).
bool FileContainsText(const FindTextMatcher& m, const std::string& path, int64_t size,
                      const std::atomic<bool>* cancel = nullptr);

// Called by FileContainsText before each window with its offset (tests shrink a file under the
// mapping or cancel there). Empty outside tests.
inline std::function<void(const std::string& path, int64_t offset)> G_FindWindowHook;
