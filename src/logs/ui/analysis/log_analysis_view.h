// The texts the Log Analysis dialog shows for a report: its status lines, the overview, the rows
// of its four lists, and the names its exports write to. No window here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "logs/report/log_report.h"

// "Processing N lines (X.X MB)..."
std::u16string LogAnalysisProgressText(int64_t lines, int64_t bytes);
// "Analysis completed in S.SS seconds (N lines)."
std::u16string LogAnalysisCompletedText(const LogReportResult& r);
// The four overview lines: format, total lines, file size, time range.
std::array<std::u16string, 4> LogAnalysisOverview(const LogReportResult& r);

// One row per level, FATAL to UNKNOWN, zero counts included: level, count, percentage, bar.
std::vector<std::array<std::u16string, 4>> LogAnalysisSeverityRows(const LogReportResult& r);
// The cells of one row of the three lists (row 0-based; "" outside the rows or columns).
std::u16string LogAnalysisGapCell(const LogReportResult& r, int64_t row, int column);
std::u16string LogAnalysisSpikeCell(const LogReportResult& r, int64_t row, int column);
std::u16string LogAnalysisTemplateCell(const LogReportResult& r, int64_t row, int column);

// The three exports, in the order of their buttons.
enum LogAnalysisExport { kExportMarkdown = 0, kExportHtml, kExportText, kExportKinds };
struct LogAnalysisExportKind {
  const char16_t* title;
  const char16_t* defaultName;
  const char16_t* patterns;
  const char16_t* extensions[2];  // lower case, without the dot; the second may be null
  const char16_t* confirmation;   // followed by the path
};
const LogAnalysisExportKind& LogAnalysisExportKindOf(int kind);
// The chosen path with the kind's extension appended unless its file name already ends in one
// of them (any case).
std::u16string LogAnalysisExportPath(const std::u16string& chosen, int kind);
// The rendering an export writes.
const std::u16string& LogAnalysisRendering(const LogReportResult& r, int kind);
