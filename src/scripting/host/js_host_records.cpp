// Record answers (csv.query's rows) built straight into engine objects.
//
// JSON.parse builds every row through the generic parser; a record answer has one shape (the
// same keys in the same order in every row, every value a string), so its keys are atomised
// once and each row is a plain object with its values defined by those ids, in order. Defining
// by id gives what JSON.parse gives: own enumerable data properties, a repeated key keeps its
// first position and its last value, an index-like key ("1") is an index, "__proto__" is an own
// property. The reader is strict: any text it does not take whole (white space, another value
// kind, another key order, a syntax error) is left to ParseJson, which answers it as before.
#include <cctype>
#include <cstring>
#include <vector>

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

// The value of a checked token.
JSString* NewTokenString(JSContext* cx, const Token& token) {
  if (token.plain) return JS_NewStringCopyN(cx, token.inside.data(), token.inside.size());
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
  return JS_NewUCStringCopyN(cx, value.data(), value.size());
}

// 1 built, 0 not a record answer (nothing pending), -1 the engine failed (its exception pending).
int BuildRecords(JSContext* cx, std::string_view text, JS::MutableHandleValue out) {
  RecordReader reader(text);
  if (!reader.Take('[')) return 0;
  JS::RootedObject rows(cx, JS::NewArrayObject(cx, 0));
  if (!rows) return -1;
  if (reader.Take(']')) {
    if (!reader.AtEnd()) return 0;
    out.setObject(*rows);
    return 1;
  }
  std::vector<std::string_view> keys;  // the first row's key tokens, as written
  JS::RootedIdVector ids(cx);
  JS::RootedObject row(cx);
  JS::RootedValue value(cx);
  Token token;
  for (uint32_t index = 0;; ++index) {
    if (!reader.Take('{')) return 0;
    row = JS_NewPlainObject(cx);
    if (!row) return -1;
    size_t column = 0;
    if (!reader.Take('}')) {
      do {
        if (!reader.String(&token)) return 0;
        if (index == 0) {
          JS::RootedString name(cx, NewTokenString(cx, token));
          JS::RootedId id(cx);
          if (!name || !JS_StringToId(cx, name, &id) || !ids.append(id)) return -1;
          keys.push_back(token.inside);
        } else if (column >= keys.size() || keys[column] != token.inside) {
          return 0;
        }
        if (!reader.Take(':') || !reader.String(&token)) return 0;
        JSString* string = NewTokenString(cx, token);
        if (!string) return -1;
        value.setString(string);
        if (!JS_DefinePropertyById(cx, row, ids[column], value, JSPROP_ENUMERATE)) return -1;
        ++column;
      } while (reader.Take(','));
      if (!reader.Take('}')) return 0;
    }
    if (column != keys.size()) return 0;
    if (!JS_DefineElement(cx, rows, index, row, JSPROP_ENUMERATE)) return -1;
    if (reader.Take(']')) break;
    if (!reader.Take(',')) return 0;
  }
  if (!reader.AtEnd()) return 0;
  out.setObject(*rows);
  return 1;
}

}  // namespace

namespace JsHostJs {

bool ParseRecordsJson(JSContext* cx, std::string_view utf8, JS::MutableHandleValue out) {
  const int built = BuildRecords(cx, utf8, out);
  if (built < 0) return false;
  if (built > 0) return true;
  return ParseJson(cx, utf8, out);
}

}  // namespace JsHostJs
