// Activating a row of the search results panel (Enter, double-click, the first result after
// Find All, before Apply Replace, stepping through diff hunks):
//
//   side-by-side diff shown ........ make the row's hunk current and scroll both panes to it
//   file-group header row .......... expand or collapse the group
//   match row ...................... open its file and select the match:
//        found in an open tab ...... that tab
//        a tab shows that file ..... that tab (an archive entry: the tab of that container AND
//                                     that entry, so entries of one archive keep their own tabs)
//        otherwise ................. the pristine only tab, or a new one; a compressed file or
//                                     archive entry is decompressed into memory (at most 32 MiB)
//                                     as a read-only "Archive item" tab, any other file is loaded
//
// A failed open leaves the tabs as they were (a new tab is destroyed, the previous one made
// current again) and says why in the status bar for 2.5 s. The results panel, the diff view and
// the caret/selection procedures belong to the search tools and the view; they are reached
// through the slots below, and an empty slot answers the neutral value. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

namespace Document_Core {

inline constexpr int64_t kArchivePreviewLimit = 33554432;
inline constexpr int64_t kResultStatusMs = 2500;

// What a match row of the current result set tells about its hit.
struct SearchResultMatch {
  std::string path;
  std::string entryName;             // inside an archive or compressed file; "" for plain files
  int64_t encoding = 0;              // the encoding the file was searched with
  int64_t sourceKind = 0;            // 1: found in an open tab
  EditorSession* sourceSession = nullptr;
  int64_t offset = 0;                // characters
  int64_t length = 0;
  // Where the hit is by line (0-based) and column; an archive's hit is placed by them, since its
  // scan counts lines of the entry, not characters of the opened item. -1: only the offset is known.
  int64_t line = -1;
  int64_t column = 0;
};

struct SearchResultHooks {
  // 1 when the row exists; *isGroupHeader tells a file-group header from a match row.
  std::function<int(int64_t row, int* isGroupHeader)> getRowInfo;
  std::function<int(int64_t row, SearchResultMatch* match)> getMatch;
  std::function<void(int64_t row)> toggleGroup;
  std::function<void()> refreshResultsList;
  // The side-by-side diff: make the hunk anchored at the row current; the anchor line of the
  // current hunk (shown in both panes), -1 when none is current.
  std::function<void(int64_t row)> selectDiffHunkByLine;
  std::function<int64_t()> syncSideBySideScroll;
  // The view: a stream selection, the caret at a text position, the CSV grid cell of a match.
  std::function<void(EditorSession*, int64_t from, int64_t to)> setStreamSelection;
  std::function<void(EditorSession*, int64_t position)> setSessionCaretFromPos;
  std::function<void(EditorSession*, int64_t offset)> syncCsvCellToMatch;
  // Whether the match [from, to) lies past a mapped file's index: then the view keeps it and
  // calls `select(session, from, to, 1)` once the index reaches it.
  std::function<bool(EditorSession*, int64_t from, int64_t to, void (*select)(EditorSession*, int64_t, int64_t, int))>
      keepMatchPastIndexReach;
  // A status text that goes away after `ms` (empty: the plain status text).
  std::function<void(const std::u16string& text, int64_t ms)> showTimedStatus;
};
inline SearchResultHooks G_SearchResultHooks;

// `session` null: the active session. A negative row does nothing.
void OpenSearchResultRow(int64_t row, EditorSession* session);

// The open tab showing `path` (normalised, exactly) and, for an archive item, that entry ("" for
// whole files); null when none.
EditorSession* FindSessionByPathAndEntry(const std::string& path, const std::string& entryName);

}  // namespace Document_Core
