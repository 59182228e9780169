// A Parquet file shown as a read-only grid tab: installing the model in a session and
// removing it again. There is no toggle: the grid ends when the session is freed or another
// Parquet file is opened into it. GUI thread.
#pragma once

#include <string>

struct EditorSession;
struct ParquetGrid;

// The session's model while it shows a Parquet grid, else null.
ParquetGrid* SessionParquetGrid(EditorSession* session);
// 1 when the file is shown; 0 (the session unchanged, except that a previous Parquet model was
// freed) when the engine cannot open it.
int OpenParquetAsGrid(EditorSession* session, const std::string& path);
// Frees the model and leaves the mode; nothing for a null session.
void CloseParquetGrid(EditorSession* session);
