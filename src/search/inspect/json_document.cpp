// A parsed JSON document; see json_document.h.
#include "search/inspect/json_document.h"

#include <cstdlib>

#include "core/text/json_text.h"
#include "core/text/text_utf.h"

namespace {

// Turns JSON text into a JsonValue tree and writes such a tree back as text. One Parser walks the
// text with a single cursor, `at`: Value looks at the next character and hands over to String,
// Number or Literal, or calls itself for members and items. A false from any of them ends the
// whole parse, and ParseJsonDocument then empties the result. Write walks the finished tree the
// same way for both the compact and the indented form.
struct Parser {
  std::u16string_view s;
  size_t at = 0;

  void Blank() {
    while (at < s.size() && (s[at] == u' ' || s[at] == u'\t' || s[at] == u'\n' || s[at] == u'\r')) ++at;
  }
  // Moves the cursor only on a match, so Value can try one word after another at the same place.
  // What follows the word is left to the caller: in "trueish" the rest "ish" fails as trailing
  // text.
  bool Literal(std::u16string_view word) {
    if (s.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  static int Hex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }
  // Expects the cursor on the opening quote and leaves it after the closing one. Raw control
  // characters below 0x20, unknown escapes and a text that ends before the closing quote all fail.
  bool String(std::u16string& out) {
    if (at >= s.size() || s[at] != u'"') return false;
    ++at;
    out.clear();
    while (at < s.size()) {
      const char16_t c = s[at++];
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (at >= s.size()) return false;
      const char16_t e = s[at++];
      switch (e) {
        case u'"': case u'\\': case u'/': out += e; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'u': {
          if (at + 4 > s.size()) return false;
          int code = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = Hex(s[at + i]);
            if (h < 0) return false;
            code = code * 16 + h;
          }
          at += 4;
          out += char16_t(code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Number(JsonValue& v) {
    const size_t start = at;
    if (at < s.size() && s[at] == u'-') ++at;
    auto digits = [&] {
      const size_t from = at;
      while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') ++at;
      // At least one digit is required at each place this is called, so "-", "1." and "1e+" are
      // refused.
      return at > from;
    };
    if (!digits()) return false;
    if (at < s.size() && s[at] == u'.') {
      ++at;
      if (!digits()) return false;
    }
    if (at < s.size() && (s[at] == u'e' || s[at] == u'E')) {
      ++at;
      if (at < s.size() && (s[at] == u'+' || s[at] == u'-')) ++at;
      if (!digits()) return false;
    }
    v.kind = JsonValue::Kind::Number;
    // The spelling is kept beside the double because Write puts out the text: a long integer such
    // as 12345678901234567890 comes back digit for digit, though the double rounds it.
    v.text = std::u16string(s.substr(start, at - start));
    v.number = std::strtod(Utf16ToUtf8(v.text).c_str(), nullptr);
    return true;
  }
  // Needs a freshly made `v`: members and items are appended without clearing, and "false" leaves
  // the default flag in place. The root has depth 1 and scalars count as a level too, so the limit
  // bounds the recursion here and, for a parsed tree, in Write.
  bool Value(JsonValue& v, int depth) {
    if (depth > kJsonDocumentMaxDepth) return false;
    Blank();
    if (at >= s.size()) return false;
    const char16_t c = s[at];
    if (c == u'{') {
      v.kind = JsonValue::Kind::Object;
      ++at;
      Blank();
      if (at < s.size() && s[at] == u'}') return ++at, true;
      for (;;) {
        Blank();
        std::u16string name;
        if (!String(name)) return false;
        Blank();
        if (at >= s.size() || s[at++] != u':') return false;
        // The member is added first and its value parsed in place. The reference stays good during
        // the call, since the nested parse grows only the child's own lists.
        v.members.emplace_back(std::move(name), JsonValue{});
        if (!Value(v.members.back().second, depth + 1)) return false;
        Blank();
        // After a comma the loop demands another name, so a trailing comma as in {"a":1,} fails in
        // String.
        if (at < s.size() && s[at] == u',') { ++at; continue; }
        return at < s.size() && s[at++] == u'}';
      }
    }
    if (c == u'[') {
      v.kind = JsonValue::Kind::Array;
      ++at;
      Blank();
      if (at < s.size() && s[at] == u']') return ++at, true;
      for (;;) {
        v.items.emplace_back();
        if (!Value(v.items.back(), depth + 1)) return false;
        Blank();
        if (at < s.size() && s[at] == u',') { ++at; continue; }
        return at < s.size() && s[at++] == u']';
      }
    }
    if (c == u'"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    if (Literal(u"true")) return v.kind = JsonValue::Kind::Boolean, v.boolean = true, true;
    if (Literal(u"false")) return v.kind = JsonValue::Kind::Boolean, true;
    if (Literal(u"null")) return v.kind = JsonValue::Kind::Null, true;
    return Number(v);
  }
};

void Write(const JsonValue& v, bool indent, int level, std::u16string& out) {
  auto newline = [&](int l) {
    if (!indent) return;
    out += u'\n';
    out.append(size_t(l) * 2, u' ');
  };
  switch (v.kind) {
    case JsonValue::Kind::Null: out += u"null"; return;
    case JsonValue::Kind::Boolean: out += v.boolean ? u"true" : u"false"; return;
    case JsonValue::Kind::Number: out += v.text; return;
    case JsonValue::Kind::String: out += u'"' + JsonEscapeString(v.text) + u'"'; return;
    case JsonValue::Kind::Array:
      out += u'[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += u',';
        newline(level + 1);
        Write(v.items[i], indent, level + 1, out);
      }
      // Only a filled container puts its closing bracket on a line of its own; an empty one stays
      // "[]" in the indented form too.
      if (!v.items.empty()) newline(level);
      out += u']';
      return;
    case JsonValue::Kind::Object:
      out += u'{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i) out += u',';
        newline(level + 1);
        out += u'"' + JsonEscapeString(v.members[i].first) + (indent ? u"\": " : u"\":");
        Write(v.members[i].second, indent, level + 1, out);
      }
      if (!v.members.empty()) newline(level);
      out += u'}';
      return;
  }
}

}  // namespace

// A linear search in document order, so of duplicate names the first is found. The pointer refers
// into this object's list and ends with it or with a change to that list.
const JsonValue* JsonValue::Member(std::u16string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

bool ParseJsonDocument(std::u16string_view text, JsonValue& out) {
  out = JsonValue{};
  Parser p{text};
  if (!p.Value(out, 1)) {
    out = JsonValue{};
    return false;
  }
  p.Blank();
  // Value stops right after the root, so anything but blanks beyond it, as in "{} x", refuses the
  // whole text.
  if (p.at != text.size()) {
    out = JsonValue{};
    return false;
  }
  return true;
}

std::u16string JsonCompactText(const JsonValue& value) {
  std::u16string out;
  Write(value, false, 0, out);
  return out;
}

std::u16string JsonIndentedText(const JsonValue& value) {
  std::u16string out;
  Write(value, true, 0, out);
  return out;
}
