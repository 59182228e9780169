// UTF-8 <-> UTF-16 conversion, the one place where text crosses the program's edge.
//
// Text is UTF-16 inside the program. Files, SQLite, the JavaScript engine and the analytical
// engine speak UTF-8. Decoding never fails and never stops early:
//   - NUL bytes are ordinary characters and are kept;
//   - every byte that Utf8SequenceLength() treats as a one-byte character but that is not ASCII
//     (a stray continuation byte, C0, C1, F5..FF, a lead byte whose sequence is cut or malformed)
//     becomes exactly one U+FFFD;
//   - a valid 4-byte sequence becomes a surrogate pair.
// So the decoded length of any byte range is what Utf8DecodedLength() counts, and a position
// counted over the bytes always equals the position in the decoded text.
// Encoding turns an unpaired surrogate into U+FFFD (EF BF BD); everything else round-trips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline bool Utf8IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length in bytes (1 to 4) of the character that starts at bytes[i], looking no further than
// bytes[end - 1]. Well-formed sequences only: C2-DF + 1 continuation, E0-EF + 2 (E0 needs a
// second byte >= A0, ED one <= 9F), F0-F4 + 3 (F0 needs >= 90, F4 <= 8F). Anything else is a
// one-byte character. i must be < end. Inline: every scanner of UTF-8 calls it per character.
inline int Utf8SequenceLength(const unsigned char* bytes, int64_t i, int64_t end) {
  const unsigned char b0 = bytes[i];
  if (b0 < 0x80) return 1;
  const int64_t left = end - i;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    return left >= 2 && Utf8IsContinuation(bytes[i + 1]) ? 2 : 1;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 1;
    const unsigned char b1 = bytes[i + 1];
    if (!Utf8IsContinuation(b1) || !Utf8IsContinuation(bytes[i + 2])) return 1;
    if (b0 == 0xE0 && b1 < 0xA0) return 1;
    if (b0 == 0xED && b1 > 0x9F) return 1;
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 1;
    const unsigned char b1 = bytes[i + 1];
    if (!Utf8IsContinuation(b1) || !Utf8IsContinuation(bytes[i + 2]) || !Utf8IsContinuation(bytes[i + 3])) return 1;
    if (b0 == 0xF0 && b1 < 0x90) return 1;
    if (b0 == 0xF4 && b1 > 0x8F) return 1;
    return 4;
  }
  return 1;
}

// UTF-16 code units that decoding bytes [0, size) yields.
int64_t Utf8DecodedLength(std::string_view bytes);
// The number of ASCII bytes that begin `bytes` (all of them when no other byte is there).
int64_t Utf8AsciiPrefixLength(std::string_view bytes);

// The offset of the first byte of bytes[0, size) that decoding turns into a U+FFFD of its own (a
// byte that begins no well-formed sequence), or -1 when the bytes are well-formed UTF-8.
int64_t Utf8FirstInvalid(std::string_view bytes);

// The character that decoding yields for the sequence at bytes[i] (i < end): its code point, or
// U+FFFD for a one-byte character that is not ASCII; *length receives Utf8SequenceLength.
char32_t Utf8DecodeAt(const unsigned char* bytes, int64_t i, int64_t end, int* length);

std::u16string Utf8ToUtf16(std::string_view bytes);
void AppendUtf8AsUtf16(std::u16string& out, std::string_view bytes);

std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);

// Plain ASCII widening/narrowing for literals and protocol keywords (no decoding rules).
std::u16string AsciiToUtf16(std::string_view ascii);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
