// The analysis behind the value inspector; see value_inspector.h.
#include "search/inspect/value_inspector.h"

#include <ctime>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"

namespace {

// Tests one text value against several readings (JWT, JSON, Unix time, percent-encoding, Base64,
// hex) and records in an InspectorResult each that fits. InspectValue clears the result and runs
// the detectors over the same text; each sets its own flag and fields and returns 1 on a match.
// Several flags can be set at once, so a fixed ranking at the end picks the primary kind. The
// order of the calls matters for Base64, which looks at the flag the JWT step leaves. The JSON
// parser and its indented writer serve both the JWT and the JSON step.
constexpr int64_t kEpochLow = 946684800;    // 2000-01-01T00:00:00Z
constexpr int64_t kEpochHigh = 2524608000;  // 2050-01-01T00:00:00Z

// Gives an empty text when the time cannot be broken down. `pattern` must produce fewer than 64
// bytes, as strftime returns 0 for a longer result and the text is then empty as well.
std::u16string FormatUtc(int64_t seconds, const char* pattern) {
  const time_t t = time_t(seconds);
  struct tm parts {};
  if (!gmtime_r(&t, &parts)) return {};
  char text[64];
  const size_t n = strftime(text, sizeof text, pattern, &parts);
  return Utf8ToUtf16(std::string_view(text, n));
}

// A string gives its bare value, any other kind its compact JSON: an "aud" of ["a", "b"] shows as
// ["a","b"].
std::u16string TextOf(const JsonValue& v) {
  return v.kind == JsonValue::Kind::String ? v.text : JsonCompactText(v);
}

void StoreString(const JsonValue& object, std::u16string_view name, std::u16string& to) {
  const JsonValue* v = object.Member(name);
  if (v && v->kind == JsonValue::Kind::String) to = v->text;
}

// Leaves both targets untouched unless the member is a number inside the bounds. The bounds keep
// the cast to int64_t defined, also for a number like 1e999 that strtod turned into infinity. A
// fraction is cut off: 1700000000.9 is stored as 1700000000.
void StoreTime(const JsonValue& object, std::u16string_view name, int64_t& seconds, std::u16string& text) {
  const JsonValue* v = object.Member(name);
  if (!v || v->kind != JsonValue::Kind::Number || !(v->number > -1e15 && v->number < 1e15)) return;
  seconds = int64_t(v->number);
  text = FormatUtc(seconds, "%Y-%m-%d %H:%M:%S UTC");
}

// A token part decoded to a JSON object; false when it is not one.
bool DecodePart(std::u16string_view part, JsonValue& out) {
  const std::u16string text = DecodeBase64ToText(Base64UrlToBase64(part), nullptr);
  return !text.empty() && ParseJsonDocument(text, out) && out.kind == JsonValue::Kind::Object;
}

// Takes the digits of both alphabets, the standard "+" and "/" and the URL form "-" and "_"; a
// caller that wants only one of them has to refuse the others itself, as InspectBase64 does.
int Base64Digit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+' || c == u'-') return 62;
  if (c == u'/' || c == u'_') return 63;
  return -1;
}

int HexDigit(char16_t c) { return AsciiHexDigitValue(c); }

}  // namespace

// Swaps the two URL-form digits and pads to a multiple of four: "YWI" becomes "YWI=", and text
// whose length already fits gets no padding.
std::u16string Base64UrlToBase64(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c == u'-') c = u'+';
    else if (c == u'_') c = u'/';
  }
  while (out.size() % 4 != 0) out += u'=';
  return out;
}

// Decoding ends quietly at the first "=" or foreign character, and what was read up to there is
// the result. For blank text `printable` is not written, so the caller sets it beforehand.
std::u16string DecodeBase64ToText(std::u16string_view text, int* printable) {
  const std::u16string_view t = TrimBlanks(text);
  if (t.empty()) return {};
  std::string bytes;
  bytes.reserve(t.size() * 3 / 4 + 3);
  uint32_t bits = 0;
  int count = 0;
  for (const char16_t c : t) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (c == u'=') break;
    const int d = Base64Digit(c);
    if (d < 0) break;
    // Four digits of 6 bits fill 24 bits, which leave as three bytes, highest first.
    bits = bits << 6 | uint32_t(d);
    if (++count == 4) {
      bytes += char(bits >> 16 & 0xFF);
      bytes += char(bits >> 8 & 0xFF);
      bytes += char(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two digits left over hold 12 bits, one byte and 4 spare bits; three hold 18 bits, two bytes
  // and 2 spare bits. "TWE=" leaves 19, 22, 4, together 79236: shifted by 10 that is 77 ("M"),
  // shifted by 2 its low byte is 97 ("a"). A single digit left over is too little for a byte and
  // is dropped.
  if (count == 2) bytes += char(bits >> 4 & 0xFF);
  if (count == 3) {
    bytes += char(bits >> 10 & 0xFF);
    bytes += char(bits >> 2 & 0xFF);
  }
  if (bytes.empty()) {
    if (printable) *printable = 0;
    return {};
  }
  int64_t good = 0;
  for (const char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    // Bytes from 128 up count as good, so UTF-8 text in other scripts passes.
    good += (b >= 32 && b <= 126) || b == 9 || b == 10 || b == 13 || b >= 128;
  }
  // The percentage is a whole number: 3 good bytes of 4 give 75 and pass, 2 of 3 give 66 and do
  // not.
  if (printable) *printable = good * 100 / int64_t(bytes.size()) >= 75 ? 1 : 0;
  return Utf8ToUtf16(bytes);
}

// Requires exactly two points, three parts of at least 4 characters, a header and a payload that
// decode to JSON objects, and a string "alg". The signature is only measured, not verified, so a
// match tells the form of the token and not that it is genuine.
int DecodeJwt(std::u16string_view value, InspectorResult& r) {
  const std::u16string_view t = TrimBlanks(value);
  const size_t first = t.find(u'.');
  if (first == std::u16string_view::npos) return 0;
  const size_t second = t.find(u'.', first + 1);
  if (second == std::u16string_view::npos || t.find(u'.', second + 1) != std::u16string_view::npos) return 0;
  const std::u16string_view head = t.substr(0, first), body = t.substr(first + 1, second - first - 1),
                            signature = t.substr(second + 1);
  if (head.size() < 4 || body.size() < 4 || signature.size() < 4) return 0;
  JsonValue header;
  if (!DecodePart(head, header)) return 0;
  const JsonValue* alg = header.Member(u"alg");
  if (!alg || alg->kind != JsonValue::Kind::String) return 0;
  // The header fields are stored before the payload is decoded, so they can be filled although the
  // result is 0; isJwt, set last, tells whether the token as a whole was accepted.
  r.jwtAlg = alg->text;
  StoreString(header, u"typ", r.jwtTyp);
  StoreString(header, u"kid", r.jwtKid);
  r.jwtHeaderJson = JsonIndentedText(header);
  JsonValue payload;
  if (!DecodePart(body, payload)) return 0;
  StoreString(payload, u"iss", r.jwtIss);
  StoreString(payload, u"sub", r.jwtSub);
  StoreString(payload, u"jti", r.jwtJti);
  if (const JsonValue* aud = payload.Member(u"aud")) r.jwtAud = TextOf(*aud);
  StoreTime(payload, u"exp", r.jwtExp, r.jwtExpText);
  StoreTime(payload, u"nbf", r.jwtNbf, r.jwtNbfText);
  StoreTime(payload, u"iat", r.jwtIat, r.jwtIatText);
  static const std::u16string_view known[] = {u"iss", u"sub", u"aud", u"exp", u"nbf", u"iat", u"jti"};
  for (const auto& [name, v] : payload.members) {
    bool isKnown = false;
    for (const std::u16string_view k : known) isKnown = isKnown || name == k;
    // Claims without a field of their own are listed in payload order as "name: value", so that
    // none is lost from view.
    if (!isKnown) r.jwtOtherClaims.push_back(name + u": " + TextOf(v));
  }
  r.jwtPayloadJson = JsonIndentedText(payload);
  r.isJwt = 1;
  return 1;
}

// Accepts only an object or an array at the root; a bare number, word or quoted text is valid JSON
// but returns 0 here.
int InspectJson(std::u16string_view value, InspectorResult& r) {
  std::u16string t(TrimBlanks(value));
  if (t.empty()) return 0;
  JsonValue document;
  // A document as it stands first (its strings may hold \" of their own), then one stored as an
  // escaped string.
  const bool plainDocument = (t.front() == u'{' || t.front() == u'[') && ParseJsonDocument(t, document);
  if (!plainDocument) {
    // The failed text is tried again as an escaped string if it stands in quotes or holds \"
    // somewhere. Both "{\"a\":1}" with its outer quotes and {\"a\":1} without them come out as
    // {"a":1}.
    document = JsonValue{};
    const bool quoted = t.size() >= 2 && t.front() == u'"' && t.back() == u'"';
    if (quoted || t.find(u"\\\"") != std::u16string::npos) {
      std::u16string plain;
      for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != u'\\' || i + 1 >= t.size()) {
          plain += t[i];
          continue;
        }
        const char16_t e = t[++i];
        plain += e == u'n' ? u'\n' : e == u't' ? u'\t' : e == u'r' ? u'\r' : e;
      }
      // The outer quotes go only after unescaping, and the blanks inside them are trimmed so that
      // the bracket test below sees the first real character.
      if (plain.size() >= 2 && plain.front() == u'"' && plain.back() == u'"') plain = plain.substr(1, plain.size() - 2);
      t = std::u16string(TrimBlanks(plain));
    }
    if (t.empty() || (t.front() != u'{' && t.front() != u'[') || !ParseJsonDocument(t, document)) return 0;
  }
  // The text is written before the document is moved into the result, since the move empties the
  // local tree.
  r.isJson = 1;
  r.jsonText = JsonIndentedText(document);
  r.jsonDocument = std::move(document);
  return 1;
}

// `nowSeconds` comes from the caller, so the relative text depends on the arguments alone.
int DescribeTimestamp(std::u16string_view value, InspectorResult& r, int64_t nowSeconds) {
  const std::u16string_view t = TrimBlanks(value);
  // The cap of 17 characters also keeps `n` well inside int64_t.
  if (t.empty() || t.size() > 17) return 0;
  int points = 0;
  int64_t n = 0;
  for (const char16_t c : t) {
    if (c == u'.') {
      if (++points > 1) return 0;
      continue;
    }
    if (c < u'0' || c > u'9') return 0;
    // Only digits before the point enter `n`; a fraction is checked for form and otherwise
    // ignored.
    if (!points) n = n * 10 + (c - u'0');
  }
  const size_t len = t.size();
  int64_t seconds = 0, millis = 0;
  // Length and range together choose the unit. 1700000000 has 10 digits and is read as seconds,
  // 1700000000000 has 13 and is read as milliseconds, and 1700000000000000 has 16 and is read as
  // microseconds; each gives the same epochSeconds.
  if (len >= 9 && len <= 11 && n >= kEpochLow && n <= kEpochHigh) {
    seconds = n, millis = n * 1000;
    r.interpretation = u"Plausible Unix Epoch Seconds (Years 2000-2050)";
  } else if (len >= 12 && len <= 14 && n >= kEpochLow * 1000 && n <= kEpochHigh * 1000) {
    seconds = n / 1000, millis = n;
    r.interpretation = u"Plausible Unix Epoch Milliseconds (Years 2000-2050)";
  } else if (len >= 15 && len <= 17 && n / 1000000 >= kEpochLow && n / 1000000 <= kEpochHigh) {
    seconds = n / 1000000, millis = n / 1000;
    r.interpretation = u"Plausible Unix Epoch Microseconds (Years 2000-2050)";
  } else {
    return 0;
  }
  r.timestampValid = 1;
  r.epochSeconds = seconds;
  r.epochMilliseconds = millis;
  r.isoText = FormatUtc(seconds, "%Y-%m-%dT%H:%M:%SZ");
  r.plainText = FormatUtc(seconds, "%Y-%m-%d %H:%M:%S");
  const int64_t d = seconds - nowSeconds;
  auto str = [](int64_t v) { return Utf8ToUtf16(std::to_string(v)); };
  // Less than a minute either way is "just now"; beyond that the division cuts down to whole
  // units, so 150 seconds back reads "2 minutes ago" and 90000 seconds ahead "in 1 days".
  if (d > -60 && d < 60) r.relativeText = u"just now";
  else if (d < 0 && -d < 3600) r.relativeText = str(-d / 60) + u" minutes ago";
  else if (d < 0 && -d < 86400) r.relativeText = str(-d / 3600) + u" hours ago";
  else if (d < 0) r.relativeText = str(-d / 86400) + u" days ago";
  else if (d < 3600) r.relativeText = u"in " + str(d / 60) + u" minutes";
  else if (d < 86400) r.relativeText = u"in " + str(d / 3600) + u" hours";
  else r.relativeText = u"in " + str(d / 86400) + u" days";
  r.isTimestamp = 1;
  return 1;
}

int DetectUrlEncodedValue(std::u16string_view value, InspectorResult& r) {
  if (value.find(u'%') == std::u16string_view::npos) return 0;
  const std::string bytes = Utf16ToUtf8(value);
  std::string decoded;
  decoded.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // An escape needs two hex digits after the "%"; otherwise the sign is copied as it stands, so
    // "100%" comes through unchanged.
    const int hi = bytes[i] == '%' && i + 2 < bytes.size() ? HexDigit(char16_t(bytes[i + 1])) : -1;
    const int lo = hi >= 0 ? HexDigit(char16_t(bytes[i + 2])) : -1;
    if (lo < 0) {
      decoded += bytes[i];
      continue;
    }
    decoded += char(hi * 16 + lo);
    i += 2;
  }
  // The bytes are converted only when all are gathered, because one character can span several
  // escapes: "%C3%A9" is a single "é".
  std::u16string text = Utf8ToUtf16(decoded);
  // An unchanged text had no escape that decoded to something else, so a stray "%" alone does not
  // count as encoding.
  if (text == value) return 0;
  r.isUrlEncoded = 1;
  r.urlText = std::move(text);
  return 1;
}

int InspectBase64(std::u16string_view value, InspectorResult& r) {
  const std::u16string_view t = TrimBlanks(value);
  // Short words would often pass as Base64, hence the minimum of 8 characters and the full groups
  // of four.
  if (t.size() < 8 || t.size() % 4 != 0 || r.isJwt) return 0;
  for (const char16_t c : t)
    if (c != u'=' && (Base64Digit(c) < 0 || c == u'-' || c == u'_')) return 0;
  int printable = 0;
  std::u16string text = DecodeBase64ToText(t, &printable);
  // Decoded bytes that are mostly unprintable are no match, which keeps many ordinary words of
  // fitting length out.
  if (text.empty() || !printable) return 0;
  r.isBase64 = 1;
  r.base64Text = std::move(text);
  r.base64Printable = printable;
  return 1;
}

int InspectHexString(std::u16string_view value, InspectorResult& r) {
  const std::u16string_view t = TrimBlanks(value);
  if (t.size() < 4 || t.size() % 2 != 0) return 0;
  for (const char16_t c : t)
    if (HexDigit(c) < 0) return 0;
  r.isHex = 1;
  r.hexDump.clear();
  r.hexAscii.clear();
  for (size_t i = 0; i < t.size(); i += 2) {
    if (i) r.hexDump += u' ';
    r.hexDump.append(t.substr(i, 2));
    // Each pair of digits is one byte: "48690a" gives the dump "48 69 0a" and the text "Hi.", a
    // point standing for each byte outside 32 to 126.
    const int byte = HexDigit(t[i]) * 16 + HexDigit(t[i + 1]);
    r.hexAscii += byte >= 32 && byte <= 126 ? char16_t(byte) : u'.';
  }
  return 1;
}

int InspectValue(std::u16string_view value, InspectorResult& r) {
  // Starting from an empty result matters because a detector that does not match leaves its flag
  // as it was, and an old match would show through.
  r = InspectorResult{};
  r.rawValue = std::u16string(value);
  r.utf8Bytes = int64_t(Utf16ToUtf8(value).size());
  r.characters = int64_t(value.size());
  DecodeJwt(value, r);
  InspectJson(value, r);
  DescribeTimestamp(value, r, int64_t(time(nullptr)));
  DetectUrlEncodedValue(value, r);
  InspectBase64(value, r);
  InspectHexString(value, r);
  // The more specific reading wins: "1700000000" is both a timestamp and an even run of hex
  // digits, and is shown as a timestamp while isHex stays set.
  r.primaryKind = r.isJwt         ? kInspectJwt
                  : r.isJson      ? kInspectJson
                  : r.isTimestamp ? kInspectTimestamp
                  : r.isUrlEncoded || r.isBase64 || r.isHex ? kInspectEncoded
                                                            : kInspectPlain;
  return 1;
}

// Assigning an empty result lets go of the strings and the JSON tree; the object can be used
// again, and a second call does no harm.
void FreeInspectorResult(InspectorResult& result) { result = InspectorResult{}; }
