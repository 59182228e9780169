// The column filter of a CSV tab: only the rows whose cell in one column matches a pattern are
// shown, through the filter projection (csv_projections.h). The text never changes.
//
//   LaunchCsvColumnFilter (GUI)  checks, records the request, then filters the rows the user
//                                sees (sort order, else the line filter's rows, else all):
//                                fewer than kCsvFilterInlineRows at once on the GUI thread
//                                (InstallCsvFilterProjection), else on a worker over a read
//                                snapshot of the rows
//   worker                       RunCsvFilterScan (tabular/filter/csv_filter_scan.h), posting
//                                progress (0x10006) and its result (0x10007)
//   ApplyCsvFilterResult (GUI)   the dispatcher stages a completed result in the session's
//                                pending block; the next change pass publishes it
//
// A run belongs to one request generation of its session: a reset while it runs moves the
// generation on and raises the run's stop flag, so its late result is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;
struct CsvFilterResult;

inline constexpr int64_t kCsvFilterInlineRows = 12000;
// A column past the grid's count is looked for in at most this many lines.
inline constexpr int64_t kCsvFilterWideningLines = 100000;

inline constexpr char16_t kCsvFilterBoxTitle[] = u"CSV Filter";
inline constexpr char16_t kCsvFilterInvalidPattern[] = u"Invalid regex pattern.";
inline constexpr char16_t kCsvFilterEmptyPattern[] = u"Regex pattern must not be empty.";
inline constexpr char16_t kCsvFilterMappedBox[] = u"Column filtering is unavailable in read-only mapped mode.";

// 1 when a run was started or finished, else 0.
int LaunchCsvColumnFilter(EditorSession* session, int64_t column, const std::u16string& pattern, int64_t flags);
// Installs matched document rows (view order) at once; with takeOwnership `matches` is moved
// from. 1, or 0 (the session unchanged) when there is no session or no memory.
int InstallCsvFilterProjection(EditorSession* session, std::vector<int32_t>& matches, int64_t count,
                               int takeOwnership);
// Stages a result for publication. `generation` < 1 means the current one. A docToView of one
// entry per document line is taken as it is (built off the GUI thread), else it is built here.
// 1 when staged, 0 when refused (no session, not in the grid, no memory).
int ApplyCsvFilterResult(EditorSession* session, std::vector<int32_t>& rows, int64_t matched, int handOver,
                         int64_t generation, std::vector<int32_t>* docToView = nullptr);
// The form the filter's done event stages a worker's result with (csv_filter_events.h).
int ApplyCsvFilterWorkerResult(EditorSession* session, CsvFilterResult& result);
// True without a session or when its request generation is not `generation`.
int CsvFilterIsStale(EditorSession* session, int64_t generation);
std::u16string CsvFilterGetLine(EditorSession* session, int64_t line);
// The filter is set, shown or being computed (the command states).
int IsCsvColumnFilterApplied(EditorSession* session);
