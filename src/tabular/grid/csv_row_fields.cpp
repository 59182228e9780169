// The grid's field index; see csv_row_fields.h.
#include "tabular/grid/csv_row_fields.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_table_format.h"

namespace {

// Finds field boundaries with one walker, WalkCsvFields, which serves the row cache, the uncached
// field list and the removal of hidden columns, so they agree on where a field starts.
// GetCsvRowFieldCount takes a row through model text, delimiter, head cut and cache lookup, and
// splits only on a miss; FindCsvRowFields then reads what that left and never fills the cache
// itself. Quoting a value and reading a byte-order mark stand apart from this state.
bool InGridMode(const EditorSession* s) {
  const TableState& t = TableModeOf(s);
  return (t.JsonGridMode && t.jsonGridModel) || t.ParquetGridMode || t.NdjsonGridMode;
}

// Walks a line with the grid's quote rules and calls `field(start, length)` (1-based start,
// quotes included) for every field in order.
template <typename OnField>
void WalkCsvFields(std::u16string_view text, char16_t d, OnField field) {
  const int64_t n = int64_t(text.size());
  bool inQuotes = false;
  int64_t fieldStart = 1;
  for (int64_t p = 1; p <= n; ++p) {
    const char16_t c = text[size_t(p - 1)];
    if (inQuotes) {
      if (c == u'"') {
        // p is 1-based, so text[p] is the next character. In `"a""b",c` the pair at 3 and 4 is
        // skipped, the quote at 6 closes, and the comma at 7 reports start 1, length 6.
        if (p < n && text[size_t(p)] == u'"') ++p;
        else inQuotes = false;
      }
    } else if (c == u'"') {
      // Text after a closing quote still belongs to the field, and a later quote there opens
      // nothing because p has passed fieldStart.
      if (p == fieldStart) inQuotes = true;
    } else if (c == d) {
      field(fieldStart, p - fieldStart);
      fieldStart = p + 1;
    }
  }
  // The last field has no delimiter after it, so it is reported here: empty text gives (1, 0),
  // "a," ends with (3, 0), and an unclosed quote runs to the end of the text.
  field(fieldStart, std::max<int64_t>(0, n - fieldStart + 1));
}

bool QuotedSpan(std::u16string_view text, int64_t start, int64_t length) {
  // The minimum of 2 keeps a lone quote from counting as both the opening and the closing one.
  return length >= 2 && text[size_t(start - 1)] == u'"' && text[size_t(start + length - 2)] == u'"';
}

bool NeedsQuotes(std::u16string_view value, std::u16string_view delimiter) {
  for (const char16_t c : value)
    if (c == u'"' || c == u'\n' || c == u'\r' || (!delimiter.empty() && c == delimiter[0])) return true;
  return false;
}

}  // namespace

int EnsureCsvRowFieldCapacity(EditorSession*, CsvRowFields* e, int64_t needed) {
  if (!e) return 0;
  needed = std::max<int64_t>(1, needed);
  if (e->capacity >= needed && int64_t(e->starts.size()) >= needed) return 1;
  // Doubles from at least 8, so a need of 20 gives 32 and slowly growing rows do not allocate each
  // time.
  int64_t capacity = std::max<int64_t>(8, e->capacity);
  while (capacity < needed) capacity *= 2;
  try {
    const size_t n = size_t(capacity);
    // All three arrays are allocated before the first swap, so running out of memory leaves the
    // entry as it was.
    CsvRowArray starts(n), lengths(n), quoted(n);
    e->starts.swap(starts);
    e->lengths.swap(lengths);
    e->quoted.swap(quoted);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  e->capacity = capacity;
  return 1;
}

int64_t SplitCsvRowFields(EditorSession* s, std::u16string_view text, std::u16string_view delimiter,
                          CsvRowFields* e) {
  if (!e) return 0;
  const char16_t d = CsvDelimiterChar(delimiter);
  // An upper bound, since delimiters inside quotes are counted too: `"a,b",c` is estimated at 3
  // and has 2 fields. The walk below relies on it, writing without bounds checks.
  const int64_t estimate = std::count(text.begin(), text.end(), d) + 1;
  if (!EnsureCsvRowFieldCapacity(s, e, estimate)) {
    e->fieldCount = 0;
    return 0;
  }
  int64_t count = 0;
  WalkCsvFields(text, d, [&](int64_t start, int64_t length) {
    // The narrowing fits for the row cache, whose texts are cut to kCsvRowHeadUnits before they
    // get here.
    e->starts[size_t(count)] = int32_t(start);
    e->lengths[size_t(count)] = int32_t(length);
    e->quoted[size_t(count)] = QuotedSpan(text, start, length) ? 1 : 0;
    ++count;
  });
  e->fieldCount = count;
  return count;
}

void CsvGridLineFields(std::u16string_view text, std::u16string_view delimiter, std::vector<CsvGridField>& out) {
  out.clear();
  WalkCsvFields(text, CsvDelimiterChar(delimiter), [&](int64_t start, int64_t length) {
    out.push_back(CsvGridField{start, length, QuotedSpan(text, start, length) ? 1 : 0});
  });
}

std::u16string_view CsvRowCacheHead(std::u16string_view text) {
  if (int64_t(text.size()) <= kCsvRowHeadUnits) return text;
  size_t cut = size_t(kCsvRowHeadUnits);
  // A high surrogate as the last kept unit would lose its partner, so the head ends one unit
  // earlier.
  if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // a pair is never split
  return text.substr(0, cut);
}

int64_t GetCsvRowFieldCount(EditorSession* s, int64_t row, const std::u16string& text) {
  if (!s || row < 0) return 0;
  // Declared outside the branch because rowText, and later the head view, may point into it until
  // the function ends.
  std::u16string modelText;
  const std::u16string* rowText = &text;
  if (InGridMode(s) && G_CsvGridModelRowTextSlot) {
    modelText = G_CsvGridModelRowTextSlot(s, row);
    rowText = &modelText;
  }
  // Asked first: choosing the delimiter may drop the cache.
  const std::u16string delimiter = GetSessionDelimiter(s);
  TableState& t = TableModeOf(s);
  const std::u16string_view head = CsvRowCacheHead(*rowText);
  auto it = t.CsvRowCache.find(row);
  int64_t count = 0;
  // Compared with the head, not the full text: the entry stores only the head, so a longer row
  // would otherwise miss every time.
  if (it != t.CsvRowCache.end() && it->second.text == head) {
    count = it->second.fieldCount;
  } else {
    if (it == t.CsvRowCache.end()) {
      it = t.CsvRowCache.emplace(row, CsvRowFields{}).first;
      it->second.row = row;
    }
    it->second.text.assign(head);
    // Splits the entry's own copy, so the stored positions index the text kept beside them.
    count = SplitCsvRowFields(s, it->second.text, delimiter, &it->second);
    // A cache filled since its last reset is the current text's: the grid's check before a paint
    // then keeps it instead of splitting the rows again (a row of millions of fields costs).
    if (t.CsvRowCacheRevision < 0) {
      t.CsvRowCacheRevision = s->serials.textRevision;
      t.CsvRowCacheDelimiter = delimiter;
    }
  }
  // Only ever raised here, so the grid is as wide as the widest row seen since
  // ResetCsvColumnLayout last set it.
  t.CsvGridColumnCount = std::max(t.CsvGridColumnCount, count);
  return count;
}

// The pointer leads into the cache, so it must not be kept past a reset of the cache.
const CsvRowFields* FindCsvRowFields(EditorSession* s, int64_t row) {
  if (!s) return nullptr;
  const auto it = TableModeOf(s).CsvRowCache.find(row);
  return it == TableModeOf(s).CsvRowCache.end() ? nullptr : &it->second;
}

std::u16string CsvCellText(EditorSession*, std::u16string_view line, int64_t start, int64_t length, int64_t quoted,
                           int64_t maxLength) {
  // A negative maxLength acts as 0, which means no cut.
  return CsvFieldText(line, start, length, quoted, std::max<int64_t>(0, maxLength));
}

std::u16string QuoteCsvValueForDelimiter(std::u16string_view value, std::u16string_view delimiter) {
  if (!NeedsQuotes(value, delimiter)) return std::u16string(value);
  std::u16string out = u"\"";
  for (const char16_t c : value) {
    // Each inner quote is doubled, so a"b becomes "a""b".
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

std::u16string QuoteCsvValueForComma(std::u16string_view value) { return QuoteCsvValueForDelimiter(value, u","); }

std::u16string CsvLineWithoutHiddenColumns(const std::u16string& line, std::u16string_view delimiter,
                                           EditorSession* s) {
  if (!s || TableModeOf(s).CsvHiddenColumns.empty()) return line;
  const char16_t d = CsvDelimiterChar(delimiter);
  std::u16string out;
  out.reserve(line.size());
  int64_t column = 0;
  bool first = true;
  WalkCsvFields(line, d, [&](int64_t start, int64_t length) {
    if (!TableModeOf(s).CsvHiddenColumns.count(column)) {
      // Keyed to the first field written, not to column 0: hiding column 0 of "a,b,c" gives "b,c"
      // with no leading delimiter.
      if (!first) out += d;
      first = false;
      out.append(line, size_t(start - 1), size_t(length));
    }
    // Hidden fields are counted too, since the marks are data column indexes; the fields stay in
    // the line's order, not CsvColumnOrder's.
    ++column;
  });
  return out;
}

BomFormat ReadBomFormatDefaultUtf8(int fd) {
  // A descriptor that cannot seek, such as a pipe, gives -1; nothing is read from it then, so no
  // bytes are lost, and the result is UTF-8.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  unsigned char b[4] = {0, 0, 0, 0};
  const ssize_t got = at < 0 ? -1 : read(fd, b, 4);
  const int64_t n = got < 0 ? 0 : got;
  BomFormat format = BomFormat::Utf8;
  int64_t mark = 0;
  // Tested before UTF-16LE, whose mark FF FE is the start of this one. The length tests matter
  // because b is zero-filled: a file of just FF FE would otherwise pass as UTF-32LE.
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) format = BomFormat::Utf32Le, mark = 4;
  else if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) format = BomFormat::Utf32Be, mark = 4;
  else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) mark = 3;
  else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) format = BomFormat::Utf16Le, mark = 2;
  else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) format = BomFormat::Utf16Be, mark = 2;
  // Up to 4 bytes were read, so the position is set back to just after the mark, or to where it
  // began when there is none.
  if (at >= 0) lseek(fd, at + mark, SEEK_SET);
  return format;
}
