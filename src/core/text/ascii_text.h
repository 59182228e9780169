// ASCII-only case folding and trimming for program-made texts (SQL keywords, option names).
//
// Folding only A-Z/a-z keeps every position unchanged (no character changes its length) and
// never depends on the process locale; other characters compare as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

std::u16string AsciiUpperCopy(std::u16string_view text);
std::u16string AsciiLowerCopy(std::u16string_view text);
// The same over bytes (UTF-8 or any ASCII-compatible text): bytes outside A-Z/a-z stay as they are.
std::string AsciiUpperBytes(std::string_view text);
std::string AsciiLowerBytes(std::string_view text);
bool AsciiEqualIgnoreCase(std::u16string_view a, std::u16string_view b);
// First position >= from where needle occurs ignoring ASCII case, or npos. An empty needle is
// found at from (when from <= size).
size_t AsciiFindIgnoreCase(std::u16string_view haystack, std::u16string_view needle, size_t from = 0);

// Whether the bytes begin with the prefix, ASCII letters compared without case ("FTP://" and
// "ftp://").
bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Without leading and trailing spaces, tabs, CR and LF.
std::u16string_view TrimBlanks(std::u16string_view text);
// Without leading and trailing spaces and tabs (a line's CR or LF stays).
std::u16string_view TrimSpacesAndTabs(std::u16string_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
int AsciiHexDigitValue(char16_t c);
