// Field edits of one line; see csv_line_edit.h.
#include "tabular/bulk/csv_line_edit.h"

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_scan.h"

namespace {

// Edits one field by locating its range in the line and splicing new text between the untouched
// parts before and after it. Replacing goes through the plain value: the field is unquoted,
// searched, and quoted again only if the new value needs it. Setting a field the line doesn't have
// pads the line with delimiters first. The templates serve UTF-8 and UTF-16 alike, except that a
// case-insensitive search involving non-ASCII UTF-8 is carried out in UTF-16.
inline constexpr int64_t kMaxPaddedFields = 65536;

template <typename Unit>
using View = std::basic_string_view<Unit>;
template <typename Unit>
using Text = std::basic_string<Unit>;

template <typename Unit>
const auto* Raw(View<Unit> s) {
  if constexpr (sizeof(Unit) == 1) {
    return reinterpret_cast<const unsigned char*>(s.data());
  } else {
    return s.data();
  }
}

template <typename Unit>
auto RawDelimiter(Unit d) {
  if constexpr (sizeof(Unit) == 1) {
    return static_cast<unsigned char>(d);
  } else {
    return d;
  }
}

// The range found counts units of the line and still includes the field's wrapping quotes, so a
// splice replaces those too and a reader has to call Unquote.
template <typename Unit>
bool Locate(View<Unit> line, Unit delimiter, int64_t column, int64_t& start, int64_t& length) {
  return CsvScan::LocateField(Raw(line), int64_t(line.size()), RawDelimiter(delimiter), column, start, length);
}

// The unquoted value of a located field (quotes gone, doubled quotes one).
template <typename Unit>
Text<Unit> Unquote(View<Unit> field) {
  if (!CsvScan::IsWrappedInQuotes(field.data(), int64_t(field.size()))) return Text<Unit>(field);
  Text<Unit> out;
  out.reserve(field.size());
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    out.push_back(field[i]);
    // Skips the second quote of a pair: "a""b" in its wrapping quotes becomes a"b. The bound i + 2
    // keeps the closing quote from being taken for half of a pair.
    if (field[i] == Unit('"') && i + 2 < field.size() && field[i + 1] == Unit('"')) ++i;
  }
  return out;
}

// Maps one unit to one unit, so SameAt can compare position by position. Surrogates stay as they
// are, which means characters above U+FFFF match only in the same case.
char16_t Fold(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  if (IsHighSurrogate(c) || IsLowSurrogate(c)) return c;
  const char32_t lower = LowerCodePoint(c);
  return lower < 0x10000 ? char16_t(lower) : c;
}
char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

template <typename Unit>
bool SameAt(View<Unit> text, size_t at, View<Unit> find, bool caseSensitive) {
  // Needs at <= text.size(), or the unsigned subtraction wraps around; both callers in
  // ReplaceInValue keep to that.
  if (text.size() - at < find.size()) return false;
  if (caseSensitive) return text.compare(at, find.size(), find) == 0;
  for (size_t i = 0; i < find.size(); ++i)
    if (Fold(text[at + i]) != Fold(find[i])) return false;
  return true;
}

// Replace over one plain value; true with the new value in out when it changed.
template <typename Unit>
bool ReplaceInValue(View<Unit> value, const CsvFieldReplace<Unit>& r, Text<Unit>& out) {
  const View<Unit> find(r.find);
  // An empty find would match at every position without moving forward.
  if (find.empty()) return false;
  if (r.wholeCell) {
    if (value.size() != find.size() || !SameAt(value, 0, find, r.caseSensitive)) return false;
    out = r.replacement;
    // Replacing a text by itself is not a change, so such lines are neither rewritten nor counted.
    return out != value;
  }
  bool changed = false;
  out.clear();
  size_t copied = 0;
  // Matches are taken from left to right without overlap, and replaced text isn't searched again.
  // "aaa" with "aa" replaced by "b": the match at 0 moves i and copied to 2, nothing more fits,
  // and the tail "a" is added, giving "ba".
  for (size_t i = 0; i + find.size() <= value.size();) {
    // The first unit is a cheap filter that holds only for exact case; otherwise SameAt has to
    // fold it.
    if (value[i] == find[0] || !r.caseSensitive) {
      if (SameAt(value, i, find, r.caseSensitive)) {
        out.append(value.substr(copied, i - copied));
        out.append(r.replacement);
        i += find.size();
        copied = i;
        changed = true;
        continue;
      }
    }
    ++i;
  }
  if (!changed) return false;
  out.append(value.substr(copied));
  return out != value;
}

bool HasNonAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// UTF-8 values that ignore case beyond ASCII are compared as UTF-16.
bool ReplaceInValueUtf8(std::string_view value, const CsvFieldReplace<char>& r, std::string& out) {
  // Bytes are enough when case matters, or when both texts are ASCII, the only letters the byte
  // version of Fold knows.
  if (r.caseSensitive || (!HasNonAscii(value) && !HasNonAscii(r.find))) return ReplaceInValue<char>(value, r, out);
  CsvFieldReplace<char16_t> wide{Utf8ToUtf16(r.find), Utf8ToUtf16(r.replacement), r.caseSensitive, r.wholeCell};
  std::u16string changed;
  if (!ReplaceInValue<char16_t>(Utf8ToUtf16(value), wide, changed)) return false;
  out = Utf16ToUtf8(changed);
  return out != value;
}

template <typename Unit>
bool ReplaceValue(View<Unit> value, const CsvFieldReplace<Unit>& r, Text<Unit>& out) {
  if constexpr (sizeof(Unit) == 1) {
    return ReplaceInValueUtf8(value, r, out);
  } else {
    return ReplaceInValue<Unit>(value, r, out);
  }
}

}  // namespace

template <typename Unit>
Text<Unit> CsvQuoteValue(View<Unit> value, Unit delimiter) {
  bool needs = false;
  for (Unit c : value)
    if (c == delimiter || c == Unit('"') || c == Unit('\n') || c == Unit('\r')) {
      needs = true;
      break;
    }
  if (!needs) return Text<Unit>(value);
  Text<Unit> out;
  out.reserve(value.size() + 2);
  out.push_back(Unit('"'));
  for (Unit c : value) {
    out.push_back(c);
    // Doubles each inner quote, the form that Unquote reverses.
    if (c == Unit('"')) out.push_back(c);
  }
  out.push_back(Unit('"'));
  return out;
}

template <typename Unit>
bool SetCsvLineField(View<Unit> line, Unit delimiter, int64_t column, View<Unit> fieldText, Text<Unit>& out) {
  if (column < 0) return false;
  int64_t start = 0, length = 0;
  if (Locate(line, delimiter, column, start, length)) {
    out.assign(line.substr(0, size_t(start)));
    // Inserted as given: a caller whose text may hold a delimiter or a quote passes it through
    // CsvQuoteValue first.
    out.append(fieldText);
    out.append(line.substr(size_t(start + length)));
    return true;
  }
  // Fewer fields: count them (the last one that exists), then pad.
  int64_t fields = column;
  while (fields > 1 && !Locate(line, delimiter, fields - 1, start, length)) --fields;
  // For "a,b" and column 4 the count stops at fields = 2, so 4 - 2 + 1 = 3 delimiters are added
  // and the text lands in the fifth field: "a,b,,,x". The limit is tested before out is touched.
  if (column - fields + 1 >= kMaxPaddedFields) return false;
  out.assign(line);
  out.append(size_t(column - fields + 1), delimiter);
  out.append(fieldText);
  return true;
}

template <typename Unit>
bool ReplaceInCsvLineField(View<Unit> line, Unit delimiter, int64_t column, const CsvFieldReplace<Unit>& replace,
                           Text<Unit>& out) {
  // The raw line is searched, quotes and delimiters included, so a replacement here can alter how
  // the line splits into fields.
  if (column < 0) return ReplaceValue<Unit>(line, replace, out);
  int64_t start = 0, length = 0;
  if (!Locate(line, delimiter, column, start, length)) return false;
  const View<Unit> field = line.substr(size_t(start), size_t(length));
  Text<Unit> changed;
  if (!ReplaceValue<Unit>(Unquote(field), replace, changed)) return false;
  out.assign(line.substr(0, size_t(start)));
  // Quoting depends on the new value alone: a field "abc" that was quoted without need comes back
  // bare after a change, while one holding the delimiter is quoted again.
  out.append(CsvQuoteValue<Unit>(changed, delimiter));
  out.append(line.substr(size_t(start + length)));
  return true;
}

template <typename Unit>
Text<Unit> CsvLineFieldValue(View<Unit> line, Unit delimiter, int64_t column) {
  int64_t start = 0, length = 0;
  // A missing field, a negative column and an empty field all give the same empty answer.
  if (column < 0 || !Locate(line, delimiter, column, start, length)) return {};
  return Unquote(line.substr(size_t(start), size_t(length)));
}

// The template bodies live in this .cpp, so other sources can link only against the unit types
// instantiated here.
#define QV_CSV_LINE_EDIT(Unit)                                                                                     \
  template Text<Unit> CsvQuoteValue<Unit>(View<Unit>, Unit);                                                       \
  template bool SetCsvLineField<Unit>(View<Unit>, Unit, int64_t, View<Unit>, Text<Unit>&);                         \
  template bool ReplaceInCsvLineField<Unit>(View<Unit>, Unit, int64_t, const CsvFieldReplace<Unit>&, Text<Unit>&); \
  template Text<Unit> CsvLineFieldValue<Unit>(View<Unit>, Unit, int64_t);
QV_CSV_LINE_EDIT(char)
QV_CSV_LINE_EDIT(char16_t)
#undef QV_CSV_LINE_EDIT
