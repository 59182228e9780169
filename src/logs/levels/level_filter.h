// The log level filter: only the lines whose level is in a mask are shown. While it is on,
// display row r shows document line levelFilterLines[r] (ascending; the view reads the list,
// view/rows/display_rows.h), also when the list is empty. The filter command (90..94) is kept in
// the session's levelFilterCommand, the mask in levelInts[0].
//
//   90 "Disable Log Filter"          off
//   91 "Errors only (ERROR+FATAL)"   48
//   92 "Incidents Preset"            56 (ERROR, FATAL, WARN)
//   93 "Production Preset"           60 (and INFO)
//   94 "All Levels"                  63 (lines without a recognised level stay hidden)
//
// The list comes from the published level index when there is one, else from reading the text:
// at once below kLevelScanInlineLimit lines, else in the background (level_text_scan.h; the full
// view shows until the list is installed, Esc leaves the filter off). An index published while
// that scan runs wins. An edit that adds or removes lines builds the list again.
//
// GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// The mask of a filter command, 0 for 90 and for ids outside 90..94.
int64_t LevelFilterMaskOfCommand(int64_t id);
// 1 when handled, 0 for an id outside 90..94 or a null session.
int ApplyLogLevelFilter(EditorSession* session, int64_t id);
// The list from the published index (the filter goes off without one; the mask 0 switches it off).
void RebuildLevelFilterLines(EditorSession* session, int64_t mask);
// The list by reading every line at once; 1, or 0 for a null session.
int ScanLevelFilterLines(EditorSession* session, int64_t mask);
// Appends the lines of [first, end) that match to an active filter (lines added at the end).
void AppendFilteredLevelLines(EditorSession* session, int64_t first, int64_t end);
// The list again for the selected command, from the index when there is one, else from the text
// (after a publication, a dropped index or an edit that moved lines). Nothing while it is off.
void RefreshLevelFilterLines(EditorSession* session);
// After a text change: the list again when the line count moved since it was built.
void OnLevelFilterTextChanged(EditorSession* session);
// The filter is on and shows at least one line.
int LevelFilterShowsLines(EditorSession* session);
