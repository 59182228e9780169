// A grid line with one cell replaced: the line as the grid splits it (quotes open only at a
// field's first character), field n set to a value, and the check that the result reads back.
//
// Rebuild writes every field with the value the grid shows, quoted only where the output rule
// needs it (so unnecessary quotes go and a stray quote never merges fields). Splice replaces
// field n's span alone and keeps every other byte, as an in-place edit of a mapped file must.
// Both pad a short line with empty fields up to field n. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 1 and the new line in *out; 0 (out untouched) for a negative n or one that would need
// kCsvMaxPaddedFields or more new fields.
int CsvRebuildLineWithField(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                            std::u16string_view value, std::u16string* out);
int CsvSpliceFieldInLine(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                         std::u16string_view value, std::u16string* out);
// 1 when newLine, read by the grid, has as many fields as the old line (or n + 1 after padding),
// field n reads as value and every other field reads as it did in the old line.
int CsvCheckEditedLine(std::u16string_view oldLine, std::u16string_view newLine, std::u16string_view delimiter,
                       int64_t n, std::u16string_view value);
