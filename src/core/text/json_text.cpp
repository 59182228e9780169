// JSON text helpers: escapes, the cursor scanner and pretty-printer pieces, the favourites array,
// the array-of-objects test and number texts.
#include "core/text/json_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/text/number_text.h"
#include "core/text/encodings/text_decoding.h"
#include "platform/os/files/regular_open.h"

namespace {

bool IsJsonSpace(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r'; }

// Positions count from 1, so the view is indexed one lower. Callers test AtEnd first, as nothing
// here checks the range.
char16_t At(const JsonCursor& c) { return c.text[static_cast<size_t>(c.position - 1)]; }
bool AtEnd(const JsonCursor& c) { return c.position > c.length || c.position < 1; }

void Append(JsonCursor& c, std::u16string_view text) {
  // Without an output the same walk only checks and moves the cursor.
  if (c.output) c.output->append(text);
}

int HexValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

// The code of four hex digits at text[i], or -1 when they are not four hex digits.
int32_t FourHex(std::u16string_view text, size_t i) {
  // Fewer than four characters left is a failure, which keeps the loop below inside the text.
  if (i + 4 > text.size()) return -1;
  int32_t v = 0;
  for (size_t k = 0; k < 4; ++k) {
    int d = HexValue(text[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Decodes the escape whose letter is text[i] (just after a backslash) into out; returns the
// index after it.
size_t DecodeEscape(std::u16string_view text, size_t i, std::u16string& out) {
  // The caller must make sure that a character follows the backslash; both loops that call this
  // test for it first.
  const char16_t e = text[i];
  switch (e) {
    case u'n': case u'N': out += u'\n'; return i + 1;
    case u'r': case u'R': out += u'\r'; return i + 1;
    case u't': case u'T': out += u'\t'; return i + 1;
    case u'b': case u'B': out += u'\b'; return i + 1;
    case u'f': case u'F': out += u'\f'; return i + 1;
    case u'u': case u'U': {
      const int32_t code = FourHex(text, i + 1);
      if (code >= 0) {
        // Each code becomes one UTF-16 unit, so a surrogate pair written as two escapes joins up
        // in the output without special handling.
        out += static_cast<char16_t>(code);
        return i + 5;
      }
      out += e;  // not a code: the letter stands for itself
      return i + 1;
    }
    // The quote, the backslash and the slash are covered here, as is any letter without a meaning
    // of its own.
    default: out += e; return i + 1;
  }
}

}  // namespace

JsonCursor MakeJsonCursor(std::u16string_view text, std::u16string* output) {
  JsonCursor c;
  c.text = text;
  c.length = static_cast<int64_t>(text.size());
  c.output = output;
  return c;
}

std::u16string JsonEscapeString(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.size() + 8);
  for (char16_t ch : text) {
    switch (ch) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (ch < 0x20) {
          out += u"\\u00";
          out += kHex[ch >> 4];
          out += kHex[ch & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::u16string JsonUnquoteString(std::u16string_view literal) {
  if (literal.size() < 2) return {};
  // The first and last characters are dropped without a look at them, so the caller must pass the
  // literal with its quotes.
  std::u16string_view inner = literal.substr(1, literal.size() - 2);
  if (inner.find(u'\\') == std::u16string_view::npos) return std::u16string(inner);
  std::u16string out;
  out.reserve(inner.size());
  size_t i = 0;
  while (i < inner.size()) {
    if (inner[i] != u'\\') {
      out += inner[i++];
    } else if (i + 1 >= inner.size()) {
      break;  // a lone final backslash is dropped
    } else {
      i = DecodeEscape(inner, i + 1, out);
    }
  }
  return out;
}

void JsonSkipWhitespace(JsonCursor& c) {
  while (!AtEnd(c) && IsJsonSpace(At(c))) ++c.position;
}

std::u16string_view JsonPretty_Peek(const JsonCursor& c) {
  if (AtEnd(c)) return {};
  return c.text.substr(static_cast<size_t>(c.position - 1), 1);
}

std::u16string JsonPretty_ReadString(JsonCursor& c) {
  if (AtEnd(c) || At(c) != u'"') {
    c.ok = 0;
    return {};
  }
  // The literal is returned as written, quotes and escapes included, so the pretty-printer can
  // copy it unchanged; JsonUnquoteString gives the decoded value.
  const int64_t start = c.position;
  ++c.position;
  while (!AtEnd(c)) {
    const char16_t ch = At(c);
    if (ch == u'\\') {
      c.position += 2;  // the escaped character never ends the string
      continue;
    }
    ++c.position;
    // The cursor is already past the quote, so the difference is the full length: for "ab" at
    // position 1 it stands at 5, giving 4 characters.
    if (ch == u'"') return std::u16string(c.text.substr(static_cast<size_t>(start - 1), c.position - start));
  }
  c.ok = 0;
  // A backslash as the last character makes the step of two overshoot: in a text of length 3 the
  // cursor lands on 5 and is set back to 4.
  if (c.position > c.length + 1) c.position = c.length + 1;
  return std::u16string(c.text.substr(static_cast<size_t>(start - 1)));
}

std::u16string JsonPretty_ReadScalar(JsonCursor& c) {
  const int64_t start = c.position;
  while (!AtEnd(c)) {
    const char16_t ch = At(c);
    // The token is whatever stands before a delimiter; its spelling as a number or a word is not
    // checked.
    if (ch == u',' || ch == u'}' || ch == u']' || ch == u':' || IsJsonSpace(ch)) break;
    ++c.position;
  }
  // An empty token means that a delimiter stands where a value should be. This is how the
  // pretty-printer refuses "[1,]".
  if (c.position == start) {
    c.ok = 0;
    return {};
  }
  return std::u16string(c.text.substr(static_cast<size_t>(start - 1), c.position - start));
}

void JsonSkipValue(JsonCursor& c) {
  JsonSkipWhitespace(c);
  if (!c.ok) return;
  if (!AtEnd(c) && At(c) == u'"') {
    JsonPretty_ReadString(c);
    return;
  }
  if (AtEnd(c) || (At(c) != u'{' && At(c) != u'[')) {
    JsonPretty_ReadScalar(c);
    return;
  }
  // A counter in place of recursion lets nesting of any depth be skipped without using up the
  // stack. Both kinds of bracket share the one count.
  int64_t depth = 0;
  for (;;) {
    if (AtEnd(c)) {
      c.ok = 0;
      return;
    }
    const char16_t ch = At(c);
    if (ch == u'"') {
      JsonPretty_ReadString(c);  // brackets inside strings do not count
      if (!c.ok) return;
      continue;
    }
    if (ch == u'{' || ch == u'[') ++depth;
    if (ch == u'}' || ch == u']') --depth;
    ++c.position;
    // The first bracket raises the depth to 1, so it falls below 1 just after the bracket that
    // closes the value.
    if (depth < 1) return;
  }
}

int JsonCollectObjectKeys(JsonCursor& c, std::vector<std::u16string>& keys,
                          std::unordered_set<std::u16string>& seen) {
  if (!c.ok) return 0;
  // The cursor must stand on the brace, which is stepped over unread. On success it ends just past
  // the closing brace; on failure the keys gathered so far stay in the list.
  ++c.position;  // the opening brace
  for (;;) {
    JsonSkipWhitespace(c);
    if (!AtEnd(c) && At(c) == u'}') {
      ++c.position;
      return 1;
    }
    if (AtEnd(c) || At(c) != u'"') {
      c.ok = 0;
      return 0;
    }
    std::u16string literal = JsonPretty_ReadString(c);
    if (!c.ok) return 0;
    std::u16string key = JsonUnquoteString(literal);
    // The set takes a copy, so the key can still be moved into the list, which keeps the order of
    // first appearance. As the caller owns the set, several objects can share one list of distinct
    // keys.
    if (seen.insert(key).second) keys.push_back(std::move(key));
    JsonSkipWhitespace(c);
    if (AtEnd(c) || At(c) != u':') {
      c.ok = 0;
      return 0;
    }
    ++c.position;
    JsonSkipValue(c);
    if (!c.ok) return 0;
    JsonSkipWhitespace(c);
    if (!AtEnd(c) && At(c) == u',') {
      ++c.position;
      continue;
    }
    if (!AtEnd(c) && At(c) == u'}') {
      ++c.position;
      return 1;
    }
    c.ok = 0;
    return 0;
  }
}

void JsonPretty_Indent(JsonCursor& c, int64_t depth) {
  if (!c.output) return;
  c.output->push_back(u'\n');
  if (depth > 0) c.output->append(static_cast<size_t>(depth) * 2, u' ');
}

int JsonPretty_Value(JsonCursor& c, int64_t depth) {
  JsonSkipWhitespace(c);
  // An error is sticky: once ok is 0, no later value is read or written.
  if (!c.ok) return 0;
  if (AtEnd(c)) {
    c.ok = 0;
    return 0;
  }
  const char16_t first = At(c);
  // Objects and arrays recurse through this function, so the limit bounds the stack. A scalar is
  // still accepted at the limit, and the error code tells this case from a syntax error.
  if ((first == u'{' || first == u'[') && depth >= kJsonPrettyMaxDepth) {
    c.ok = 0;
    c.error = kJsonNestedTooDeeply;
    return 0;
  }
  switch (first) {
    case u'{': JsonPretty_Object(c, depth); break;
    case u'[': JsonPretty_Array(c, depth); break;
    case u'"': {
      std::u16string literal = JsonPretty_ReadString(c);
      // A literal that failed is not written, but earlier output stays, so the caller must go by
      // the result and not by the text.
      if (c.ok) Append(c, literal);
      break;
    }
    default: {
      std::u16string token = JsonPretty_ReadScalar(c);
      if (c.ok) Append(c, token);
    }
  }
  return static_cast<int>(c.ok);
}

namespace {

// An object or an array, the cursor on its opening bracket: "{}" or "[]" when empty, else each
// member ("name": value) or element on its own line at depth + 1 and the closing bracket on a
// line at depth.
void JsonPretty_Container(JsonCursor& c, int64_t depth, bool object) {
  const char16_t close = object ? u'}' : u']';
  ++c.position;
  JsonSkipWhitespace(c);
  // Only a bracket directly after the opening one makes the short form. After a comma a further
  // member or element is required.
  if (!AtEnd(c) && At(c) == close) {
    ++c.position;
    Append(c, object ? u"{}" : u"[]");
    return;
  }
  Append(c, object ? u"{" : u"[");
  for (;;) {
    std::u16string name;
    if (object) {
      JsonSkipWhitespace(c);
      if (AtEnd(c) || At(c) != u'"') {
        c.ok = 0;
        return;
      }
      name = JsonPretty_ReadString(c);
      if (!c.ok) return;
      JsonSkipWhitespace(c);
      if (AtEnd(c) || At(c) != u':') {
        c.ok = 0;
        return;
      }
      ++c.position;
    }
    JsonPretty_Indent(c, depth + 1);
    if (object) {
      Append(c, name);
      Append(c, u": ");
    }
    // The nested value has set ok, and the error code if there is one, so returning at once is
    // enough.
    if (!JsonPretty_Value(c, depth + 1)) return;
    JsonSkipWhitespace(c);
    if (!AtEnd(c) && At(c) == u',') {
      ++c.position;
      Append(c, u",");
      continue;
    }
    break;
  }
  // Without a comma the matching bracket must follow, so "[1}" and "[1 2]" both fail here.
  if (AtEnd(c) || At(c) != close) {
    c.ok = 0;
    return;
  }
  ++c.position;
  JsonPretty_Indent(c, depth);
  Append(c, object ? u"}" : u"]");
}

}  // namespace

void JsonPretty_Object(JsonCursor& c, int64_t depth) { JsonPretty_Container(c, depth, true); }

void JsonPretty_Array(JsonCursor& c, int64_t depth) { JsonPretty_Container(c, depth, false); }

std::vector<std::u16string> JsonParseStringArrayItems(std::u16string_view text) {
  std::vector<std::u16string> items;
  std::unordered_set<std::u16string> seen;
  size_t b = text.find_first_not_of(u' ');
  // A text that is empty or all blanks stands for an empty array.
  std::u16string_view t = b == std::u16string_view::npos ? std::u16string_view(u"[]")
                                                          : text.substr(b, text.find_last_not_of(u' ') - b + 1);
  size_t i = 0;
  while (i < t.size() && IsJsonSpace(t[i])) ++i;
  if (i >= t.size() || t[i] != u'[') return items;
  ++i;
  // The reading is lenient: blanks and commas are skipped in any number, so ["a" "b",,"c"] gives
  // three items. Whatever was read before something unexpected is kept.
  for (;;) {
    while (i < t.size() && (IsJsonSpace(t[i]) || t[i] == u',')) ++i;
    if (i >= t.size() || t[i] != u'"') break;  // the end, "]" or anything unexpected
    ++i;
    std::u16string item;
    while (i < t.size() && t[i] != u'"') {
      if (t[i] != u'\\') {
        item += t[i++];
      } else if (i + 1 < t.size()) {
        i = DecodeEscape(t, i + 1, item);
      } else {
        // A backslash that ends the text is dropped; stepping over it ends the loop.
        ++i;
      }
    }
    // When the text stops inside an item there is no quote to skip, and the item is kept as far as
    // it goes.
    if (i < t.size()) ++i;  // the closing quote
    // A NUL can never be part of a path; an item holding one is dropped.
    if (!item.empty() && item.find(u'\0') == std::u16string::npos && seen.insert(item).second) {
      items.push_back(std::move(item));
    }
  }
  return items;
}

void JsonParseStringArray(std::u16string_view text) {
  std::vector<std::u16string> items = JsonParseStringArrayItems(text);
  // Either hook may be unset. The list is replaced first so that the bar is drawn from the new
  // one.
  if (G_ReplaceFavoriteFiles) G_ReplaceFavoriteFiles(std::move(items));
  if (G_DrawFavoritesBar) G_DrawFavoritesBar();
}

std::u16string ReadJsonSourceText(const std::string& path, int64_t byteLimit) {
  if (path.empty() || byteLimit < 1) return {};
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return {};
  // A limit far beyond the file is fine; a huge one is read in steps to keep memory bounded.
  std::string bytes;
  char chunk[65536];
  while (static_cast<int64_t>(bytes.size()) < byteLimit) {
    // The last step asks only for what is left of the limit, so the result never exceeds it: with
    // a limit of 512 the first read asks for 512 bytes.
    const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof chunk, byteLimit - bytes.size()));
    const ssize_t n = ::read(fd, chunk, want);
    // A read interrupted by a signal is tried again; any other error ends the loop like the end of
    // the file, and the bytes read until then are used.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (bytes.empty()) return {};
  int64_t mark = 0;
  TextEncodingId encoding =
      DetectTextEncodingFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &mark);
  std::u16string text;
  // The detector sets how many leading bytes to leave out of the decoding. A failed decoding gives
  // the same empty result as a file that can't be opened.
  if (!DecodeBytesWithEncoding(encoding, std::string_view(bytes).substr(static_cast<size_t>(mark)), text)) return {};
  return text;
}

int JsonTextIsArrayOfObjects(const std::string& path) {
  // The start of the file is enough for the test, so a large file costs no more than a small one.
  // The rest of the array is not checked.
  const std::u16string text = ReadJsonSourceText(path, 512);
  if (text.empty()) return 0;
  size_t i = 0;
  while (i < text.size() && IsJsonSpace(text[i])) ++i;
  if (i >= text.size() || text[i] != u'[') return 0;
  ++i;
  while (i < text.size() && IsJsonSpace(text[i])) ++i;
  // Only blanks followed the bracket within the bytes read, which is taken as a yes.
  if (i >= text.size()) return 1;
  return text[i] == u'{' || text[i] == u']' ? 1 : 0;
}

std::u16string FormatThousands(std::u16string_view digits) {
  if (digits.empty()) return u"0";
  std::u16string out;
  out.reserve(digits.size() + digits.size() / 3);
  // The first group holds the one to three digits left over: "1234567" starts with 1 and gives
  // "1,234,567", while six digits start with a full 3, so no comma leads.
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits.substr(0, lead));
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += u',';
    out.append(digits.substr(i, 3));
  }
  return out;
}

std::u16string FormatIntegerThousands(int64_t value) {
  // Negating as unsigned also works for the lowest int64_t, whose magnitude, 9223372036854775808,
  // has no signed counterpart.
  const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  std::u16string digits;
  for (const char c : std::to_string(magnitude)) digits += char16_t(c);
  return (value < 0 ? u"-" : u"") + FormatThousands(digits);
}

size_t JsonFormatNumberAscii(double value, char* out) {
  const double a = std::fabs(value);
  int digits = 0;
  // Counts the digits before the point: 123.456 has 3, which leaves 12 decimals and so 15 digits
  // in all. Values below 1 keep 0, which also keeps log10 away from zero.
  if (a >= 1 && std::isfinite(a)) digits = static_cast<int>(std::floor(std::log10(a))) + 1;
  int decimals = 15 - digits;
  // From 16 digits on the difference is negative, and the number is printed without decimals.
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Neither case can go through the fixed notation and the trimming below. The words get no
  // terminating NUL, so the caller must use the returned length.
  if (!std::isfinite(value)) {
    const char* word = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    const size_t n = std::strlen(word);
    std::memcpy(out, word, n);
    return n;
  }
  const std::to_chars_result printed =
      std::to_chars(out, out + kJsonNumberChars, value, std::chars_format::fixed, decimals);
  size_t n = size_t(printed.ptr - out);
  // Zeros may be cut only after a point, or 1e20 would shrink to "1". So 0.500000000000000 becomes
  // "0.5", and "2." loses its point too.
  if (std::memchr(out, '.', n)) {
    while (n > 0 && out[n - 1] == '0') --n;
    if (n > 0 && out[n - 1] == '.') --n;
  }
  // A tiny negative value such as -1e-20 prints as zeros with a sign and is trimmed to "-0"; it is
  // shown as plain "0".
  if (n == 2 && out[0] == '-' && out[1] == '0') {
    out[0] = '0';
    n = 1;
  }
  return n;
}

std::u16string JsonFormatNumber(double value) {
  char text[kJsonNumberChars];
  const size_t n = JsonFormatNumberAscii(value, text);
  // The characters are all ASCII, so widening them one by one gives valid UTF-16.
  return std::u16string(text, text + n);
}

std::u16string FormatDoubleText(double value, int decimals, int keepPointZero) {
  if (decimals < 0) decimals = 0;
  std::u16string text = FormatDoubleU16(value, decimals);
  std::u16string sign;
  // The sign is set apart because FormatThousands counts every character as a digit: "-123" would
  // become "-,123".
  if (!text.empty() && text[0] == u'-') {
    sign = u"-";
    text.erase(0, 1);
  }
  size_t sep = text.find(u'.');
  // A comma is taken as the decimal separator when there is no point; the result is written with a
  // point either way.
  if (sep == std::u16string::npos) sep = text.find(u',');
  std::u16string integer = sep == std::u16string::npos ? text : text.substr(0, sep);
  std::u16string fraction = sep == std::u16string::npos ? std::u16string() : text.substr(sep + 1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
  if (integer.empty()) integer = u"0";
  // Rounding can leave only zeros of a negative value: "-0.00" comes out as "0".
  if (fraction.empty() && integer.find_first_not_of(u'0') == std::u16string::npos) sign.clear();  // no "-0"
  std::u16string out = sign + FormatThousands(integer);
  if (!fraction.empty()) {
    out += u'.';
    out += fraction;
  } else if (keepPointZero) {
    out += u".0";
  }
  return out;
}
