// What makes a session's text a table: the file name that opens one and the field delimiter.
//
// The delimiter is chosen from the first 400 lines among ",", ";", "|" and TAB by a score of
// lines-containing x 1,000,000 + occurrences; ties keep the earlier candidate. Every reader of
// cells asks GetSessionDelimiter. A changed choice calls G_CsvDelimiterChangedSlot
// (tabular_slots.h), which drops the filter, the sort and the grid state the old delimiter made;
// a delimiter not chosen yet reads as ",", so a first choice of "," is no change.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

inline constexpr int64_t kCsvDelimiterSampleLines = 400;

// 1 when the path, trimmed of blanks and lower-cased, ends in ".csv".
int IsCsvPath(const std::string& path);
// The delimiter (detected when not chosen yet; "," without a session).
std::u16string GetSessionDelimiter(EditorSession* session);
// Chooses the delimiter from the first 400 lines; a changed choice resets filter, sort and grid.
void DetectCsvDelimiter(EditorSession* session);
// A session without a window (a script run from the command line) shown as a tab opened from a
// .csv file starts: table mode, the first line the header, the delimiter chosen, every column
// shown in file order.
void ShowSessionAsCsvTable(EditorSession* session);
// The delimiter of sample lines ("," when no candidate occurs).
std::u16string CsvDetectDelimiterInLines(const std::vector<std::u16string>& lines);

// The parse probe of the benchmark modes: mean ms over the iterations, or -1 when the file
// cannot be mapped (the out values are then not written).
int64_t TimeCsvParseOfFile(const std::string& path, int64_t iterations, int64_t* fieldCount, int64_t* medianMs,
                           int64_t* p95Ms);
