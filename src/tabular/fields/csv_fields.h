// CSV fields on UTF-16 lines: locating field N, reading its text, splitting a line, quoting a
// value for output, recognising numbers and rebuilding a line after a cell edit.
//
// Conventions every reader and writer of delimited text relies on:
//   - a record is one line: nothing here joins lines, so a quoted field never continues onto
//     the next line;
//   - the quote is always '"', and a doubled quote inside a quoted field is one quote;
//   - only the delimiter's first character separates fields; an empty delimiter means ",";
//   - positions are 1-based UTF-16 code units; field indexes are 0-based;
//   - malformed quoting is never rejected: an unterminated quote runs to the end of the line.
// The locator and the splitter differ on purpose: the locator treats a quote that is not at the
// start of a field as an ordinary character and keeps quotes in what it reports; the splitter
// removes quotes and starts a quoted stretch at any quote. Callers that read one cell use the
// locator (it stops at field N and allocates nothing); callers that need every field split.
//
// Nothing here keeps state, so any thread may call these. The byte-buffer family for mapped
// files is in csv_fields_bytes.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The delimiter character a delimiter string stands for.
inline char16_t CsvDelimiterChar(std::u16string_view delimiter) { return delimiter.empty() ? u',' : delimiter[0]; }

// 1 when field n (0-based) exists. Start (1-based), length (quotes included) and the quoted flag
// (length >= 2, first and last character a quote) go to the out-parameters that are not null.
// A missing field gives 0 with start 1, length 0, quoted 0; a negative n gives 0 and leaves the
// out-parameters untouched.
int CsvLocateField(std::u16string_view line, std::u16string_view delimiter, int64_t n, int64_t* start,
                   int64_t* length, int64_t* quoted);

// The number of fields the locator finds in the line (at least one: an empty line is one field).
int64_t CsvLocatedFieldCount(std::u16string_view line, std::u16string_view delimiter);

// The text of a located field. With the quoted flag (and enclosing quotes present) the quotes go
// and doubled quotes become one. maxLength > 0 cuts a longer text to maxLength characters, the
// last three of them "..." when maxLength is 4 or more.
std::u16string CsvFieldText(std::u16string_view line, int64_t start, int64_t length, int64_t quoted,
                            int64_t maxLength = 0);

// The unquoted text of field n; empty when the line has no field n.
std::u16string CsvFieldAt(std::u16string_view line, std::u16string_view delimiter, int64_t n);

// Splits a whole line into its unquoted fields (at least one; an empty line is one empty field).
// The strings already in `fields` are reused, so a caller that splits line after line into the
// same list allocates only when a field outgrows its predecessor.
int64_t CsvSplitLine(std::u16string_view line, std::u16string_view delimiter, std::vector<std::u16string>& fields);
int64_t CsvSplitLineCopy(std::u16string_view line, std::u16string_view delimiter,
                         std::vector<std::u16string>& fields);
// The same split over UTF-8 bytes with the delimiter character in UTF-8 (one or more bytes;
// "," when empty): the fields are those CsvSplitLine gives for the decoded line, in UTF-8.
int64_t CsvSplitLineUtf8(std::string_view line, std::string_view delimiter, std::vector<std::string>& fields);

// The value as it is written into a delimited line: quoted (quotes doubled) only when it holds
// the delimiter character, a quote, a line feed or a carriage return; an empty value stays empty.
std::u16string CsvQuoteField(std::u16string_view value, std::u16string_view delimiter);
void AppendCsvQuotedField(std::u16string& out, std::u16string_view value, char16_t delimiter);

// 1 when the text, with spaces (code 32 only) trimmed, is [sign] digits [. digits] [e [sign]
// digits] with at least one digit in the mantissa; the value is the correctly rounded double.
// No hexadecimal, no thousands separators, no NaN or Infinity. *value is untouched on 0.
int CsvParseNumber(std::u16string_view text, double* value);

// The line with field n replaced by value: split, padded with empty fields until field n exists,
// and joined again with every field quoted only where CsvQuoteField needs it. A negative n, or
// one that would need kCsvMaxPaddedFields or more new fields, leaves the line as it was.
inline constexpr int64_t kCsvMaxPaddedFields = 65536;
std::u16string CsvReplaceFieldInLine(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                                     std::u16string_view value);
