// The Split / Merge Datasets wizard: a modal tool window of three pages (mode and files, options,
// run and progress) in front of the streaming split and merge engines
// (tabular/datasets/dataset_split_merge.h). The engine runs on a worker; the bar follows its progress, a
// cancel makes it remove what it wrote, and the outcome lists the files it made. Events of other
// windows go on to the editor's dispatcher while the wizard is open. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// Events the worker posts to the wizard's window, the job as data (progress: the percent).
enum SplitMergeEventId : int {
  Event_SplitDatasetDone = 0x10019,
  Event_SplitDatasetCanceled = 0x1001a,
  Event_SplitMergeProgress = 0x1001b,
  Event_MergeDatasetsDone = 0x1001c,
  Event_MergeDatasetsCanceled = 0x1001d,
};

// 1 when the wizard was shown and closed, 0 when its window could not be opened.
int SplitMergeDatasetsDialog(EditorSession* session);

// The number a field holds: blanks and tabs skipped, an optional sign, then decimal digits
// (hexadecimal after "$", binary after "%") up to the first other character; 0 without digits.
int64_t ReadIntegerField(const std::u16string& text);

// The wizard's controls, for tests that drive it (valid while it runs).
struct SplitMergeDialogControls {
  int window = -1, panel = -1;
  int splitMode = -1, mergeMode = -1, input = -1, inputBrowse = -1, outputDir = -1, outputDirBrowse = -1;
  int sources = -1, addFiles = -1, remove = -1, clearAll = -1, mergedOutput = -1, mergedOutputBrowse = -1;
  int byLines = -1, lines = -1, bySize = -1, size = -1, byColumn = -1, column = -1, splitHeader = -1,
      splitDelimiter = -1;
  int strict = -1, unionSchema = -1, raw = -1, mergeHeader = -1, mergeDelimiter = -1;
  int summary = -1, progress = -1, status = -1, results = -1;
  int back = -1, next = -1, start = -1, cancel = -1;
};
const SplitMergeDialogControls& SplitMergeDialogGadgets();
// Called with the wizard's window each time its loop is idle, and with -1 once it closed.
void SetSplitMergeDialogProbe(std::function<void(int window)> probe);
// Tests: the worker calls this before it runs the engine (to hold it mid-run).
inline std::function<void()> G_SplitMergeWorkerHold;
