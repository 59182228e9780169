// The progress records of the background operations, one program-wide instance per kind.
//
// Each record belongs to the module that starts its operation (opening, finding, Find All, Find
// in Files, the line filter, the diff); they live here because the status line
// (core/progress_status.h) and the worker-event handler (core/worker_events.h) read and write
// them. A job that reports its own status keeps its record (the CSV sort's is
// tabular/editor/sort/csv_sort_record.h, the large paste's view/editing/background_paste.h). GUI thread only, except the cancel flags, which the workers poll.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document/background/worker_results.h"

struct AsyncOpenProgress {       // kind 1
  int64_t active = 0;
  int64_t mode = 0;              // 2 = line scan
  std::string path;
  const EditorSession* session = nullptr;  // the tab it fills (never read through)
  int fileHandle = -1;           // the open file; its position is the progress outside mode 2
  int64_t scanBytePos = 0;
  int64_t fileSize = 0;
  int64_t lines = 0;
  int64_t percent = 0;           // written back
};

struct FindProgress {            // kind 2
  int64_t active = 0;
  std::u16string searchText;
  int64_t totalLines = 0;
  int64_t linesSearched = 0;
  int64_t finished = 0;
};

struct FindAllProgress {         // kind 3
  int64_t active = 0;
  std::u16string searchText;
  int64_t linesDoneEarlierTabs = 0;
  int64_t tabIndex = -1;         // the tab being searched; negative when none
  int64_t positionInTab = 0;     // text offset reached in it
  int64_t totalLines = 0;
  int64_t finished = 0;
};

struct FindInFilesProgress {     // kind 4
  int64_t active = 0;
  std::atomic<int> cancel{0};
  int64_t token = 0;
  SessionRequestStamp stamp;     // the session the run reports to
  std::u16string searchText;
  int64_t total = 0;
  int64_t done = 0;
  int64_t finished = 0;
  int64_t keptCount = 0;
  int64_t foundCount = 0;
  int64_t moreFoundThanKept = 0;
  std::u16string stopReason;     // the match error that stopped the run, "" when none did
  UnreadableInArchives unreadable;  // from the done event, for the completion's status line
};

struct LineFilterProgress {      // kind 6
  int64_t active = 0;
  std::u16string filterText;
  int64_t totalLines = 0;
  int64_t linesDone = 0;
  int64_t visibleLines = 0;
  int64_t percent = 0;           // written back
};

struct DiffProgress {            // kind 8: the background diff's run (the diff's DiffState)
  int64_t active = 0;            // running
  std::atomic<int> cancel{0};    // canceled: the run's counts are reported as canceled
  int64_t token = 0;
  SessionRequestStamp stamp;     // the target session and the request generation of the run
  std::string leftPath;
  std::string rightPath;
  int64_t total = 0;             // total lines (at least 1)
  int64_t done = 0;              // lines done
  int64_t percent = 0;           // written back
  int64_t lineCountA = 0, lineCountB = 0;
  int64_t changedLines = 0, hunksFound = 0, hunksListed = 0;
  int64_t cap = 0;
  std::string error;             // the text of a run that could not compare
};

inline AsyncOpenProgress G_AsyncOpenProgress;
inline FindProgress G_FindProgress;
inline FindAllProgress G_FindAllProgress;
inline FindInFilesProgress G_FindInFilesProgress;
inline LineFilterProgress G_LineFilterProgress;
struct LevelFilterProgress {     // kind 12
  int64_t active = 0;
  int64_t navigation = 0;        // 1: a level navigation waits for the scan, 0: the level filter
  int64_t bytesDone = 0;
  int64_t totalBytes = 0;
};
inline LevelFilterProgress G_LevelFilterProgress;

inline DiffProgress G_DiffProgress;
