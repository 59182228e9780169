// Code-page conversion on glibc iconv: our stand-in for the Windows code-page converters.
//
// Code pages are Windows numbers (1252, 932, 54936 ...); one table maps them to iconv names, and
// code page 0 is the ANSI code page (1252 unless SetAnsiCodePage says otherwise). Unicode code
// pages (65001, 1200, 1201) are not handled here: the program decodes UTF-8 and UTF-16 itself.
//
// Decoding never fails on bad input: a byte that has no character (an undefined byte, a broken
// or cut multi-byte sequence) becomes one U+FFFD per byte, and NUL bytes stay NUL characters.
// In 1252 the five bytes Windows maps to C1 controls (81 8D 8F 90 9D) decode to U+0081 ... and
// encode back, so every byte round-trips. Encoding turns a character without a counterpart into
// "?" and reports the loss. Single-byte code pages use 256-entry tables built once; multi-byte
// ones stream through iconv. Every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform_CodePages {

void SetAnsiCodePage(uint32_t codePage);
uint32_t AnsiCodePage();

// True when this machine can convert the code page (0 counts as the ANSI code page).
bool IsSupported(uint32_t codePage);
bool IsSingleByte(uint32_t codePage);

// false only when the code page is not supported; `out` is replaced.
bool Decode(uint32_t codePage, std::string_view bytes, std::u16string& out);
// false only when the code page is not supported; `out` is replaced, *lossy (when given) tells
// whether any character became "?".
bool Encode(uint32_t codePage, std::u16string_view text, std::string& out, bool* lossy);

// Single-byte code pages: whether byte b stands for a character (the 1252 gaps do not,
// although they round-trip).
bool ByteIsAssigned(uint32_t codePage, unsigned char b);
// Multi-byte code pages: the length (1 to 4) of the well-formed character that starts at
// bytes[0], or 0 when the bytes there form no character (also when the sequence is cut).
int CharacterLength(uint32_t codePage, const unsigned char* bytes, size_t left);

}  // namespace Platform_CodePages
