// Record answers (csv.query's rows) built straight into engine objects.
//
// JSON.parse builds every row through the generic parser and the nursery. A record answer has
// one shape (the same keys in the same order in every row, every value a string), so its values
// become strings in one pass and a function compiled for its keys makes each row as one object
// literal; all of it is allocated outside the nursery, since every row outlives the build. The
// rows are what JSON.parse makes: own enumerable data properties in the same order, a repeated
// key keeps its first position and its last value, an index-like key ("1") is an index,
// "__proto__" is an own property. The reader is strict: any text it does not take whole (white
// space, another value kind, another key order, a syntax error) is left to ParseJson, which
// answers it as before.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include <js/GCAPI.h>

#include "core/text/text_utf.h"
#include "scripting/host/js_host_internal.h"

namespace {

// One JSON string token of the text: its inside, and whether it needs decoding.
struct Token {
  std::string_view inside;
  bool plain = true;  // ASCII without escapes: the bytes are the value
};

class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Take(char c) {
    if (p_ >= end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool AtEnd() const { return p_ == end_; }
  size_t Offset(const char* begin) const { return size_t(p_ - begin); }

  // A string token; false when there is none or it is not valid JSON.
  bool String(Token* token) {
    if (!Take('"')) return false;
    const char* start = p_;
    token->plain = true;
    while (p_ < end_) {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        token->inside = std::string_view(start, size_t(p_ - start));
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        token->plain = false;
        if (++p_ >= end_) return false;
        if (*p_ == 'u') {
          if (end_ - p_ < 5) return false;
          for (int i = 1; i <= 4; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(p_[i]))) return false;
          p_ += 5;
          continue;
        }
        if (!std::strchr("\"\\/bfnrt", *p_) || *p_ == '\0') return false;
      } else if (c >= 0x80) {
        token->plain = false;
      }
      ++p_;
    }
    return false;
  }

 private:
  const char* p_;
  const char* end_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// The code units of a checked token.
std::u16string DecodeToken(const Token& token) {
  std::u16string value;
  const char* p = token.inside.data();
  const char* end = p + token.inside.size();
  while (p < end) {
    const char* escape = static_cast<const char*>(std::memchr(p, '\\', size_t(end - p)));
    if (!escape) escape = end;
    // Raw bytes decode as ParseJson's whole-text conversion decodes them: the run ends at an
    // ASCII byte, where that conversion is at a character boundary too.
    if (escape > p) value += Utf8ToUtf16(std::string_view(p, size_t(escape - p)));
    if (escape == end) break;
    const char kind = escape[1];
    p = escape + 2;
    switch (kind) {
      case 'b': value += u'\b'; break;
      case 'f': value += u'\f'; break;
      case 'n': value += u'\n'; break;
      case 'r': value += u'\r'; break;
      case 't': value += u'\t'; break;
      case 'u':
        value += char16_t((HexValue(p[0]) << 12) | (HexValue(p[1]) << 8) | (HexValue(p[2]) << 4) | HexValue(p[3]));
        p += 4;
        break;
      default: value += char16_t(kind); break;  // " \ /
    }
  }
  return value;
}

JSString* NewTokenString(JSContext* cx, const Token& token) {
  if (token.plain) return JS_NewStringCopyN(cx, token.inside.data(), token.inside.size());
  const std::u16string value = DecodeToken(token);
  return JS_NewUCStringCopyN(cx, value.data(), value.size());
}

// The name as a property key of an object literal, in ASCII source.
void AppendLiteralKey(std::string& source, const Token& key) {
  const std::u16string name = key.plain ? std::u16string(key.inside.begin(), key.inside.end()) : DecodeToken(key);
  // A "__proto__" key would set the prototype; computed, it is an own property as JSON.parse makes it.
  const bool proto = name == u"__proto__";
  source += proto ? "[\"" : "\"";
  for (const char16_t unit : name) {
    if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
      source += char(unit);
      continue;
    }
    static const char kHex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', kHex[unit >> 12], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    source.append(escape, sizeof escape);
  }
  source += proto ? "\"]" : "\"";
}

// A function (cells, rows) that turns the flat array of cells into its rows in place, each an
// object literal of the keys: one shape the engine makes from a template, where defining each
// property of each row goes through the generic path. Writing row i over cell i is safe: its own
// cells start at i * keys, and overwriting an own element consults no prototype.
JSFunction* CompileRowBuilder(JSContext* cx, const std::vector<Token>& keys) {
  std::string source = "for (var i = 0, j = 0; i < rows; i++, j += " + std::to_string(keys.size()) + ") cells[i] = {";
  for (size_t c = 0; c < keys.size(); ++c) {
    if (c) source += ',';
    AppendLiteralKey(source, keys[c]);
    source += ":cells[j+" + std::to_string(c) + "]";
  }
  source += "}; cells.length = rows; return cells;";
  static const char* const kArgs[] = {"cells", "rows"};
  JS::CompileOptions options(cx);
  options.setFileAndLine("csv.query rows", 1);
  JS::RootedObjectVector scope(cx);
  return JS::CompileFunctionUtf8(cx, scope, options, "rows", 2, kArgs, source.data(), source.size());
}

// The last short values of a column, by their bytes, each with a cell holding its string: a
// column of a few repeated values (a status, a region) then makes each string once.
struct RecentValues {
  struct Entry {
    std::string_view bytes;
    size_t cell = SIZE_MAX;
  };
  Entry entries[8];
};

bool AppendCell(JSContext* cx, const Token& token, size_t column, std::vector<RecentValues>& recent,
                JS::RootedValueVector& cells) {
  RecentValues::Entry* entry = nullptr;
  const std::string_view bytes = token.inside;
  if (token.plain && !bytes.empty() && bytes.size() <= 24) {
    if (column >= recent.size()) recent.resize(column + 1);
    const size_t slot = (bytes.size() * 31 + size_t(bytes.front()) * 7 + size_t(bytes.back())) & 7;
    entry = &recent[column].entries[slot];
    if (entry->cell != SIZE_MAX && entry->bytes == bytes) {
      const JS::Value same = cells[entry->cell];  // a copy: appending may move the cells
      return cells.append(same);
    }
  }
  JSString* string = NewTokenString(cx, token);
  if (!string || !cells.append(JS::StringValue(string))) return false;
  if (entry) *entry = {bytes, cells.length() - 1};
  return true;
}

// Room for the cells of a text whose first row ends at firstRowEnd (each cell takes at least
// the 6 bytes of "":"",), so the vector is not copied again and again as it grows.
size_t EstimatedCells(size_t textBytes, size_t firstRowEnd, size_t keys) {
  const double rows = double(textBytes) / double(firstRowEnd > 1 ? firstRowEnd - 1 : 1);
  return std::min(size_t(rows * 1.05 * double(keys)) + keys, textBytes / 6 + 1);
}

// The answer's keys (as the first row writes them) and every value, row after row: 1 read,
// 0 not a record answer (nothing pending), -1 the engine failed (its exception pending).
int ReadRecords(JSContext* cx, std::string_view text, std::vector<Token>* keys, JS::RootedValueVector& cells,
                uint32_t* rows) {
  RecordReader reader(text);
  *rows = 0;
  std::vector<RecentValues> recent;
  if (!reader.Take('[')) return 0;
  if (reader.Take(']')) return reader.AtEnd() ? 1 : 0;
  Token token;
  for (;; ++*rows) {
    if (!reader.Take('{')) return 0;
    size_t column = 0;
    if (!reader.Take('}')) {
      do {
        if (!reader.String(&token)) return 0;
        if (*rows == 0) keys->push_back(token);
        else if (column >= keys->size() || (*keys)[column].inside != token.inside) return 0;
        if (!reader.Take(':') || !reader.String(&token)) return 0;
        if (!AppendCell(cx, token, column, recent, cells)) return -1;
        ++column;
      } while (reader.Take(','));
      if (!reader.Take('}')) return 0;
    }
    if (column != keys->size()) return 0;
    if (*rows == 0 && !cells.reserve(EstimatedCells(text.size(), reader.Offset(text.data()), keys->size()))) return -1;
    if (*rows == UINT32_MAX - 1) return 0;
    if (reader.Take(']')) break;
    if (!reader.Take(',')) return 0;
  }
  ++*rows;
  return reader.AtEnd() ? 1 : 0;
}

// 1 built, 0 not a record answer (nothing pending), -1 the engine failed (its exception pending).
int BuildRecords(JSContext* cx, std::string_view text, JS::MutableHandleValue out) {
  std::vector<Token> keys;
  JS::RootedValueVector cells(cx);
  uint32_t rows = 0;
  const int read = ReadRecords(cx, text, &keys, cells, &rows);
  if (read <= 0) return read;
  if (keys.empty()) {  // no rows, or rows without keys
    JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
    if (!array) return -1;
    JS::RootedObject row(cx);
    for (uint32_t i = 0; i < rows; ++i) {
      row = JS_NewPlainObject(cx);
      if (!row || !JS_DefineElement(cx, array, i, row, JSPROP_ENUMERATE)) return -1;
    }
    out.setObject(*array);
    return 1;
  }
  JS::RootedFunction builder(cx, CompileRowBuilder(cx, keys));
  if (!builder) return -1;
  JS::RootedObject array(cx, JS::NewArrayObject(cx, cells));
  if (!array) return -1;
  cells.clear();
  JS::RootedValueArray<2> args(cx);
  args[0].setObject(*array);
  args[1].setNumber(rows);
  return JS_CallFunction(cx, nullptr, builder, args, out) ? 1 : -1;
}

}  // namespace

namespace JsHostJs {

bool ParseRecordsJson(JSContext* cx, std::string_view utf8, JS::MutableHandleValue out) {
  int built = 0;
  {
    // Every row outlives the build: made in the nursery, each would only be copied out again.
    JS::AutoDisableGenerationalGC tenured(cx);
    built = BuildRecords(cx, utf8, out);
  }
  if (built < 0) return false;
  if (built > 0) return true;
  return ParseJson(cx, utf8, out);
}

}  // namespace JsHostJs
