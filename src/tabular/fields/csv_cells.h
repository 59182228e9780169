// The cells of a session's delimited text by document row: how many columns a row has and the
// unquoted text of one cell, read with the session's delimiter. In the JSON, NDJSON and Parquet
// grid modes the grid's model answers (through its slots; without one, 1 column and the
// document's own line). GUI thread.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The grid models' column count and the text of one row as a delimited line (the grid code
// fills them); empty slots leave the grids to their document text.
inline int64_t (*G_CsvGridModelColumnCountSlot)(EditorSession* session) = nullptr;
inline std::u16string (*G_CsvGridModelRowTextSlot)(EditorSession* session, int64_t row) = nullptr;

// The number of columns of a row: a grid's column count, else the row's field count; at least 1,
// and 1 for no session or a row outside the document. Row 0 is the header row.
int64_t GetCsvColumnCount(EditorSession* session, int64_t row);
// The unquoted text of data column `column` of document row `row`; "" when there is no such field.
std::u16string GetCsvCellText(EditorSession* session, int64_t row, int64_t column);
