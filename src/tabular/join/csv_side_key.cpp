/*
 * Cuts one field out of a line and unquotes it. With an ASCII delimiter the bytes are searched
 * directly; otherwise the line is decoded, split as UTF-16 and the field encoded back.
 */
#include "tabular/join/csv_side_key.h"

#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"

std::string_view CsvTrimSpacesUtf8(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

CsvSideKeyReader::CsvSideKeyReader(std::u16string_view delimiter, int64_t column, bool trim)
    : delimiter_(delimiter.empty() ? std::u16string(u",") : std::u16string(delimiter.substr(0, 1))),
      column_(column),
      trim_(trim) {
  // Only an ASCII delimiter can be found among the bytes: a UTF-8 sequence never holds one.
  if (delimiter_[0] < 0x80) byteDelimiter_ = int(delimiter_[0]);
}

// The answer may point into owned, so it holds only until owned changes or the line goes away.
std::string_view CsvSideKeyReader::Key(std::string_view line, std::string& owned) const {
  std::string_view field;
  if (byteDelimiter_ > 0) {
    int64_t start = 0, length = 0, quoted = 0;
    if (!CsvLocateFieldBytes(line.data(), int64_t(line.size()), byteDelimiter_, column_, &start, &length, &quoted) ||
        length <= 0)
      return {};
    field = line.substr(size_t(start), size_t(length));
    if (quoted) {
      // The located span includes both quotes. The field "a ""b""" loses its outer pair here, and
      // the loop below turns the rest into a "b".
      field = field.substr(1, field.size() - 2);
      if (field.find('"') != std::string_view::npos) {
        // Doubled quotes stand for one.
        owned.clear();
        for (size_t i = 0; i < field.size(); ++i) {
          owned.push_back(field[i]);
          if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
        }
        field = owned;
      }
    }
  } else {
    const std::u16string wide = Utf8ToUtf16(line);
    int64_t start = 1, length = 0, quoted = 0;
    if (!CsvLocateField(wide, delimiter_, column_, &start, &length, &quoted) || length <= 0) return {};
    owned = Utf16ToUtf8(CsvFieldText(wide, start, length, quoted));
    field = owned;
  }
  // Trimming comes after unquoting, so spaces inside the quotes go too: " x " in quotes gives x.
  return trim_ ? CsvTrimSpacesUtf8(field) : field;
}
