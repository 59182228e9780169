// Cells of one row; see inplace_sql_cells.h.
#include "sql/filter/inplace_sql_cells.h"

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/grid/csv_numeric_text.h"

// Reads single cells out of the line last given to SetLine, for the filter's conditions and order
// keys. Both readers locate the field afresh on every call and keep only a view or pointer to the
// line, so its storage must outlive the calls. The UTF-16 reader's Number goes through Text, while
// the byte reader's Text and Number both start from Field and only Text decodes.
void InPlaceSqlTextCells::Text(int64_t column, std::u16string& out) const {
  int64_t start = 1, length = 0, quoted = 0;
  if (!CsvLocateField(line_, delimiter_, column, &start, &length, &quoted)) {
    out.clear();
    return;
  }
  out = CsvFieldText(line_, start, length, quoted);
}

bool InPlaceSqlTextCells::Number(int64_t column, double* value, std::u16string& scratch) const {
  Text(column, scratch);
  if (!IsNumericText(scratch)) return false;
  *value = ReadNumericText(scratch);
  return true;
}

// On success *bytes points into the line itself, not at a copy; on false the outputs are left
// untouched.
bool InPlaceSqlByteCells::Field(int64_t column, const char** bytes, int64_t* length, bool* quoted) const {
  int64_t start = 0, n = 0, q = 0;
  if (!CsvLocateFieldBytes(line_, length_, static_cast<unsigned char>(delimiter_), column, &start, &n, &q)) return false;
  CsvUnquoteByteRange(line_, &start, &n, &q);
  *bytes = line_ + start;
  *length = n;
  *quoted = q != 0;
  return true;
}

void InPlaceSqlByteCells::Text(int64_t column, std::u16string& out) const {
  out.clear();
  const char* p = nullptr;
  int64_t n = 0;
  bool quoted = false;
  if (!Field(column, &p, &n, &quoted)) return;
  bool ascii = true;
  for (int64_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
  if (ascii) {
    out.resize(size_t(n));
    // Widening byte by byte is right only because every byte is below 0x80, where UTF-8 and UTF-16
    // values agree.
    for (int64_t i = 0; i < n; ++i) out[size_t(i)] = char16_t(p[i]);
  } else {
    out = Utf8ToUtf16(std::string_view(p, size_t(n)));
  }
  if (!quoted || out.find(u"\"\"") == std::u16string::npos) return;
  size_t w = 0;
  // Compacts in place, w never passing r: a""b (4 units) becomes a"b (3), and four quotes in a row
  // become two.
  for (size_t r = 0; r < out.size(); ++r, ++w) {
    out[w] = out[r];
    if (out[r] == u'"' && r + 1 < out.size() && out[r + 1] == u'"') ++r;
  }
  out.resize(w);
}

bool InPlaceSqlByteCells::Number(int64_t column, double* value, std::u16string&) const {
  const char* p = nullptr;
  int64_t n = 0;
  bool quoted = false;
  if (!Field(column, &p, &n, &quoted) || !IsNumericUnits(p, size_t(n))) return false;
  *value = ReadNumericUnits(p, size_t(n));
  return true;
}

void LowerCellText(std::u16string& text) {
  for (char16_t& c : text) {
    if (c >= 0x80) {
      text = Utf16ToLower(text);
      // The assignment may replace the buffer being iterated, so the loop must not go on; the
      // whole text has been lowered by then.
      return;
    }
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
}
