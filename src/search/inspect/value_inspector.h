// The analysis behind the value inspector: one value read, in a fixed order, as a JSON Web
// Token, a JSON document (also one stored as an escaped string), a Unix epoch time, and as URL
// encoded, Base64 or hexadecimal text, with one primary kind chosen. Headless; the window shows
// the record this fills. Nothing is verified: a token's signature is only measured.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/inspect/json_document.h"

inline constexpr int kInspectPlain = 0;
inline constexpr int kInspectJwt = 1;
inline constexpr int kInspectJson = 2;
inline constexpr int kInspectEncoded = 3;
inline constexpr int kInspectTimestamp = 4;

struct InspectorResult {
  std::u16string rawValue;
  int64_t utf8Bytes = 0;
  int64_t characters = 0;

  // Where the value came from, set by the inspector window after the analysis: a CSV cell's
  // document row and data column (row 0 is the header line) and its column's name; -1 and ""
  // for a text selection.
  int64_t row = -1, column = -1;
  std::u16string columnName;
  int csvCell = 0;

  int isJwt = 0, isJson = 0, isBase64 = 0, isUrlEncoded = 0, isHex = 0, isTimestamp = 0;

  std::u16string jwtAlg, jwtTyp, jwtKid, jwtHeaderJson;
  std::u16string jwtIss, jwtSub, jwtAud, jwtJti;
  int64_t jwtExp = 0, jwtNbf = 0, jwtIat = 0;
  std::u16string jwtExpText, jwtNbfText, jwtIatText;
  std::u16string jwtPayloadJson;
  std::vector<std::u16string> jwtOtherClaims;  // "name: value"

  std::u16string jsonText;  // indented
  JsonValue jsonDocument;

  std::u16string base64Text;
  int base64Printable = 0;

  std::u16string urlText;

  std::u16string hexDump;   // "48 69"
  std::u16string hexAscii;  // "Hi"

  int timestampValid = 0;
  int64_t epochSeconds = 0, epochMilliseconds = 0;
  std::u16string isoText, plainText, relativeText, interpretation;

  int primaryKind = kInspectPlain;
};

// Clears the record and fills it; 1.
int InspectValue(std::u16string_view value, InspectorResult& result);
// Releases what the record holds (its parsed document and lists) and clears it.
void FreeInspectorResult(InspectorResult& result);

// The detectors, in the order InspectValue runs them; each answers 1 when it recognised the
// value and filled its fields.
int DecodeJwt(std::u16string_view value, InspectorResult& result);
int InspectJson(std::u16string_view value, InspectorResult& result);
// `nowSeconds` is the current UTC time the relative text is measured from.
int DescribeTimestamp(std::u16string_view value, InspectorResult& result, int64_t nowSeconds);
int DetectUrlEncodedValue(std::u16string_view value, InspectorResult& result);
int InspectBase64(std::u16string_view value, InspectorResult& result);
int InspectHexString(std::u16string_view value, InspectorResult& result);

// "-" to "+", "_" to "/", then "=" until the length is a multiple of 4.
std::u16string Base64UrlToBase64(std::u16string_view text);
// The Base64 text (either alphabet; tabs and line breaks skipped; the end counts as padding)
// decoded and read as UTF-8. *printable (when given) tells whether at least 75 % of the bytes
// are text bytes; a text of blanks answers "" and leaves it untouched.
std::u16string DecodeBase64ToText(std::u16string_view text, int* printable);
