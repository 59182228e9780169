// The cells of one row as the in-place filter reads them: from a UTF-16 line, or straight from
// the UTF-8 bytes of a mapped line (fields located in place, only the cells a condition reads
// decoded). Both give the text GetCsvCellText gives: the unquoted field, "" when the row has no
// such field. One reader per thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class InPlaceSqlTextCells {
 public:
  explicit InPlaceSqlTextCells(std::u16string_view delimiter) : delimiter_(delimiter) {}
  void SetLine(std::u16string_view line) { line_ = line; }
  void Text(int64_t column, std::u16string& out) const;
  // True with the value when the cell is plain numeric text.
  bool Number(int64_t column, double* value, std::u16string& scratch) const;

 private:
  std::u16string_view delimiter_;
  std::u16string_view line_;
};

class InPlaceSqlByteCells {
 public:
  explicit InPlaceSqlByteCells(char delimiter) : delimiter_(delimiter) {}
  void SetLine(const char* line, int64_t length) { line_ = line, length_ = length; }
  void Text(int64_t column, std::u16string& out) const;
  bool Number(int64_t column, double* value, std::u16string& scratch) const;

 private:
  // The field's bytes without enclosing quotes; `quoted` when doubled quotes inside stand for one.
  bool Field(int64_t column, const char** bytes, int64_t* length, bool* quoted) const;
  char delimiter_;
  const char* line_ = nullptr;
  int64_t length_ = 0;
};

// Lower case in place (single UTF-16 units' mapping; ASCII without a table look-up).
void LowerCellText(std::u16string& text);
