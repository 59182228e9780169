// Dropping the row projections and their settings when the rows change meaning: the sort
// projection and its cache, and the column filter. Only the GUI thread calls these.
#pragma once

struct EditorSession;

// The sort projection and settings go (column -1, ascending, text); out of table mode the sort
// cache goes too. The display rows are recounted and the status line refreshed.
void ResetCsvSortState(EditorSession* session);
// Empties the sort cache.
void ResetCsvRowIndex(EditorSession* session);
// Frees the sort projection's arrays (counts 0).
void FreeCsvSortProjection(EditorSession* session);
// Drops the column filter's projection, a staged result and its state (stamped with the revision
// and delimiter), with clearPatterns also its patterns; the grid state is reset keeping its
// scroll. A running worker is stopped and the session moves to a new request generation.
void ResetCsvColumnFilter(EditorSession* session, int clearPatterns);
void ClearCsvColumnFilterPatterns(EditorSession* session);
// The session's staged worker results (csv_sort_job.h) freed: all of them, or the filter's.
void DropCsvStagedResults(EditorSession* session);
void DropCsvStagedFilter(EditorSession* session);
// After the rows shown changed (a filter or a row map installed or dropped): the display rows are
// recounted, the caret is clamped into them and kept in view, the scroll bar, the status line and
// the editor are refreshed.
void RefreshShownRows(EditorSession* session);
// After the delimiter changed: the column filter (patterns kept), the sort and the grid state
// (scroll kept) go. Start-up puts it in G_CsvDelimiterChangedSlot.
void ResetCsvViewsAfterDelimiterChange(EditorSession* session);
