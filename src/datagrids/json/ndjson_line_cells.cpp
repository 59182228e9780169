// The cells of an NDJSON line from its bytes; see ndjson_line_cells.h.
#include "datagrids/json/ndjson_line_cells.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "datagrids/json/json_cell_text.h"
#include "search/inspect/json_document.h"
#include "tabular/grid/csv_numeric_text.h"

namespace {

using Member = NdjsonLineCells::Member;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a byte is inside a JSON string.
enum StringByte : unsigned char { kOrdinary, kQuote, kBackslash, kControl, kBeyondAscii };

constexpr std::array<unsigned char, 256> StringBytes() {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 256; ++c)
    kinds[size_t(c)] = c < 0x20 ? kControl : c >= 0x80 ? kBeyondAscii : c == '"' ? kQuote : c == '\\' ? kBackslash : kOrdinary;
  return kinds;
}
constexpr std::array<unsigned char, 256> kStringByte = StringBytes();

// The grid's JSON grammar (ParseJsonDocument) over UTF-8 bytes: structure is ASCII, so a line
// reads the same as bytes as it does decoded; bytes of 0x80 and above belong inside strings.
// Records the members of the outermost object when asked.
struct Scanner {
  const char* p;
  int64_t n;
  int64_t at = 0;

  void Blank() {
    while (at < n && IsBlank(p[at])) ++at;
  }
  bool Literal(std::string_view word) {
    if (std::string_view(p + at, size_t(std::min<int64_t>(n - at, int64_t(word.size()))) ) != word) return false;
    at += int64_t(word.size());
    return true;
  }
  // At a quote: the string; *plain stays true while it is ASCII without escapes.
  bool String(bool* plain) {
    if (at >= n || p[at] != '"') return false;
    ++at;
    for (;;) {
      // Most bytes of a string are printable ASCII other than the quote and the backslash.
      while (at < n && kStringByte[static_cast<unsigned char>(p[at])] == kOrdinary) ++at;
      if (at >= n) return false;
      const unsigned char c = static_cast<unsigned char>(p[at++]);
      switch (kStringByte[c]) {
        case kQuote: return true;
        case kControl: return false;
        case kBeyondAscii: *plain = false; continue;
        default: break;
      }
      *plain = false;  // a backslash
      if (at >= n) return false;
      switch (p[at++]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u':
          if (at + 4 > n) return false;
          for (int i = 0; i < 4; ++i)
            if (Hex(p[at + i]) < 0) return false;
          at += 4;
          break;
        default: return false;
      }
    }
  }
  bool Digits() {
    const int64_t from = at;
    while (at < n && p[at] >= '0' && p[at] <= '9') ++at;
    return at > from;
  }
  bool Number() {
    if (at < n && p[at] == '-') ++at;
    if (!Digits()) return false;
    if (at < n && p[at] == '.') {
      ++at;
      if (!Digits()) return false;
    }
    if (at < n && (p[at] == 'e' || p[at] == 'E')) {
      ++at;
      if (at < n && (p[at] == '+' || p[at] == '-')) ++at;
      if (!Digits()) return false;
    }
    return true;
  }
  bool Value(int depth, std::vector<Member>* members) {
    if (depth > kJsonDocumentMaxDepth) return false;
    Blank();
    if (at >= n) return false;
    const char c = p[at];
    if (c == '{') {
      ++at;
      Blank();
      if (at < n && p[at] == '}') return ++at, true;
      for (;;) {
        Blank();
        Member m;
        m.keyBegin = at + 1;
        if (!String(&m.plainKey)) return false;
        m.keyEnd = at - 1;
        Blank();
        if (at >= n || p[at++] != ':') return false;
        Blank();
        m.valueBegin = at;
        if (!Value(depth + 1, nullptr)) return false;
        m.valueEnd = at;
        if (members) members->push_back(m);
        Blank();
        if (at < n && p[at] == ',') {
          ++at;
          continue;
        }
        return at < n && p[at++] == '}';
      }
    }
    if (c == '[') {
      ++at;
      Blank();
      if (at < n && p[at] == ']') return ++at, true;
      for (;;) {
        if (!Value(depth + 1, nullptr)) return false;
        Blank();
        if (at < n && p[at] == ',') {
          ++at;
          continue;
        }
        return at < n && p[at++] == ']';
      }
    }
    if (c == '"') {
      bool plain = true;
      return String(&plain);
    }
    if (Literal("true") || Literal("false") || Literal("null")) return true;
    return Number();
  }
};

// The cell text of the JSON number in [begin, end) as ASCII in `text` (kJsonNumberChars bytes),
// its length: read as the grid's parser reads it, written as the grid writes it.
size_t NumberCellText(const char* p, int64_t begin, int64_t end, char* text) {
  char copy[kJsonNumberChars];
  double value = 0;
  if (end - begin < int64_t(sizeof copy)) {
    std::memcpy(copy, p + begin, size_t(end - begin));
    copy[end - begin] = 0;
    value = std::strtod(copy, nullptr);
  } else {
    value = std::strtod(std::string(p + begin, size_t(end - begin)).c_str(), nullptr);
  }
  return JsonFormatNumberAscii(value, text);
}

bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// A number without exponent of at most 15 significant digits, such as most numbers in a log, read
// without formatting its cell: the value of its cell text, or false for any other number. Its
// digits M and fraction length f make two exact doubles, and M / 10^f is rounded once, as the
// parser's strtod rounds. The cell's text rounds that value to the decimals the grid writes; when
// f is within them the rounding gives M / 10^f back (the value is far closer to it than half a
// last decimal), so the cell reads back as this value.
bool PlainDecimalValue(const char* p, int64_t begin, int64_t end, double* value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  int64_t i = begin;
  const bool negative = i < end && p[i] == '-';
  if (negative) ++i;
  uint64_t digits = 0;
  int significant = 0, integer = 0, fraction = 0, zeros = 0;
  for (; i < end && p[i] >= '0' && p[i] <= '9'; ++i) {
    if (digits == 0 && p[i] == '0') continue;
    digits = digits * 10 + uint64_t(p[i] - '0');
    if (++significant > 15) return false;
    ++integer;
  }
  if (i < end && p[i] == '.') {
    for (++i; i < end && p[i] >= '0' && p[i] <= '9'; ++i) {
      if (p[i] == '0') {
        ++zeros;  // counted once a digit follows: trailing zeros are no decimals
        continue;
      }
      for (; zeros >= 0; --zeros) {
        digits = digits * 10;
        if (digits > 0 || zeros == 0) ++significant;
        ++fraction;
      }
      zeros = 0;
      digits += uint64_t(p[i] - '0');
      if (significant > 15 || fraction > 15) return false;
    }
  }
  if (i != end) return false;  // an exponent
  double v = double(digits) / kPowers[fraction];
  // The decimals of the cell: 15 less the digits before the point (one more when log10 rounds up).
  if (integer + fraction > 14 && !(integer == 0 && fraction <= 15)) {
    const int before = v >= 1 ? int(std::floor(std::log10(v))) + 1 : 0;
    if (fraction > std::clamp(15 - before, 0, 15)) return false;
  }
  *value = negative && digits != 0 ? -v : v;
  return true;
}

// The value the grid's parser gives for a stretch of the line that holds one JSON value.
bool ParseStretch(const char* p, int64_t begin, int64_t end, JsonValue& value) {
  return ParseJsonDocument(Utf8ToUtf16(std::string_view(p + begin, size_t(end - begin))), value);
}

}  // namespace

NdjsonLineCells::NdjsonLineCells(std::shared_ptr<const std::vector<NdjsonColumn>> columns)
    : columns_(std::move(columns)) {
  // The parser's strtod reads a point as the decimal point only in such a locale.
  const lconv* numbers = std::localeconv();
  plainDecimals_ = numbers && numbers->decimal_point && std::strcmp(numbers->decimal_point, ".") == 0;
  for (const NdjsonColumn& c : *columns_) {
    std::vector<std::string> parts;
    for (const std::u16string& part : c.parts) parts.push_back(Utf16ToUtf8(part));
    partsUtf8_.push_back(std::move(parts));
  }
}

void NdjsonLineCells::SetLine(const char* utf8, int64_t length) {
  line_ = utf8;
  begin_ = 0;
  end_ = length;
  checked_ = false;
}

void NdjsonLineCells::Check() {
  checked_ = true;
  members_.clear();
  while (begin_ < end_ && IsBlank(line_[begin_])) ++begin_;
  while (end_ > begin_ && IsBlank(line_[end_ - 1])) --end_;
  if (begin_ == end_) {
    shape_ = Shape::Empty;
    return;
  }
  shape_ = Shape::Other;
  if (line_[begin_] != '{') return;
  Scanner scan{line_ + begin_, end_ - begin_};
  if (!scan.Value(1, &members_)) return;
  scan.Blank();
  if (scan.at != scan.n) return;
  for (Member& m : members_) {  // offsets from the line's start
    m.keyBegin += begin_, m.keyEnd += begin_, m.valueBegin += begin_, m.valueEnd += begin_;
  }
  shape_ = Shape::Object;
}

bool NdjsonLineCells::Find(int64_t column, int64_t* begin, int64_t* end) {
  const std::vector<std::u16string>& parts = (*columns_)[size_t(column)].parts;
  const std::vector<std::string>& utf8 = partsUtf8_[size_t(column)];
  std::vector<Member> level;
  const std::vector<Member>* members = &members_;
  for (size_t k = 0; k < parts.size(); ++k) {
    const Member* found = nullptr;
    for (const Member& m : *members) {
      const std::string_view key(line_ + m.keyBegin, size_t(m.keyEnd - m.keyBegin));
      if (m.plainKey ? key == utf8[k] : [&] {
            JsonValue name;
            return ParseStretch(line_, m.keyBegin - 1, m.keyEnd + 1, name) && name.text == parts[k];
          }()) {
        found = &m;
        break;
      }
    }
    if (!found) return false;
    if (k + 1 == parts.size()) {
      *begin = found->valueBegin;
      *end = found->valueEnd;
      return true;
    }
    if (line_[found->valueBegin] != '{') return false;  // only an object has members
    std::vector<Member> inner;
    Scanner scan{line_ + found->valueBegin, found->valueEnd - found->valueBegin};
    if (!scan.Value(1, &inner)) return false;
    for (Member& m : inner) {
      m.keyBegin += found->valueBegin, m.keyEnd += found->valueBegin;
      m.valueBegin += found->valueBegin, m.valueEnd += found->valueBegin;
    }
    level.swap(inner);
    members = &level;
  }
  return false;
}

void NdjsonLineCells::Text(int64_t column, std::u16string& out) {
  out.clear();
  if (!checked_) Check();
  if (column < 0 || size_t(column) >= columns_->size() || shape_ == Shape::Empty) return;
  if (shape_ == Shape::Other) {
    if (column == 0) AppendUtf8AsUtf16(out, std::string_view(line_ + begin_, size_t(end_ - begin_)));
    return;
  }
  int64_t begin = 0, end = 0;
  if (!Find(column, &begin, &end)) return;
  const char c = line_[begin];
  if (c == '"') {
    bool plain = true;
    for (int64_t i = begin + 1; i < end - 1 && plain; ++i)
      plain = static_cast<unsigned char>(line_[i]) < 0x80 && line_[i] != '\\';
    if (plain) {
      out.resize(size_t(end - begin - 2));
      for (int64_t i = begin + 1; i < end - 1; ++i) out[size_t(i - begin - 1)] = char16_t(line_[i]);
      return;
    }
  } else if (c == 't' || c == 'f' || c == 'n') {
    out = c == 't' ? u"true" : c == 'f' ? u"false" : u"";
    return;
  } else if (c != '{' && c != '[') {  // a number
    char text[kJsonNumberChars];
    const size_t n = NumberCellText(line_, begin, end, text);
    out.assign(text, text + n);
    return;
  }
  JsonValue value;
  if (ParseStretch(line_, begin, end, value)) out = JsonValueToCellText(&value, 0);
}

bool NdjsonLineCells::Number(int64_t column, double* value, std::u16string& scratch) {
  if (!checked_) Check();
  int64_t begin = 0, end = 0;
  if (shape_ == Shape::Object && column >= 0 && size_t(column) < columns_->size() && Find(column, &begin, &end) &&
      StartsNumber(line_[begin])) {
    // A number's cell read straight from its text, without making the cell's UTF-16 text.
    if (plainDecimals_ && PlainDecimalValue(line_, begin, end, value)) return true;
    char text[kJsonNumberChars];
    const size_t n = NumberCellText(line_, begin, end, text);
    if (!IsNumericUnits(text, n)) return false;
    *value = ReadNumericUnits(text, n);
    return true;
  }
  Text(column, scratch);
  if (!IsNumericText(scratch)) return false;
  *value = ReadNumericText(scratch);
  return true;
}
