// CSV fields straight from UTF-8 bytes: sort keys, filters and joins over memory-mapped files
// read fields in place, without a string per line.
//
// Same rules as csv_fields.h (the locator is the same code), with these differences:
//   - positions are 0-based byte offsets; a delimiter byte of 0 or less means ',';
//   - a missing field, a null buffer, a negative length or a negative n set every
//     out-parameter to 0 (start included) and answer 0;
//   - a key range keeps its quoted flag after CsvUnquoteByteRange has stripped the quotes: the
//     flag then says that a doubled quote inside still stands for one quote.
// Because the delimiter and the quote are ASCII, scanning UTF-8 finds exactly the fields that
// scanning the decoded text finds. Nothing here allocates or keeps state.
#pragma once

#include <cstdint>

// 1 when field n exists in bytes [0, length); a buffer of length 0 has one empty field.
int CsvLocateFieldBytes(const char* buffer, int64_t length, int delimiter, int64_t n, int64_t* start,
                        int64_t* fieldLength, int64_t* quoted);

// Narrows a located range to the inside of its quotes when it is flagged and wrapped in quotes;
// clears the flag when it is flagged but not wrapped (or shorter than 2 bytes).
void CsvUnquoteByteRange(const char* buffer, int64_t* start, int64_t* length, int64_t* quoted);

// 1 when the bytes (enclosing quotes dropped when flagged, spaces and tabs trimmed) follow the
// number grammar of CsvParseNumber. The value is read digit by digit, which may differ from the
// correctly rounded value in the last bits; every sort key is read this same way.
int CsvParseNumberBytes(const char* field, int64_t length, int64_t quoted, double* value);

// -1, 0 or 1: bytes compared as unsigned values (code-point order for valid UTF-8), a flagged
// side reading a doubled quote as one, a prefix before the longer range. A null address is an
// empty range.
int CsvCompareFieldBytes(const char* a, int64_t aLength, int64_t aQuoted, const char* b, int64_t bLength,
                         int64_t bQuoted);
