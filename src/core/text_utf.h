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

// Length in bytes (1 to 4) of the character that starts at bytes[i], looking no further than
// bytes[end - 1]. Well-formed sequences only: C2-DF + 1 continuation, E0-EF + 2 (E0 needs a
// second byte >= A0, ED one <= 9F), F0-F4 + 3 (F0 needs >= 90, F4 <= 8F). Anything else is a
// one-byte character. i must be < end.
int Utf8SequenceLength(const unsigned char* bytes, int64_t i, int64_t end);

// UTF-16 code units that decoding bytes [0, size) yields.
int64_t Utf8DecodedLength(std::string_view bytes);

std::u16string Utf8ToUtf16(std::string_view bytes);
void AppendUtf8AsUtf16(std::u16string& out, std::string_view bytes);

std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);

// Plain ASCII widening/narrowing for literals and protocol keywords (no decoding rules).
std::u16string AsciiToUtf16(std::string_view ascii);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
