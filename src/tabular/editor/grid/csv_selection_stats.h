// The status-bar text of the grid's cell selection: "Selected: N rows" and, for the numbers
// among the selected cells, " | Sum: … | Avg: … | Min: … | Max: …". Rows follow the screen order
// when both corner rows are shown, else the document rows between them; above 200,000 rows no
// cell is read. GUI thread only (fills the row cache).
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kCsvStatsRowLimit = 200000;

// "" unless the session is in table mode with the grid, not a JSON grid, with at least one line.
std::u16string UpdateCsvSelectionStats(EditorSession* session);
