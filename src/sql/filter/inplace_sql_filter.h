// The SQL bar's in-place filter over a CSV tab: parse (GUI thread, cheap), evaluate over the
// tab's rows (any thread; see inplace_sql_eval.h), install the result as the session's SQL row
// map with the chosen columns (GUI thread). The document never changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sql/filter/inplace_sql_eval.h"
#include "sql/filter/inplace_sql_query.h"

struct CsvSortSource;
struct EditorSession;

// The matched rows of a record grid whose texts a query keeps for the grid (see recordGridKeepRows).
inline constexpr int64_t kInPlaceSqlKeptGridRows = 200000;

// What the filter asks of the CSV grid above it, filled at start-up; an empty member does nothing
// (and an empty record-grid count reads as a grid of the header alone).
struct InPlaceSqlViewSlots {
  // Drops the row map, gives back the hidden columns it replaced and resets the grid (no repaint:
  // rowsChanged follows).
  std::function<void(EditorSession*)> clearRowMap;
  // After a new row map (or none, when installing one failed): the grid state reset keeping its
  // scroll, the status line, a repaint.
  std::function<void(EditorSession*)> rowsChanged;
  // Rows of the JSON, NDJSON or Parquet grid shown in the session (the header row included); -1
  // when the session shows none, read as a grid of the header alone.
  std::function<int64_t(EditorSession*)> recordGridRowCount;
  // The rows of the JSON, NDJSON or Parquet grid shown in the session for a worker: a source that reads
  // them apart from the grid and the tab (its own reader, a snapshot of the text), or false.
  std::function<bool(EditorSession*, InPlaceSqlRowSource&)> recordGridWorkerRows;
  // The names of the grid's columns where its header cells say more ("score [DOUBLE]" is the
  // column score); empty for a grid whose header cells are the names.
  std::function<std::vector<std::u16string>(EditorSession*)> recordGridColumnNames;
  // The texts of the rows a query matched, read by the worker, for the grid to show at once
  // (a Parquet grid reads pages of adjacent rows; the matches lie anywhere).
  std::function<void(EditorSession*, std::vector<std::pair<int32_t, std::u16string>>&&)> recordGridKeepRows;
};
inline InPlaceSqlViewSlots G_InPlaceSqlViewSlots;

// The session's rows for the evaluator, read in place (no copy): valid while the session does
// not change, so for a run that ends before the GUI thread goes on. A grid model's rows are read
// through the grid's own row texts, on the calling thread.
InPlaceSqlRowSource InPlaceSqlSourceOfSession(EditorSession* session);
// The rows of a session for a worker when the session shows a record grid that can be read
// apart from the window (see recordGridWorkerRows); false otherwise.
bool InPlaceSqlRecordGridWorkerSource(EditorSession* session, InPlaceSqlRowSource& source);

// The rows of a worker's read snapshot (the one a CSV sort takes: its own mapping of the file or
// a private copy of the text store), kept alive by the source: for an evaluator on a worker while
// the tab goes on changing. The snapshot's view rows are not used: the filter reads every line.
InPlaceSqlRowSource InPlaceSqlSourceOfSnapshot(std::shared_ptr<const CsvSortSource> snapshot);

// Replaces the session's row map by the result (the rows are taken over): "" or one of "Out of
// memory allocating ViewToDoc buffer." and "Out of memory allocating DocToView buffer." (the
// session is then left without a row map). GUI thread.
std::u16string InstallInPlaceSqlRowMap(EditorSession* session, const InPlaceSqlQuery& query, InPlaceSqlResult&& result);

// Parse, evaluate and install in one synchronous call: "" on success, else the message, with
// the marked stretch of the query (1-based position, length; both 0 for none) in the optional
// out-parameters. A refused query leaves the earlier row map as it was.
std::u16string ApplyInPlaceSqlFilter(EditorSession* session, const std::u16string& query, int64_t* errorPosition,
                                     int64_t* errorLength);

// The row map as the view reads it: 1 while one is installed; the view row of a document line
// (-1 when the line is not shown).
int InPlaceSqlRowMapActive(EditorSession* session);
int64_t InPlaceSqlLineToRow(EditorSession* session, int64_t line);
