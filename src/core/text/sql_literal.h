// Texts placed inside SQL statements that the program assembles as text.
//
// Every text that goes between single quotes (a file path, a column name in a types option, a
// delimiter) has each single quote doubled, the standard form of an SQL string literal; every
// name written as an identifier goes between double quotes with each inner double quote
// doubled. Nothing else changes: on Linux a backslash is an ordinary file-name character, so a
// path keeps its backslashes. These helpers serve the analytical engine's statements (sources,
// COPY targets, diff queries) and any other caller that builds SQL text.
#pragma once

#include <string>
#include <string_view>

// The text for use between single quotes: 'o''neil.csv' for o'neil.csv. No quotes are added.
std::u16string SqlSingleQuotedBody(std::u16string_view text);
std::string SqlSingleQuotedBody(std::string_view utf8);  // the same on UTF-8 bytes

// A file path for use between single quotes, as in "read_parquet('" + literal + "')".
inline std::u16string DuckDbPathLiteral(std::u16string_view path) { return SqlSingleQuotedBody(path); }

// The name as a double-quoted identifier: "a""b" for a"b.
std::u16string SqlQuotedIdentifier(std::u16string_view name);
