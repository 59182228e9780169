// CSV table mode of a tab and the choice of its field delimiter.
//
// A tab shows its document as text or, in table mode, as a grid of cells (one document line per
// row). The mode is entered and left by command and, on open, by the file's name (".csv" only).
// The delimiter is chosen from the first 400 lines among ",", ";", "|" and TAB by a score of
// lines-containing x 1,000,000 + occurrences; ties keep the earlier candidate. Every reader of
// cells asks GetSessionDelimiter. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

// The live-tail refusal, shown in the status message field.
inline constexpr char16_t kCsvModeLiveTailRefusal[] = u"CSV table mode: unavailable while Live Tail is active.";
inline constexpr int64_t kCsvDelimiterSampleLines = 400;

void ToggleCsvTableMode(EditorSession* session);
// After a load: into table mode for a ".csv" path, out of it for any other.
void AutoToggleCsvTableMode(EditorSession* session, const std::string& path);
// 1 when the path, trimmed of blanks and lower-cased, ends in ".csv".
int IsCsvPath(const std::string& path);
// The delimiter (detected when not chosen yet; "," without a session).
std::u16string GetSessionDelimiter(EditorSession* session);
// Chooses the delimiter from the first 400 lines; a changed choice resets filter, sort and grid.
void DetectCsvDelimiter(EditorSession* session);
// The delimiter of sample lines ("," when no candidate occurs).
std::u16string CsvDetectDelimiterInLines(const std::vector<std::u16string>& lines);

// The parse probe of the benchmark modes: mean ms over the iterations, or -1 when the file
// cannot be mapped (the out values are then not written).
int64_t TimeCsvParseOfFile(const std::string& path, int64_t iterations, int64_t* fieldCount, int64_t* medianMs,
                           int64_t* p95Ms);
