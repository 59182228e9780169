// The background line diff on the GUI thread: starting a run, listing its hunks in the search
// results panel, the completion texts, and stepping from hunk to hunk.
//
//   idle --BeginAsyncLargeDiff--> running (G_DiffProgress.active, background op kind 8)
//        <--OnSideBySideDiffDone-- (done, canceled or failed; also when its start fails)
//
// State (GUI thread only): the run's record is G_DiffProgress (core/document/background/progress_records.h,
// the status line reads it); the listed hunks are G_DiffHunks with G_CurrentDiffHunk (-1 none)
// and the two paths they came from. Hunk k is entry G_DiffHunks[k].resultRow of the results
// panel, the k-th match row of its one file group. The panel belongs to the search results
// module and the shell, reached through G_DiffPanelSlots; an empty slot does nothing and answers
// -1 (no row). Status texts go to the status message (SetStatusMessage).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/document/background/worker_results.h"

struct EditorSession;

// A listed hunk: the worker's record (ranges, changes, anchor, blocks) and its results entry.
struct DiffHunk : DiffResultHunk {
  int64_t resultRow = -1;  // the results entry that shows the hunk
};

inline std::vector<DiffHunk> G_DiffHunks;
inline int64_t G_CurrentDiffHunk = -1;
inline std::string G_DiffPathA, G_DiffPathB;
inline int64_t G_DiffMarkerGeneration = 0;  // bumped whenever the list is cleared or a run completes

// The results panel and its window.
struct DiffPanelSlots {
  // Empties the panel for a new operation (the panel then calls ClearDiffHunks itself).
  std::function<void()> clearResultsForNewOperation;
  // Adds a match entry; answers the number of entries afterwards.
  std::function<int64_t(const std::string& path, int64_t position, int64_t length, int64_t line,
                        const std::u16string& preview)>
      addResult;
  std::function<void()> refreshResultsList;
  std::function<void(int visible)> setPanelVisible;
  std::function<int64_t(int64_t entry)> listRowOfEntry;  // -1: not shown
  std::function<int64_t(int64_t row)> entryOfListRow;    // -1: a file row or no row
  std::function<void(int64_t row)> selectListRow;
  std::function<int64_t()> selectedListRow;              // -1: none
};
inline DiffPanelSlots G_DiffPanelSlots;

// 1 when the worker runs, else 0 (an empty or missing path, an operation running, no session).
int BeginAsyncLargeDiff(const std::string& pathA, const std::string& pathB);
// Event_DiffDone: lists the result's hunks; answers the number of results entries afterwards.
int64_t ListDiffHunksInResults(DiffResult& result);
// The end of every run: done, canceled or failed.
void OnSideBySideDiffDone();
// A done event whose session is gone or moved on: ends the run without a word.
void DropDiffResult(int64_t token);
void ClearDiffHunks();
void SelectDiffHunkByLine(int64_t resultRow);
// Direction < 0 previous, else next; 1 when it moved.
int NavigateDiffHunk(int direction);
int64_t DiffHunkCount();
// For the scroll overview: the anchor lines of the hunks when the session shows file A.
std::vector<int64_t> DiffHunkLinesOf(EditorSession* session);
// Clears the run's record back to idle.
void ClearDiffState();
