// SQL text split into coloured tokens for the SQL bar's query field: keywords and functions
// (from two word tables), quoted text, numbers, comments and operators. A single left-to-right
// scan that never rejects input; plain names and whitespace get no token. Any thread, except
// that the word tables are built by the first caller (the GUI thread in practice).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct ThemeConfig;

enum SqlTokenClass : int {
  kSqlTokenKeyword = 101,
  kSqlTokenFunction = 104,
  kSqlTokenQuoted = 201,
  kSqlTokenNumber = 202,
  kSqlTokenComment = 203,
  kSqlTokenOperator = 204,
};

struct SqlToken {
  int64_t start = 0;  // UTF-16 units from 0
  int64_t length = 0;
  int tokenClass = 0;
};

// Builds the keyword and function tables once (repeated calls change nothing).
void InitSqlWordTables();
size_t SqlKeywordCount();
size_t SqlFunctionCount();

// Empties tokens and appends the text's tokens in text order.
void TokenizeSql(std::u16string_view text, std::vector<SqlToken>& tokens);
// tokens holds TokenizeSql(before) on entry and TokenizeSql(after) on return, rescanning only
// from the last token before the first difference to where the scans meet again in the text
// both share at their end (one keystroke in a long query rescans a token or two).
void RetokenizeSql(std::u16string_view before, std::u16string_view after, std::vector<SqlToken>& tokens);

// The colour (red + 256 * green + 65536 * blue) of a token class under the theme: the light
// palette when the background is not 0 and its luminance is 140 or more, else the dark one;
// an unknown class gets the query field's text colour.
int SqlTokenColor(int tokenClass, const ThemeConfig& theme);
