// What one cell of a session's JSON grid shows, for the grid checks to compare.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The cell text as the grid shows it (outer quotes removed, doubled quotes collapsed, not cut)
// of grid row `row` (0 the header) and column `column`; otherwise the marker of what is missing:
// "<no ctx>" (no session or no JSON grid model), "<no cache>" (the row's field cache could not
// be filled), "<no cell>" (no such column in that row). A key a record lacks gives "".
std::string JsonGridCellText(EditorSession* session, int64_t row, int64_t column);
