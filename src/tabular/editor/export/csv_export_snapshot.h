// The row snapshot of an export of what a CSV tab shows, taken on the GUI thread: the header
// line, the data column of every output column in display order (hidden columns left out), the
// document line of every row the grid shows in the grid's order, and a copy of the text that the
// export worker reads instead of the live session.
#pragma once

struct EditorSession;
struct ExportJob;

// Fills the job's header line and flag, columns, rows, row count and total rows, and its read
// snapshot. 1 done; 0 without a session or job, or when memory or the text copy failed.
int SnapshotCsvExportRows(EditorSession* session, ExportJob* job);
// The same, but the rows are left in the job's pendingRows as the grid holds them (a copy of its
// row map, or the range of the whole view), for the export's own thread to finish: ExportDataset
// does (FinishExportPendingRows). Until then rowList is null and rowCount 0; totalRows is
// pendingRows.Bound(). For a worker's launch, whose GUI step stays a copy of the map.
int TakeCsvExportRowSnapshot(EditorSession* session, ExportJob* job);

// 1 when the tab shows a subset or an order of its rows (an SQL row map, a column filter, a sort
// or a line filter) that Export Filtered Rows would write.
int CsvHasExportableView(EditorSession* session);
