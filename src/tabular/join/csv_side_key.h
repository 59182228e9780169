// The key field of a side's UTF-8 data line, as the join and the keyed row matching read it: the
// field's text with its enclosing quotes gone and doubled quotes made one, spaces (code 32)
// trimmed at both ends when asked. A view into the line where nothing had to change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CsvSideKeyReader {
 public:
  // The delimiter as the table names it ("," when empty); column is 0-based.
  CsvSideKeyReader(std::u16string_view delimiter, int64_t column, bool trim);
  // The key of the line: a view into it, or into `owned` when unquoting changed the text. Empty
  // when the line has no such field.
  std::string_view Key(std::string_view line, std::string& owned) const;

 private:
  std::u16string delimiter_;
  int byteDelimiter_ = 0;  // the ASCII delimiter, or 0 when it needs the UTF-16 road
  int64_t column_ = 0;
  bool trim_ = true;
};

// The text without spaces (code 32 only) at both ends.
std::string_view CsvTrimSpacesUtf8(std::string_view text);
