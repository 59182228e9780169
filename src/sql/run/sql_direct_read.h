// Whether the analytical engine may read a tab's file on disk instead of a copy of its text.
#pragma once

#include "sql/run/sql_source_rewrite.h"

struct EditorSession;

// 1 when the session's file exists and is not empty, its document shows exactly what the file
// holds (a Parquet grid, or no unsaved edits and the file read as UTF-8 or plain ASCII: the
// engine reads files as UTF-8), and no line filter, column filter, sort order or in-place SQL
// row map is active on it; else 0.
int CanQuerySessionFileDirectly(EditorSession* session);
// The first half of that test: 1 when the session's file exists, is not empty and holds exactly
// the session's text as the engine reads it, whatever view (filter, sort, row map) is shown.
// The query runner reads such a file in place of a copy: a copy holds the document's lines
// too, never the view's, so the rows are the same and the copy is saved.
int SessionFileHoldsItsText(EditorSession* session);

// 1 when the session reads as a Parquet table: a Parquet grid, or a path ending in ".parquet".
int IsParquetSession(EditorSession* session);
// 1 when the session holds newline-delimited JSON: an NDJSON grid, or a path ending in ".ndjson"
// or ".jsonl". Its text, copied or in place, is read as JSON records, never as CSV.
int IsNdjsonSession(EditorSession* session);
// The reader of the session's rows: Parquet, NDJSON or CSV.
SqlSourceKind SessionSourceKind(EditorSession* session);
