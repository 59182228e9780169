// CSV table mode of a tab.
//
// A tab shows its document as text or, in table mode, as a grid of cells (one document line per
// row). The mode is entered and left by command and, on open, by the file's name (".csv" only).
// Entering it chooses the delimiter (tabular/grid/csv_table_format.h) and loads the column
// layout; leaving it drops the filter, the sort and the grid state. GUI thread only.
#pragma once

#include <string>

#include "tabular/grid/csv_table_format.h"

struct EditorSession;

// The live-tail refusal, shown in the status message field.
inline constexpr char16_t kCsvModeLiveTailRefusal[] = u"CSV table mode: unavailable while Live Tail is active.";

void ToggleCsvTableMode(EditorSession* session);
// After a load: into table mode for a ".csv" path, out of it for any other.
void AutoToggleCsvTableMode(EditorSession* session, const std::string& path);
