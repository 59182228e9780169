// The cells of an NDJSON line from its bytes; see ndjson_line_cells.h.
#include "datagrids/json/ndjson_line_cells.h"

#include <cstdlib>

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
    while (at < n) {
      const unsigned char c = static_cast<unsigned char>(p[at++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        *plain = false;
        continue;
      }
      if (c != '\\') continue;
      *plain = false;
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
    return false;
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

// The value the grid's parser gives for a stretch of the line that holds one JSON value.
bool ParseStretch(const char* p, int64_t begin, int64_t end, JsonValue& value) {
  return ParseJsonDocument(Utf8ToUtf16(std::string_view(p + begin, size_t(end - begin))), value);
}

}  // namespace

NdjsonLineCells::NdjsonLineCells(std::shared_ptr<const std::vector<NdjsonColumn>> columns)
    : columns_(std::move(columns)) {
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
  } else if (c != '{' && c != '[') {  // a number, read as the grid's parser reads it
    const std::string number(line_ + begin, size_t(end - begin));
    out = JsonFormatNumber(std::strtod(number.c_str(), nullptr));
    return;
  }
  JsonValue value;
  if (ParseStretch(line_, begin, end, value)) out = JsonValueToCellText(&value, 0);
}

bool NdjsonLineCells::Number(int64_t column, double* value, std::u16string& scratch) {
  Text(column, scratch);
  if (!IsNumericText(scratch)) return false;
  *value = ReadNumericText(scratch);
  return true;
}
