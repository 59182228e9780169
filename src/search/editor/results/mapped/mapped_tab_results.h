// The results of one tab whose bytes Find All scans on worker threads (search/editor/filter/
// mapped_line_scan.h): a mapped large-file tab, positions as its text offsets (the line's start
// byte and the UTF-16 column in it), and an editable tab that is still its mapped file's text,
// positions in UTF-16 units. They are made on the scan's thread, right after the scan, in the
// order the run lists them (from the caret on for the starting tab, wrapping round; backwards
// reversed), as the flat list's entries and the panel's matches, so the GUI thread only moves
// them in (search/editor/results/find_all.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "search/editor/filter/mapped_line_scan.h"
#include "search/editor/results/search_results.h"

struct EditorSession;

struct MappedTabResults {
  // In listing order, kMappedTabShare results each, made by several cores at once. A share no
  // memory was left for, or whose bytes went away under the scan, is empty (its hits counted).
  struct Share {
    std::vector<SearchResultEntry> entries;
    std::vector<SearchMatch> matches;
  };
  std::vector<Share> shares;
  std::u16string path, displayName;  // the tab's group
  int64_t encoding = 0;
  std::atomic<int64_t> notKept{0};  // hits past the keep limit, and those no memory was left for
  int64_t linesScanned = 0;  // the scan's: line feeds + 1
  int status = kMappedScanFailed;
  std::u16string matchError;
};

inline constexpr size_t kMappedTabShare = 4096;

// What the scan's thread needs to know of the tab (copied: it never touches the session).
struct MappedTabInfo {
  EditorSession* session = nullptr;
  int64_t tab = 0;
  std::u16string displayName, path;
  int64_t encoding = 0;
  int64_t textStart = 0;
  int64_t pivot = 0;  // the byte the run's order starts from
  int direction = 1;
  bool unitPositions = false;  // an editable tab: the hits' unit positions (the scan counted them)
};

// Makes the kept hits of a finished scan into `out` (MappedLineScan::makeFromKept, on the scan's
// thread). Stops between shares once the scan's cancel flag is set.
void MakeMappedTabResults(const MappedTabInfo& tab, const MappedLineScan& scan, const MappedKeptHits& kept,
                          MappedTabResults& out);
