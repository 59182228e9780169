// CSV fields straight from UTF-8 bytes (see csv_fields_bytes.h).
#include "tabular/fields/csv_fields_bytes.h"

#include "tabular/fields/csv_scan.h"

namespace {

using Byte = unsigned char;

const Byte* Bytes(const char* p) { return reinterpret_cast<const Byte*>(p); }

}  // namespace

int CsvLocateFieldBytes(const char* buffer, int64_t length, int delimiter, int64_t n, int64_t* start,
                        int64_t* fieldLength, int64_t* quoted) {
  int64_t s = 0;
  int64_t len = 0;
  const Byte delim = delimiter <= 0 ? Byte(',') : Byte(delimiter);
  // The tests run before the scan because the locator takes n = -1 as a request to count fields,
  // as CsvLocatedFieldCount does.
  const bool found = buffer && length >= 0 && n >= 0 && CsvScan::LocateField(Bytes(buffer), length, delim, n, s, len);
  if (!found) {
    if (start) *start = 0;
    if (fieldLength) *fieldLength = 0;
    if (quoted) *quoted = 0;
    return 0;
  }
  if (start) *start = s;
  if (fieldLength) *fieldLength = len;
  if (quoted) *quoted = CsvScan::IsWrappedInQuotes(Bytes(buffer) + s, len) ? 1 : 0;
  return 1;
}

// Start 4, length 5 over "abc" with its quotes becomes start 5, length 3, still flagged. Call it
// once per located range: the flag survives, so a second call could strip quotes that belong to
// the value.
void CsvUnquoteByteRange(const char* buffer, int64_t* start, int64_t* length, int64_t* quoted) {
  if (!start || !length) return;
  int64_t s = *start;
  int64_t len = *length < 0 ? 0 : *length;
  int64_t q = quoted ? *quoted : 0;
  if (!buffer || len < 2) {
    q = 0;
  } else if (q) {
    if (CsvScan::IsWrappedInQuotes(Bytes(buffer) + s, len)) {
      s += 1;
      len -= 2;
    } else {
      q = 0;
    }
  }
  *start = s;
  *length = len;
  if (quoted) *quoted = q;
}

int CsvParseNumberBytes(const char* field, int64_t length, int64_t quoted, double* value) {
  if (!field || length <= 0) return 0;
  const Byte* p = Bytes(field);
  // A range that CsvUnquoteByteRange has already narrowed also works: 12 with the flag set is not
  // wrapped, so it is read as it stands.
  if (quoted && CsvScan::IsWrappedInQuotes(p, length)) {
    ++p;
    length -= 2;
    if (length == 0) return 0;
  }
  // Blanks go after the quotes, so a quoted " 12 " reads as 12.
  while (length > 0 && (*p == ' ' || *p == '\t')) {
    ++p;
    --length;
  }
  while (length > 0 && (p[length - 1] == ' ' || p[length - 1] == '\t')) --length;
  if (length == 0) return 0;
  double v = 0.0;
  // Parsed into a local, so *value is untouched when the text is no number.
  if (!CsvScan::MatchNumber(p, length, &v)) return 0;
  if (value) *value = v;
  return 1;
}

// Enclosing quotes are not removed here, so flagged ranges should come from CsvUnquoteByteRange. A
// flagged a""b then equals an unflagged a"b.
int CsvCompareFieldBytes(const char* a, int64_t aLength, int64_t aQuoted, const char* b, int64_t bLength,
                         int64_t bQuoted) {
  if (!a || aLength < 0) aLength = 0;
  if (!b || bLength < 0) bLength = 0;
  const Byte* pa = Bytes(a);
  const Byte* pb = Bytes(b);
  // Doubled quotes need handling only if the range is flagged and holds a quote; a single byte
  // cannot hold a pair.
  const bool aDoubles = aQuoted && aLength >= 2 && CsvScan::HasQuote(pa, aLength);
  const bool bDoubles = bQuoted && bLength >= 2 && CsvScan::HasQuote(pb, bLength);
  return CsvScan::CompareKeyBytes(pa, aLength, aDoubles, pb, bLength, bDoubles);
}
