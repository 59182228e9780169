// The built-in line tokenizers of json, csv and log, and the scanners they share.
//
// Each marks a per-character kind array of one decoded line (first mark wins: every write goes
// through FillTokenRange with "only unmarked"). Kinds they emit:
//
//   kind  json                      csv                       log
//   101   true, false, null
//   201   string value
//   202   number                    number field
//   301                             quoted field
//   302                             comma
//   303                             TRUE, FALSE or NULL field
//   401   object key                                          timestamp
//   402   { } [ ] , :                                         TRACE word
//   403                                                       DEBUG word, pid/tid field
//   404                                                       INFO word, first brace group
//   405                                                       WARN word, IPv4 address
//   406                                                       ERROR word
//   407                                                       FATAL word
#pragma once

#include <cstdint>

inline constexpr int32_t kTokenKeyword = 101;
inline constexpr int32_t kTokenString = 201;
inline constexpr int32_t kTokenNumber = 202;
inline constexpr int32_t kTokenQuotedField = 301;
inline constexpr int32_t kTokenFieldComma = 302;
inline constexpr int32_t kTokenLiteralField = 303;
inline constexpr int32_t kTokenKeyOrTimestamp = 401;
inline constexpr int32_t kTokenPunctuationOrTrace = 402;
inline constexpr int32_t kTokenDebugOrId = 403;
inline constexpr int32_t kTokenInfoOrBraces = 404;
inline constexpr int32_t kTokenWarnOrAddress = 405;
inline constexpr int32_t kTokenError = 406;
inline constexpr int32_t kTokenFatal = 407;

// ASCII letters, digits, underscore and every code of 128 or more.
inline bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 128;
}
// Tab, LF, VT, FF, CR and space.
inline bool IsSpaceChar(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Writes `kind` over [from, to) (clamped to the length); with onlyUnmarked, characters that hold
// a kind already keep it. Answers the number of characters written.
int64_t FillTokenRange(int32_t* kinds, int64_t length, int64_t from, int64_t to, int32_t kind, bool onlyUnmarked);

void TokenizeJsonLine(const char16_t* text, int32_t* kinds, int64_t length);
void TokenizeCsvLine(const char16_t* text, int32_t* kinds, int64_t length);
void TokenizeLogLine(const char16_t* text, int32_t* kinds, int64_t length);

// A number at `position`: optional sign, digits, optional "." and digits (one digit at least),
// optional exponent (an "e" without digits after it fails the whole scan). True with *end after it.
bool ScanNumberAt(const char16_t* text, int64_t length, int64_t position, int64_t* end);
// The text, without spaces at both ends, is exactly one number.
bool IsNumberCell(const char16_t* text, int64_t length);
// "YYYY-MM-DD HH:MM:SS" (or "T" in the middle), then an optional "." and digits: the length
// matched, else 0. Digits are not range-checked.
int64_t MatchIsoTimestampAt(const char16_t* text, int64_t length, int64_t position);
// Four groups of 1 to 3 digits, each at most 255, joined by dots: the length, else 0.
int64_t MatchIPv4At(const char16_t* text, int64_t length, int64_t position);
// No word character right before `start` or at `end`.
bool IsWholeTokenAt(const char16_t* text, int64_t length, int64_t start, int64_t end);
