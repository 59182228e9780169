// What the Interactive Data Profiler shows of a profile: the table's rows and cells, the filter,
// the count and status lines, the drill-down text, and the tab's profile cache. No window code:
// the dialog puts these texts into its gadgets.
#pragma once

#include <string>
#include <vector>

#include "sql/profile/data_profile.h"

struct EditorSession;

// The positions (0-based) of the columns the filter keeps: "conflict" keeps conflicting columns,
// any other text the columns whose name or type holds it (any letter case); onlyConflicts too.
std::vector<int> DataProfileShownColumns(const DataProfileResult& result, const std::u16string& filter,
                                         bool onlyConflicts);
// The twelve cells of a column's row; position is 1-based.
std::vector<std::u16string> DataProfileRowCells(const ColumnProfile& column, int position);
// "Showing 3 / 8 columns (1 with type conflicts)".
std::u16string DataProfileCountLine(const DataProfileResult& result, int shown);
// "Profile complete: ..." and "[Cached Profile] ...".
std::u16string DataProfileCompleteLine(const DataProfileResult& result);
std::u16string DataProfileCachedLine(const DataProfileResult& result);
// The drill-down pane's text, CR LF after each line.
std::u16string DataProfileDrillDown(const ColumnProfile& column);

// The tab's cached profile, when its path, text revision and the file on disk are unchanged.
bool DataProfileCachedResult(const EditorSession* session, DataProfileResult& result);
// Caches a successful profile of the tab's own file (another file is never cached).
void DataProfileStoreCache(EditorSession* session, const DataProfileResult& result);
