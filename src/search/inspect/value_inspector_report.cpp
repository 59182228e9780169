// The value inspector's texts; see value_inspector_report.h.
#include "search/inspect/value_inspector_report.h"

#include "core/text/number_text.h"

namespace {

// Turns an analysed value's record into the strings and rows a window can show, without changing
// the record. The texts follow the detector flags, which are independent of each other: one value
// can tick several formats, and its primary kind is not consulted here. Rows and columns are
// stored from zero and shown from one. The token's extra claims arrive as joined text and are
// split again into name and value, while the JSON outline is built by recursion into the caller's
// list.
std::u16string Num(int64_t n) { return FormatIntU16(n); }

// Moves both ends inwards over plain spaces only; tabs and line breaks stay. In a text of spaces
// the ends meet and the result is empty.
std::u16string TrimSpaces(const std::u16string& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] == u' ') ++from;
  while (to > from && text[to - 1] == u' ') --to;
  return text.substr(from, to - from);
}

}  // namespace

std::u16string InspectorWindowTitle(const InspectorResult& r) {
  if (r.csvCell) return u"Smart Value Inspector (Row " + Num(r.row + 1) + u", Col: " + r.columnName + u")";
  return u"Smart Value Inspector (Text Selection)";
}

std::u16string InspectorInfoLine(const InspectorResult& r) {
  std::u16string line;
  // The cell part is a prefix to the length part, which a text selection shows alone. Stored
  // column 2 reads Slot 3.
  if (r.csvCell)
    line = u"CSV Cell: Row " + Num(r.row + 1) + u" | " + r.columnName + u" (Slot " + Num(r.column + 1) + u") | ";
  return line + u"Length: " + Num(r.characters) + u" chars (" + Num(r.utf8Bytes) + u" bytes UTF-8)";
}

std::u16string InspectorOverviewText(const InspectorResult& r) {
  std::u16string t = u"=== Smart Value Analysis ===\r\n\r\nRaw Value: " + r.rawValue + u"\r\n\r\nDetected Formats:\r\n";
  if (r.isJwt) {
    t += u"  [x] JSON Web Token (JWT) - Algorithm: " + r.jwtAlg + u"\r\n";
    if (!r.jwtIss.empty()) t += u"      Issuer (iss):   " + r.jwtIss + u"\r\n";
    if (!r.jwtSub.empty()) t += u"      Subject (sub):  " + r.jwtSub + u"\r\n";
    // Tests the text rather than jwtExp, whose default of 0 could not tell a missing claim from a
    // time of 0.
    if (!r.jwtExpText.empty()) t += u"      Expires (exp):  " + r.jwtExpText + u"\r\n";
  } else {
    t += u"  [ ] JSON Web Token (JWT)\r\n";
  }
  t += r.isJson ? u"  [x] Structured JSON Document / Escaped String\r\n" : u"  [ ] JSON Document\r\n";
  if (r.isTimestamp) {
    t += u"  [x] Epoch Timestamp: " + r.interpretation + u"\r\n";
    t += u"      UTC Time:   " + r.isoText + u"\r\n";
    t += u"      Local Time: " + r.plainText + u" (" + r.relativeText + u")\r\n";
  } else {
    t += u"  [ ] Epoch Timestamp\r\n";
  }
  t += r.isUrlEncoded ? u"  [x] URL-Encoded String -> " + r.urlText + u"\r\n" : u"  [ ] URL-Encoded\r\n";
  t += r.isBase64 ? u"  [x] Base64 Encoded Text -> " + r.base64Text + u"\r\n" : u"  [ ] Base64 Encoded\r\n";
  t += r.isHex ? u"  [x] Hexadecimal Byte String -> ASCII: " + r.hexAscii + u"\r\n"
               : u"  [ ] Hexadecimal Byte String\r\n";
  return t;
}

std::u16string InspectorJwtHeaderLine(const InspectorResult& r) {
  return u"Header: Alg=" + r.jwtAlg + u", Typ=" + r.jwtTyp + u", Kid=" + r.jwtKid;
}

std::vector<std::pair<std::u16string, std::u16string>> InspectorClaimRows(const InspectorResult& r) {
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  if (!r.isJwt) {
    rows.emplace_back(u"(Not a JWT)", u"Value does not match 3-part base64url JSON signature");
    return rows;
  }
  // Each entry pairs the text that decides whether the row appears with the text shown. They
  // differ for exp, where the shown text still reads " (0)" when the claim is missing, so the test
  // must use the bare one. The value member refers into the record and copies nothing.
  const struct {
    const char16_t* claim;
    const std::u16string& value;
    std::u16string shown;
  } named[] = {{u"iss (Issuer)", r.jwtIss, r.jwtIss},
               {u"sub (Subject)", r.jwtSub, r.jwtSub},
               {u"aud (Audience)", r.jwtAud, r.jwtAud},
               {u"exp (Expires)", r.jwtExpText, r.jwtExpText + u" (" + Num(r.jwtExp) + u")"},
               {u"nbf (Not Before)", r.jwtNbfText, r.jwtNbfText},
               {u"iat (Issued At)", r.jwtIatText, r.jwtIatText},
               {u"jti (JWT ID)", r.jwtJti, r.jwtJti}};
  for (const auto& n : named)
    if (!n.value.empty()) rows.emplace_back(n.claim, n.shown);
  for (const std::u16string& other : r.jwtOtherClaims) {
    // Splits at the first colon, so later ones stay in the value: "scope: a:b" gives "scope" and
    // "a:b".
    const size_t colon = other.find(u':');
    if (colon == std::u16string::npos) {
      rows.emplace_back(TrimSpaces(other), u"");
      continue;
    }
    rows.emplace_back(TrimSpaces(other.substr(0, colon)), TrimSpaces(other.substr(colon + 1)));
  }
  return rows;
}

std::u16string InspectorDecodedText(const InspectorResult& r) {
  std::u16string t = u"=== Decoded Representations ===\r\n\r\n";
  if (r.isUrlEncoded) t += u"[URL Decoded]:\r\n" + r.urlText + u"\r\n\r\n";
  if (r.isBase64) t += u"[Base64 Decoded (UTF-8)]:\r\n" + r.base64Text + u"\r\n\r\n";
  if (r.isHex) {
    t += u"[Hex Decoded (ASCII)]:\r\n" + r.hexAscii + u"\r\n\r\n";
    t += u"[Hex Byte Dump]:\r\n" + r.hexDump + u"\r\n\r\n";
  }
  // Has to name each flag that adds a section above; otherwise this line would appear beneath a
  // decoded text.
  if (!r.isUrlEncoded && !r.isBase64 && !r.isHex) t += u"No special encoding (Base64 / URL / Hex) detected.\r\n";
  return t;
}

std::u16string InspectorTimestampText(const InspectorResult& r) {
  std::u16string t = u"=== Timestamp & Date Analysis ===\r\n\r\n";
  if (!r.isTimestamp) {
    return t + u"Raw Value: " + r.rawValue + u"\r\n\r\n" + u"Value is not in plausible Unix Epoch range (2000-2050).\r\n";
  }
  t += u"Interpreted Format: " + r.interpretation + u"\r\n\r\n";
  t += u"  UTC ISO-8601:     " + r.isoText + u"\r\n";
  t += u"  Local Time:       " + r.plainText + u"\r\n";
  t += u"  Relative Time:    " + r.relativeText + u"\r\n";
  t += u"  Epoch Seconds:    " + Num(r.epochSeconds) + u"\r\n";
  t += u"  Epoch Millis:     " + Num(r.epochMilliseconds) + u"\r\n\r\n";
  return t + u"Raw Numeric Value:  " + r.rawValue + u"\r\n";
}

std::u16string InspectorCopyDecodedText(const InspectorResult& r) {
  // Each of these steps needs both the flag and a text, so a recognised format with nothing to
  // show falls through to the next. A value recognised only as hexadecimal is copied raw.
  if (r.isJson && !r.jsonText.empty()) return r.jsonText;
  if (r.isJwt && !r.jwtPayloadJson.empty()) return r.jwtPayloadJson;
  if (r.isUrlEncoded && !r.urlText.empty()) return r.urlText;
  if (r.isBase64 && !r.base64Text.empty()) return r.base64Text;
  if (r.isTimestamp) return r.isoText;
  return r.rawValue;
}

void JsonInspectorTreeItems(const JsonValue& v, const std::u16string& label, int depth, std::vector<JsonTreeItem>& out) {
  // The limit is inclusive: an item at exactly kJsonDocumentMaxDepth is listed, and those one
  // level deeper are dropped. This also bounds the recursion.
  if (depth > kJsonDocumentMaxDepth) return;
  switch (v.kind) {
    case JsonValue::Kind::Object:
      // The parent goes in before its members, because order and depth are all that ties a line to
      // its parent in the flat list.
      out.push_back({label + u" { }", depth});
      for (const auto& [name, member] : v.members) JsonInspectorTreeItems(member, name, depth + 1, out);
      return;
    case JsonValue::Kind::Array:
      // The count is the array's full size, even where the depth limit keeps its elements out.
      out.push_back({label + u" [ " + Num(int64_t(v.items.size())) + u" items ]", depth});
      for (size_t i = 0; i < v.items.size(); ++i)
        JsonInspectorTreeItems(v.items[i], u"[" + Num(int64_t(i)) + u"]", depth + 1, out);
      return;
    case JsonValue::Kind::String: out.push_back({label + u": \"" + v.text + u"\"", depth}); return;
    case JsonValue::Kind::Number: out.push_back({label + u": " + v.text, depth}); return;
    case JsonValue::Kind::Boolean: out.push_back({label + (v.boolean ? u": true" : u": false"), depth}); return;
    case JsonValue::Kind::Null: out.push_back({label + u": null", depth}); return;
  }
}
