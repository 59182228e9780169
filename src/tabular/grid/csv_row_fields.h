// The per-row field index of the grid (CsvRowCache), the quote-aware splitter that fills it, the
// text of one cell, quoting for delimited output, a line without its hidden columns and the
// byte-order mark of a file.
//
// The splitter opens quotes only at a field's first character (a quote anywhere else is an
// ordinary character), takes a doubled quote inside quotes as one, and never joins lines.
// Positions are 1-based UTF-16 units of the row's text; lengths include the quotes. An entry is
// reused while its text equals the row's text; the grid drops the whole cache when the revision
// or the delimiter changes. GUI thread only (the session's cache).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/session/session_line_head.h"
#include "tabular/state/table_state.h"

struct EditorSession;
struct CsvRowFields;

// The grid splits at most this much of a row (kGridRowHeadUnits): a line of tens of millions of
// characters shows (and counts) the fields of its first 1 Mi units, the last of them cut there.
// Callers may pass just a head a unit longer than that.
inline constexpr int64_t kCsvRowHeadUnits = kGridRowHeadUnits;

// The fields of a row (0 for no session or a negative row), left in CsvRowCache; raises
// CsvGridColumnCount. In the JSON, Parquet and NDJSON grids the model's row text is used. Of a
// text longer than kCsvRowHeadUnits only its head is kept and split.
int64_t GetCsvRowFieldCount(EditorSession* session, int64_t row, const std::u16string& text);
// What of a text the row cache keeps: all of it, or its first kCsvRowHeadUnits (never ending
// inside a surrogate pair).
std::u16string_view CsvRowCacheHead(std::u16string_view text);
// The cached entry of a row, or null.
const CsvRowFields* FindCsvRowFields(EditorSession* session, int64_t row);
// Splits text into the entry (only the delimiter's first character counts; "" is ",").
int64_t SplitCsvRowFields(EditorSession* session, std::u16string_view text, std::u16string_view delimiter,
                          CsvRowFields* entry);
// 1 when the entry's arrays hold at least `needed` entries (the old contents are not kept).
int EnsureCsvRowFieldCapacity(EditorSession* session, CsvRowFields* entry, int64_t needed);
// The grid's fields of a line without the cache: 1-based start, length with the quotes, quoted
// flag; at least one field. Any thread.
struct CsvGridField {
  int64_t start = 1, length = 0, quoted = 0;
};
void CsvGridLineFields(std::u16string_view text, std::u16string_view delimiter, std::vector<CsvGridField>& out);
// The shown text of one field (unquoted with the flag; cut with "..." above maxLength > 0).
std::u16string CsvCellText(EditorSession* session, std::u16string_view line, int64_t start, int64_t length,
                           int64_t quoted, int64_t maxLength);
// The value quoted for delimited output when it holds the delimiter, a quote, LF or CR.
std::u16string QuoteCsvValueForDelimiter(std::u16string_view value, std::u16string_view delimiter);
std::u16string QuoteCsvValueForComma(std::u16string_view value);
// The line without the session's hidden columns, fields kept raw, joined by the delimiter.
std::u16string CsvLineWithoutHiddenColumns(const std::u16string& line, std::u16string_view delimiter,
                                           EditorSession* session);

// The text format a byte-order mark at the descriptor's position announces; the mark is
// consumed, anything else is left to read. No mark reads as UTF-8.
enum class BomFormat { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
BomFormat ReadBomFormatDefaultUtf8(int fd);
