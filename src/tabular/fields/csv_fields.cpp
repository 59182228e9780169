// CSV fields on UTF-16 lines (see csv_fields.h for the rules).
#include "tabular/fields/csv_fields.h"

#include <algorithm>

#include <charconv>
#include <cstring>

#include "tabular/fields/csv_scan.h"

namespace {

constexpr char16_t kQuote = u'"';

std::u16string_view TrimSpaces(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.substr(first, last - first);
}

}  // namespace

int CsvLocateField(std::u16string_view line, std::u16string_view delimiter, int64_t n, int64_t* start,
                   int64_t* length, int64_t* quoted) {
  if (n < 0) return 0;
  int64_t s = 0;
  int64_t len = 0;
  const bool found =
      CsvScan::LocateField(line.data(), int64_t(line.size()), CsvDelimiterChar(delimiter), n, s, len);
  if (!found) {
    if (start) *start = 1;
    if (length) *length = 0;
    if (quoted) *quoted = 0;
    return 0;
  }
  if (start) *start = s + 1;
  if (length) *length = len;
  if (quoted) *quoted = CsvScan::IsWrappedInQuotes(line.data() + s, len) ? 1 : 0;
  return 1;
}

int64_t CsvLocatedFieldCount(std::u16string_view line, std::u16string_view delimiter) {
  int64_t start = 0, length = 0, fields = 1;
  CsvScan::LocateField(line.data(), int64_t(line.size()), CsvDelimiterChar(delimiter), -1, start, length, &fields);
  return fields;
}

std::u16string CsvFieldText(std::u16string_view line, int64_t start, int64_t length, int64_t quoted,
                            int64_t maxLength) {
  if (length <= 0) return {};
  if (start < 1) start = 1;
  if (uint64_t(start - 1) >= line.size()) return {};
  std::u16string_view raw = line.substr(size_t(start - 1), size_t(length));
  // Only what can be shown is unquoted (a field may be a whole huge line): one character past the
  // cut tells that the text was cut, and no shown character takes more than two of the field.
  const size_t keep = maxLength > 0 ? size_t(maxLength) + 1 : std::u16string::npos;
  std::u16string text;
  if (quoted && CsvScan::IsWrappedInQuotes(raw.data(), int64_t(raw.size()))) {
    raw = raw.substr(1, raw.size() - 2);
    if (keep != std::u16string::npos) raw = raw.substr(0, std::min(raw.size(), 2 * keep));
    text.reserve(std::min(raw.size(), keep));
    const char16_t* c = raw.data();
    const char16_t* const end = c + raw.size();
    while (c < end && text.size() < keep) {
      const char16_t* q = CsvScan::FindOne(c, end, kQuote);
      text.append(c, q);
      if (q == end) break;
      text.push_back(kQuote);
      c = (q + 1 < end && q[1] == kQuote) ? q + 2 : q + 1;
    }
  } else {
    text.assign(raw.substr(0, std::min(raw.size(), keep)));
  }
  if (maxLength > 0 && int64_t(text.size()) > maxLength) {
    if (maxLength >= 4) {
      text.resize(size_t(maxLength - 3));
      text += u"...";
    } else {
      text.resize(size_t(maxLength));
    }
  }
  return text;
}

std::u16string CsvFieldAt(std::u16string_view line, std::u16string_view delimiter, int64_t n) {
  int64_t start = 0;
  int64_t length = 0;
  int64_t quoted = 0;
  if (!CsvLocateField(line, delimiter, n, &start, &length, &quoted)) return {};
  return CsvFieldText(line, start, length, quoted);
}

namespace {

// One splitter for both encodings: the delimiter and the quote are whole characters in UTF-16
// and UTF-8 alike. findQuote(c, end) finds the next quote, findStop(c, end) the next quote or
// delimiter start (end when none); a UTF-8 delimiter may be several bytes long.
template <class Char, class FindQuote, class FindStop>
int64_t SplitQuotedLine(std::basic_string_view<Char> line, size_t delimiterLength,
                        std::vector<std::basic_string<Char>>& fields, FindQuote findQuote, FindStop findStop) {
  constexpr Char quote = Char('"');
  size_t count = 0;
  auto nextField = [&]() -> std::basic_string<Char>& {
    if (count == fields.size()) fields.emplace_back();
    std::basic_string<Char>& field = fields[count++];
    field.clear();
    return field;
  };
  std::basic_string<Char>* field = &nextField();
  const Char* c = line.data();
  const Char* const end = c + line.size();
  bool inQuotes = false;
  while (c < end) {
    if (inQuotes) {
      const Char* q = findQuote(c, end);
      field->append(c, q);
      if (q == end) break;  // an unterminated quote runs to the end of the line
      if (q + 1 < end && q[1] == quote) {
        field->push_back(quote);
        c = q + 2;
      } else {
        inQuotes = false;
        c = q + 1;
      }
      continue;
    }
    const Char* x = findStop(c, end);
    field->append(c, x);
    if (x == end) break;
    if (*x == quote) {
      inQuotes = true;  // anywhere in the field, unlike the locator
      c = x + 1;
    } else {
      field = &nextField();
      c = x + delimiterLength;
    }
  }
  fields.resize(count);
  return int64_t(count);
}

}  // namespace

int64_t CsvSplitLine(std::u16string_view line, std::u16string_view delimiter, std::vector<std::u16string>& fields) {
  const char16_t delim = CsvDelimiterChar(delimiter);
  return SplitQuotedLine<char16_t>(
      line, 1, fields, [](const char16_t* c, const char16_t* end) { return CsvScan::FindOne(c, end, kQuote); },
      [delim](const char16_t* c, const char16_t* end) { return CsvScan::FindEither(c, end, delim, kQuote); });
}

int64_t CsvSplitLineUtf8(std::string_view line, std::string_view delimiter, std::vector<std::string>& fields) {
  if (delimiter.empty()) delimiter = ",";
  return SplitQuotedLine<char>(
      line, delimiter.size(), fields,
      [](const char* c, const char* end) {
        const char* q = static_cast<const char*>(memchr(c, '"', size_t(end - c)));
        return q ? q : end;
      },
      [delimiter](const char* c, const char* end) {
        while (c < end && *c != '"' && !(*c == delimiter[0] && std::string_view(c, size_t(end - c)).starts_with(delimiter)))
          ++c;
        return c;
      });
}

int64_t CsvSplitLineCopy(std::u16string_view line, std::u16string_view delimiter,
                         std::vector<std::u16string>& fields) {
  return CsvSplitLine(line, delimiter, fields);
}

void AppendCsvQuotedField(std::u16string& out, std::u16string_view value, char16_t delimiter) {
  bool needsQuotes = false;
  for (char16_t c : value) {
    if (c == delimiter || c == kQuote || c == u'\n' || c == u'\r') {
      needsQuotes = true;
      break;
    }
  }
  if (!needsQuotes) {
    out.append(value);
    return;
  }
  out.push_back(kQuote);
  const char16_t* c = value.data();
  const char16_t* const end = c + value.size();
  while (c < end) {
    const char16_t* q = CsvScan::FindOne(c, end, kQuote);
    out.append(c, q);
    if (q == end) break;
    out.append(u"\"\"");
    c = q + 1;
  }
  out.push_back(kQuote);
}

std::u16string CsvQuoteField(std::u16string_view value, std::u16string_view delimiter) {
  std::u16string out;
  AppendCsvQuotedField(out, value, CsvDelimiterChar(delimiter));
  return out;
}

int CsvParseNumber(std::u16string_view text, double* value) {
  const std::u16string_view t = TrimSpaces(text);
  if (t.empty() || !CsvScan::MatchNumber(t.data(), int64_t(t.size()), nullptr)) return 0;
  if (!value) return 1;
  // The grammar admitted only ASCII, so narrowing is exact; from_chars takes no '+'.
  std::string ascii(t.begin() + (t[0] == u'+' ? 1 : 0), t.end());
  double v = 0.0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond what a double holds: signed infinity or signed zero, as strtod answers. The digit
    // by digit reading tells which side of 1 the magnitude lies on.
    double rough = 0.0;
    CsvScan::MatchNumber(t.data(), int64_t(t.size()), &rough);
    const bool negative = t[0] == u'-';
    v = __builtin_fabs(rough) >= 1.0 ? (negative ? -__builtin_inf() : __builtin_inf()) : (negative ? -0.0 : 0.0);
  }
  *value = v;
  return 1;
}

std::u16string CsvReplaceFieldInLine(std::u16string_view line, std::u16string_view delimiter, int64_t n,
                                     std::u16string_view value) {
  if (n < 0) return std::u16string(line);
  std::vector<std::u16string> fields;
  CsvSplitLine(line, delimiter, fields);
  // Padding is for a few missing cells, never for an index out of all proportion to the line.
  if (n - int64_t(fields.size()) >= kCsvMaxPaddedFields) return std::u16string(line);
  while (int64_t(fields.size()) <= n) fields.emplace_back();
  fields[size_t(n)].assign(value);
  const char16_t delim = CsvDelimiterChar(delimiter);
  std::u16string out;
  out.reserve(line.size() + value.size() + 8);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(delim);
    AppendCsvQuotedField(out, fields[i], delim);
  }
  return out;
}
