// The status-line text of a running background operation: its name, its progress in percent, a
// count that grows as it works, and the hint that Esc cancels it.
//
// FormatProgressStatus builds the text from the progress record of the running kind
// (core/progress_records.h) and hands it to the status bar; the worker-event handler calls it
// after progress events and the time-sliced steps call it as they go. Numbers are decimal
// without grouping; percentages are done x 100 / total truncated and clamped to 0..100.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// The program-wide status message and what the status line and the scroll bars need.
inline std::u16string G_StatusMessage;
struct ProgressStatusSlots {
  std::function<void()> updateStatusBar;
  std::function<void(EditorSession*)> refreshScrollBars;  // the active session's
  std::function<int64_t()> searchResultsCount;            // the length of the search results list
};
inline ProgressStatusSlots G_ProgressStatusSlots;

int FormatProgressStatus();

// A job that keeps its own progress record tells the status line about it: text builds the status
// text of the running job (ending in kProgressCancelHint) and answers false while its record is not
// active; percent gives the percent the text last showed (the scroll bar's progress). One pair per
// operation kind (core/work/background_op.h); a later registration replaces the earlier one. GUI
// thread, before the job's first run.
struct BackgroundJobStatus {
  bool (*text)(std::u16string& out) = nullptr;
  bool (*percent)(int64_t& out) = nullptr;
};
void RegisterBackgroundJobStatus(int kind, BackgroundJobStatus status);
// The registered job's percent: false when the kind registered none or its record is not active.
bool BackgroundJobPercent(int kind, int64_t& percent);
inline constexpr char16_t kProgressCancelHint[] = u"  (Esc: cancel)";
void SetStatusMessage(const std::u16string& text);
// A text that outlives the operation that says it (a completion or a cancel): the status message,
// and the window's status text, which holds the line for a while (the status line drops a plain
// status message as soon as no operation runs).
void ShowOperationStatus(const std::u16string& text);

// "abc...": a text longer than limit becomes its first limit - 3 characters and "...".
std::u16string CutStatusText(const std::u16string& text, size_t limit);
// done x 100 / total, truncated toward zero and clamped to 0..100 (0 for a total of 0 or less).
int64_t ProgressPercent(int64_t done, int64_t total);
// The file part of a path.
std::u16string StatusFileName(const std::string& path);
