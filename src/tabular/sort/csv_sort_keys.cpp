// Numeric sort keys (see csv_sort_keys.h).
#include "tabular/sort/csv_sort_keys.h"

#include <string_view>

#include "tabular/fields/csv_scan.h"
#include "tabular/decimal_text.h"

// Strips one pair of wrapping quotes, then the blanks at both ends, and has the remaining decimal
// text split and turned into the key; the outputs are passed on only after the split succeeds.
int CsvNumericSortKeyBytes(const char* field, int64_t length, int64_t quoted, double* value, int32_t* remainder) {
  if (!field || length <= 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(field);
  if (quoted && CsvScan::IsWrappedInQuotes(p, length)) {
    ++p;
    length -= 2;
  }
  while (length > 0 && (*p == ' ' || *p == '\t')) {
    ++p;
    --length;
  }
  while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\t')) --length;
  const std::string_view text(reinterpret_cast<const char*>(p), size_t(length > 0 ? length : 0));
  DecimalParts parts;
  // A field of blanks alone arrives here empty and is refused.
  if (text.empty() || !SplitDecimal(text, parts)) return 0;
  DecimalSortKey(parts, value, remainder, text);
  return 1;
}
