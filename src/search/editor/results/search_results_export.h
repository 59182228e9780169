// Exporting a result set: the results CSV ("File,Line,Column,Preview", format 2), text lines
// "name:line:column: preview" to a file (format 1), or the same lines on the clipboard
// (format 3, capped near 2,000,000 characters).
//
// The CSV is UTF-8 without a byte-order mark, every line ending in CR LF; File and Preview are
// quoted with their double quotes doubled (a Linux file name may hold one), Line and Column are
// 1-based decimals. Every match of the set is written, whatever the filter and the collapsed
// flags. A file is written to a temp beside it and put in place whole, so a failed export leaves
// an existing file as it was.
#pragma once

#include <cstdint>
#include <string>

enum SearchExportFormat : int { kExportTextLines = 1, kExportCsv = 2, kExportClipboard = 3 };

inline constexpr size_t kClipboardExportLimit = 2000000;

// 1 done (also for a set without matches, which writes nothing), 0 when the file cannot be
// written or the clipboard refuses the text.
int ExportSearchResultsCsv(int set, const std::string& path, int format);
// The text format 3 would put on the clipboard (the checks read it).
std::u16string BuildSearchResultsClipboardText(int set);
