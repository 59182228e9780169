// Small text steps shared by the SQL runner's scans: the query with line breaks and tabs made
// spaces outside quotes, which characters are quoted, whole-word keyword search, and the query
// as it is run (trimmed, trailing ";" removed).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// CR, LF and Tab outside quoted parts become spaces; the length does not change.
std::u16string NormalizeSqlWhitespace(std::u16string_view query);
// true for each character inside a single- or double-quoted part, the quotes included.
std::vector<bool> QuotedMask(std::u16string_view query);
// The first position at or after `from` where word (upper case) stands in upper (an upper-cased
// BlankSqlLiterals copy) with no letter, digit or "_" before it and a space after it; npos if none.
size_t FindSqlWord(std::u16string_view upper, std::u16string_view word, size_t from = 0);
// Trimmed, then while it ends in ";" that character removed and the rest trimmed again.
std::u16string TrimSqlQuery(std::u16string_view query);
