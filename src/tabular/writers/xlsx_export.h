// The XLSX writer: one worksheet ("Sheet1") of number and inline-string cells, streamed row by
// row into a temporary XML file beside the target and then packed with the fixed parts into a
// ZIP container (libarchive, deflate at level 1). The container itself is written as a temp
// beside the target and renamed over it at the end, so a failed or canceled export leaves an
// existing target as it was.
//
// Characters that XML 1.0 cannot hold (below U+0020 other than TAB, LF and CR, unpaired
// surrogates, U+FFFE and U+FFFF) are written as the escapes _xHHHH_ that spreadsheet readers
// turn back into the character, and a literal "_xHHHH" gets its underscore escaped (_x005F_)
// so that "_x0041_" reads back as written, not as "A". A text with white space at either end carries
// xml:space="preserve". A number cell is written only when a double holds the value exactly:
// "9007199254740993" or "1e309" stay text. Rows are whole source lines (see
// export_source_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ExportJob;

inline constexpr int64_t kXlsxRowLimit = 1048576;  // rows per worksheet, the header included

int WriteXlsxExport(ExportJob* job);
// 1 when the value (trimmed) becomes a number cell: a number as CsvParseNumber reads it that a
// double holds exactly, except texts with a leading zero such as "007" or "-01".
int IsXlsxNumberCell(std::u16string_view value);
std::u16string XmlEscapeText(std::u16string_view text);
std::u16string XlsxColumnLetters(int64_t index);
