// The built-in tokenizers of json, csv and log lines; see builtin_tokenizers.h. Each pass is
// linear in the line, except the log's level words (one search per word of the list).
#include "view/highlight/builtin_tokenizers.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/text/ascii_text.h"

namespace {

// Marks each character of a line with a token kind, in an array parallel to the text where 0 means
// unmarked. The JSON and CSV tokenizers walk the line once from left to right, and each branch
// moves the index past what it has consumed. The log tokenizer instead runs several passes over
// the whole line, and their order decides which kind wins where they overlap. The scanners report
// a length or an end position, so that callers can jump over a match, and all writes go through
// FillTokenRange, which clamps the range.
bool EqualsLowerAscii(const char16_t* text, int64_t length, std::u16string_view lower) {
  if (length != int64_t(lower.size())) return false;
  for (int64_t k = 0; k < length; ++k)
    if (AsciiLower(text[k]) != lower[size_t(k)]) return false;
  return true;
}

// The word must be in lower case, because MarkLevelWords looks for it in a lowered copy of the
// line.
struct LevelWord {
  std::u16string_view word;
  int32_t kind;
};
// In the order they are searched: an earlier word wins where two overlap.
constexpr std::array<LevelWord, 10> kLevelWords = {{
    {u"info", kTokenInfoOrBraces},
    {u"information", kTokenInfoOrBraces},
    {u"warn", kTokenWarnOrAddress},
    {u"warning", kTokenWarnOrAddress},
    {u"error", kTokenError},
    {u"err", kTokenError},
    {u"debug", kTokenDebugOrId},
    {u"trace", kTokenPunctuationOrTrace},
    {u"fatal", kTokenFatal},
    {u"critical", kTokenFatal},
}};

void MarkTimestamps(const char16_t* text, int32_t* kinds, int64_t n) {
  for (int64_t p = 0; p + 19 <= n;) {
    const int64_t m = MatchIsoTimestampAt(text, n, p);
    if (m > 0) {
      FillTokenRange(kinds, n, p, p + m, kTokenKeyOrTimestamp, true);
      p += m;
    } else {
      ++p;
    }
  }
}

// Braces are not nested: in "{a{b}c}" the group ends at the first closing brace, so "{a{b}" is
// marked. Without a closing brace nothing is marked, and a timestamp inside the group keeps its
// own kind.
void MarkFirstBraceGroup(const char16_t* text, int32_t* kinds, int64_t n) {
  const std::u16string_view line(text, size_t(n));
  const size_t open = line.find(u'{');
  if (open == std::u16string_view::npos) return;
  const size_t close = line.find(u'}', open + 1);
  if (close == std::u16string_view::npos) return;
  FillTokenRange(kinds, n, int64_t(open), int64_t(close) + 1, kTokenInfoOrBraces, true);
}

// The whole-token test keeps "info" from marking the start of "information"; the longer word is
// then marked by its own entry. The search resumes one character after each hit, whether or not it
// was accepted.
void MarkLevelWords(const std::u16string& lower, int32_t* kinds, int64_t n) {
  for (const LevelWord& level : kLevelWords) {
    const int64_t w = int64_t(level.word.size());
    for (size_t pos = lower.find(level.word); pos != std::u16string::npos; pos = lower.find(level.word, pos + 1))
      if (IsWholeTokenAt(lower.data(), n, int64_t(pos), int64_t(pos) + w))
        FillTokenRange(kinds, n, int64_t(pos), int64_t(pos) + w, level.kind, true);
  }
}

// "pid" or "tid" as a whole token, then ":" or "=", then digits: all of it.
void MarkProcessIds(const std::u16string& lower, int32_t* kinds, int64_t n) {
  for (std::u16string_view word : {std::u16string_view(u"pid"), std::u16string_view(u"tid")}) {
    for (size_t pos = lower.find(word); pos != std::u16string::npos; pos = lower.find(word, pos + 1)) {
      // Both words have three letters, so the separator is expected at start + 3. In "pid=42" that
      // is index 3, the digits end at 6, and all six characters are marked; "pid=" alone is left
      // unmarked.
      const int64_t start = int64_t(pos), sep = start + 3;
      if (!IsWholeTokenAt(lower.data(), n, start, sep)) continue;
      if (sep >= n || (lower[size_t(sep)] != u':' && lower[size_t(sep)] != u'=')) continue;
      int64_t end = sep + 1;
      while (end < n && IsAsciiDigit(lower[size_t(end)])) ++end;
      if (end > sep + 1) FillTokenRange(kinds, n, start, end, kTokenDebugOrId, true);
    }
  }
}

void MarkAddresses(const char16_t* text, int32_t* kinds, int64_t n) {
  for (int64_t p = 0; p < n;) {
    const int64_t m = MatchIPv4At(text, n, p);
    if (m > 0) {
      FillTokenRange(kinds, n, p, p + m, kTokenWarnOrAddress, true);
      p += m;
    } else {
      ++p;
    }
  }
}

}  // namespace

int64_t FillTokenRange(int32_t* kinds, int64_t length, int64_t from, int64_t to, int32_t kind, bool onlyUnmarked) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, length);
  // Kind 0 would mean unmarked, so it is refused rather than used to erase marks.
  if (!kinds || kind == 0 || to <= from) return 0;
  int64_t written = 0;
  for (int64_t k = from; k < to; ++k) {
    if (onlyUnmarked && kinds[k] != 0) continue;
    kinds[k] = kind;
    ++written;
  }
  return written;
}

// Digits on both sides of the point count together, so ".5" and "5." are numbers and "." is not.
// "-1.5e3" ends at 6. On failure *end is left untouched.
bool ScanNumberAt(const char16_t* text, int64_t length, int64_t position, int64_t* end) {
  if (!text || position < 0 || position >= length) return false;
  int64_t i = position;
  if (text[i] == u'+' || text[i] == u'-') ++i;
  int64_t digits = 0;
  while (i < length && IsAsciiDigit(text[i])) ++i, ++digits;
  if (i < length && text[i] == u'.') {
    ++i;
    while (i < length && IsAsciiDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < length && (text[i] == u'e' || text[i] == u'E')) {
    int64_t k = i + 1;
    if (k < length && (text[k] == u'+' || text[k] == u'-')) ++k;
    if (k >= length || !IsAsciiDigit(text[k])) return false;
    while (k < length && IsAsciiDigit(text[k])) ++k;
    i = k;
  }
  if (end) *end = i;
  return true;
}

bool IsNumberCell(const char16_t* text, int64_t length) {
  int64_t b = 0, e = length;
  while (b < e && IsSpaceChar(text[b])) ++b;
  while (e > b && IsSpaceChar(text[e - 1])) --e;
  if (b == e) return false;
  int64_t end = 0;
  // The scan has to use up the trimmed text: " 42 " is a number, but "42 7" stops after 2 of its 4
  // characters and is not.
  return ScanNumberAt(text + b, e - b, 0, &end) && end == e - b;
}

int64_t MatchIsoTimestampAt(const char16_t* text, int64_t length, int64_t position) {
  // At least 19 characters must remain, which lets the shape loop read t[0] to t[18] without
  // further bounds checks.
  if (!text || position < 0 || length - position < 19) return 0;
  const char16_t* t = text + position;
  static constexpr const char* kShape = "dddd-dd-ddTdd:dd:dd";  // d a digit, T a space or "T"
  for (int k = 0; k < 19; ++k) {
    const char want = kShape[k];
    if (want == 'd') {
      if (!IsAsciiDigit(t[k])) return 0;
    } else if (want == 'T') {
      if (t[k] != u' ' && t[k] != u'T') return 0;
    } else if (t[k] != char16_t(want)) {
      return 0;
    }
  }
  int64_t m = 19;
  // The fraction extends the match: ".678" after the seconds gives 19 + 1 + 3 = 23. A point
  // without digits is still included, giving 20.
  if (position + m < length && t[m] == u'.') {
    ++m;
    while (position + m < length && IsAsciiDigit(t[m])) ++m;
  }
  return m;
}

int64_t MatchIPv4At(const char16_t* text, int64_t length, int64_t position) {
  if (!text || position < 0) return 0;
  int64_t i = position;
  for (int group = 0; group < 4; ++group) {
    int value = 0, digits = 0;
    while (i < length && IsAsciiDigit(text[i])) {
      // A fourth digit ends the match before it is added, so value never exceeds 999.
      if (++digits > 3) return 0;
      value = value * 10 + (text[i] - u'0');
      ++i;
    }
    if (digits == 0 || value > 255) return 0;
    if (group < 3) {
      if (i >= length || text[i] != u'.') return 0;
      ++i;
    }
  }
  return i - position;
}

// The edges of the line count as boundaries. Since codes from 128 up are word characters, an
// accented letter touching the word also rejects it.
bool IsWholeTokenAt(const char16_t* text, int64_t length, int64_t start, int64_t end) {
  if (start > 0 && start - 1 < length && IsWordChar(text[start - 1])) return false;
  if (end >= 0 && end < length && IsWordChar(text[end])) return false;
  return true;
}

void TokenizeJsonLine(const char16_t* text, int32_t* kinds, int64_t n) {
  for (int64_t i = 0; i < n;) {
    const char16_t c = text[i];
    if (c == u'"') {
      int64_t j = i + 1;
      while (j < n) {
        if (text[j] == u'\\') {
          // Skipping the escaped character keeps \" from closing the string. A backslash at the
          // very end pushes j one past n, which is why it is clamped after the loop. An unclosed
          // string runs to the end of the line.
          j += 2;
        } else if (text[j++] == u'"') {
          break;
        }
      }
      j = std::min(j, n);
      // Only the next character that is not a space tells a key from a value, so in "a" : 1 the
      // string is a key. A colon on the following line isn't seen.
      int64_t k = j;
      while (k < n && IsSpaceChar(text[k])) ++k;
      FillTokenRange(kinds, n, i, j, k < n && text[k] == u':' ? kTokenKeyOrTimestamp : kTokenString, true);
      i = j;
      continue;
    }
    if (c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u',' || c == u':') {
      FillTokenRange(kinds, n, i, i + 1, kTokenPunctuationOrTrace, true);
      ++i;
      continue;
    }
    // A failed scan falls through to the branches below: "12e" is then consumed as one unmarked
    // word, and a lone "-" is stepped over.
    if (c == u'-' || IsAsciiDigit(c)) {
      int64_t end = 0;
      if (ScanNumberAt(text, n, i, &end)) {
        FillTokenRange(kinds, n, i, end, kTokenNumber, true);
        i = end;
        continue;
      }
    }
    if (IsWordChar(c)) {
      // The whole word is taken before comparing, so "nullable" is not marked for its first four
      // letters.
      int64_t j = i;
      while (j < n && IsWordChar(text[j])) ++j;
      if (EqualsLowerAscii(text + i, j - i, u"true") || EqualsLowerAscii(text + i, j - i, u"false") ||
          EqualsLowerAscii(text + i, j - i, u"null"))
        FillTokenRange(kinds, n, i, j, kTokenKeyword, true);
      i = j;
      continue;
    }
    ++i;
  }
}

// A quote opens a quoted field only where a field starts or right after another quoted one; inside
// an unquoted field it is ordinary text. For "a""b" the doubled quote at index 2 moves j to 4, and
// the closing quote at 5 ends the field at 6.
void TokenizeCsvLine(const char16_t* text, int32_t* kinds, int64_t n) {
  for (int64_t i = 0; i < n;) {
    const char16_t c = text[i];
    if (c == u'"') {
      int64_t j = i + 1;
      while (j < n) {
        if (text[j] != u'"') {
          ++j;
        } else if (j + 1 < n && text[j + 1] == u'"') {
          j += 2;  // a doubled quote stands for one inside the field
        } else {
          ++j;
          break;
        }
      }
      FillTokenRange(kinds, n, i, j, kTokenQuotedField, true);
      i = j;
      continue;
    }
    if (c == u',') {
      FillTokenRange(kinds, n, i, i + 1, kTokenFieldComma, true);
      ++i;
      continue;
    }
    // The current character is not a comma here, so j moves at least one step and the loop can't
    // stall.
    int64_t j = i;
    while (j < n && text[j] != u',') ++j;
    int64_t b = i, e = j;
    while (b < e && IsSpaceChar(text[b])) ++b;
    while (e > b && IsSpaceChar(text[e - 1])) --e;
    if (b < e) {
      if (EqualsLowerAscii(text + b, e - b, u"true") || EqualsLowerAscii(text + b, e - b, u"false") ||
          EqualsLowerAscii(text + b, e - b, u"null")) {
        // The test uses the trimmed field, but the mark covers the field up to the comma,
        // surrounding spaces included.
        FillTokenRange(kinds, n, i, j, kTokenLiteralField, true);
      } else if (IsNumberCell(text + i, j - i)) {
        FillTokenRange(kinds, n, i, j, kTokenNumber, true);
      }
    }
    i = j;
  }
}

void TokenizeLogLine(const char16_t* text, int32_t* kinds, int64_t n) {
  // Earlier passes take precedence: an "error" inside the first brace group keeps the brace kind,
  // because that pass runs before the level words.
  MarkTimestamps(text, kinds, n);
  MarkFirstBraceGroup(text, kinds, n);
  std::u16string lower(text, size_t(n));
  // Lowering one code unit at a time keeps the copy's indices equal to those of the text and of
  // kinds.
  for (char16_t& c : lower) c = AsciiLower(c);
  MarkLevelWords(lower, kinds, n);
  MarkProcessIds(lower, kinds, n);
  MarkAddresses(text, kinds, n);
}
