// A cheap first look at a CSV or TSV source: header, first lines, delimiter and an estimate of
// its data rows, without reading the whole file. A path open in a tab is read from the tab (its
// current text and delimiter; the row count is then exact). GUI thread only when a tab may hold
// the path.
#pragma once

#include <cstdint>
#include <string>

struct CsvTableInfo;

// 1 when `info` was filled; 0 without `info` or when the file cannot be opened (info then holds
// the path, the delimiter "," and no columns). maxPreview below 0 counts as 0.
int CsvPeekFile(const std::string& path, CsvTableInfo* info, int64_t maxPreview);
