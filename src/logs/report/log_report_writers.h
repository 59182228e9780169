// The four renderings of a finished log report: plain text (CR LF), one line of JSON, Markdown
// (LF) and a stand-alone HTML page (LF). The writers only read the result and build texts; their
// callers save or print them. Text, Markdown and HTML print the first 10 items of each list, JSON
// prints them all.
//
// Escaping: JSON strings through LogReport_JsonEscape; in HTML the format, the sample messages
// and the templates through LogReport_HtmlEscape; in Markdown every table cell has its "|"
// written "\|", code spans and fenced blocks are fenced with more backquotes than any run inside
// them, and sample messages go through LogReport_JsonEscape (so a line break cannot end a row).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logs/report/log_report.h"

std::u16string LogReport_ToText(const LogReportResult* result);
std::u16string LogReport_ToJson(const LogReportResult* result);      // "{}" without a result
std::u16string LogReport_ToMarkdown(const LogReportResult* result);
std::u16string LogReport_ToHtml(const LogReportResult* result);

// Backslash doubled; double quote, LF, CR and TAB as \" \n \r \t; other characters below U+0020
// as \u00XX; everything else unchanged.
std::u16string LogReport_JsonEscape(std::u16string_view text);
// "&", "<", ">" and the double quote as entities, in that order; everything else unchanged.
std::u16string LogReport_HtmlEscape(std::u16string_view text);

// Values the writers share.
namespace LogReportValues {
// Sum of the seven level counts; 1 when it is 0.
int64_t LevelTotal(const LogReportResult& r);
// count x 100 / level total in single precision, with `decimals` decimals.
std::u16string Percent(const LogReportResult& r, int level, int decimals);
// Milliseconds as seconds with 2 decimals.
std::u16string Seconds(int64_t ms);
bool HasTimeRange(const LogReportResult& r);
// Text, Markdown and HTML list at most this many items.
inline constexpr size_t kPrintedItems = 10;
}  // namespace LogReportValues
