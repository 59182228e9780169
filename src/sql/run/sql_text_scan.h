// Reading SQL as text, without a parser: the SQL bar's routing test and query runner use these
// to look for keywords and calls, split comma lists, clean up names and point at the place an
// engine error message names.
//
// Positions are UTF-16 characters counted from 1, 0 meaning "none". Keyword tests are
// case-sensitive: callers pass upper-case text (after BlankSqlLiterals) and upper-case words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A copy of the same length in which every character inside a single- or double-quoted part
// (the quotes themselves stay), and LF, CR and Tab outside them, are spaces.
std::u16string BlankSqlLiterals(std::u16string_view query);

// A copy of the same length in which every character of a comment outside quotes is a space, as
// the engine reads comments: "--" up to the end of its line (the line break stays) and "/*" up to
// its matching "*/" (they nest). A string's '' and a name's "" stay inside their quotes. With
// unterminatedAt, the 0-based start of a block comment that never ends (npos when none).
std::u16string BlankSqlComments(std::u16string_view query, size_t* unterminatedAt = nullptr);

// 1 when word occurs with no letter A-Z, digit or "_" touching it on either side, else 0.
int ContainsSqlWord(std::u16string_view text, std::u16string_view word);
// The first place at or after `from` where phrase occurs in text, each space of the phrase
// standing for a run of spaces (" GROUP BY " finds "  GROUP   BY "); npos when none. The length
// of the stretch found goes to *length.
size_t FindSqlPhrase(std::u16string_view text, std::u16string_view phrase, size_t from = 0, size_t* length = nullptr);
// The statement with every LIKE outside quotes and comments written ILIKE (NOT LIKE as NOT ILIKE).
std::u16string SqlLikeAsIlike(std::u16string_view statement);
// 1 when name occurs with nothing of A-Z, 0-9, "_" before it and is followed, after optional
// spaces and tabs, by "(", else 0.
int ContainsSqlCall(std::u16string_view text, std::u16string_view name);

// Empties items and appends the trimmed, non-empty items of a comma list, ignoring commas inside
// parentheses and inside quoted parts.
void SplitSqlListTopLevel(std::u16string_view text, std::vector<std::u16string>& items);

// CR, LF and Tab become spaces; trimmed; one pair of surrounding double or single quotes removed;
// trimmed again.
std::u16string UnquoteSqlName(std::u16string_view text);

// The engine's message as it reads for the query the user wrote, not for the statement that ran:
// its "LINE n: ..." context and caret lines (they quote the rewritten statement) go, and each
// source expression it names (read_csv(...), read_parquet(...), read_json(...)) reads `table`.
std::u16string SqlErrorForUserQuery(std::u16string_view errorText, std::u16string_view table);

// Where the engine's error message points in the query: a quoted name that occurs in the query,
// else the column of the message's "^" marker. Both 0 when nothing is found.
void LocateSqlErrorInQuery(std::u16string_view query, std::u16string_view errorText, int& position, int& length);
