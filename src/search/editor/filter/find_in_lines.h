// The line search: finding the find text in the lines the editor displays, as read-only
// sessions (mapped large files, documents opened read-only) are searched, and the line-level
// tests that Find All, the line filter and the match highlighting share.
//
// A line search visits the displayed lines (the active side's rows in the side-by-side diff
// view) from the line of the start position onwards (or backwards) and takes the first
// acceptable match of a line: one that lies inside [rangeStart, rangeEnd] as text positions of
// the session (a line's column c stands at the position of its column 0 plus c). Plain text
// matches may overlap; a regular expression is matched on each line alone from column 0, so "^"
// and "$" anchor at the line's ends, no match spans two lines and empty matches are skipped.
// Where the displayed lines are the document's own, a plain search visits only the lines where
// the text occurs (search/editor/filter/line_candidates.h), with the same answers.
//
// Columns of FindTextInLine and IsWholeWordAt are 1-based. An identifier character is 0-9, A-Z,
// a-z, "_" or any unit above 127. GUI thread only (the line texts come from the view).
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The 1-based column of the first acceptable match at or after startColumn (below 1 counts as
// 1), or 0. Without match case both texts are compared lower-cased; with whole word a match that
// touches an identifier character is skipped and the next one (overlapping) is tried.
int64_t FindTextInLine(const std::u16string& lineText, const std::u16string& needle, int64_t startColumn,
                       int matchCase, int wholeWord);
// The 0-based column of the last acceptable match that starts at or before the 0-based `limit`,
// or -1, compared as FindTextInLine compares.
int64_t FindLastTextInLine(const std::u16string& lineText, const std::u16string& needle, int64_t limit, int matchCase,
                           int wholeWord);
// The units a plain match of `needle` spans in the line search (the lower-cased needle's without
// match case).
int64_t FoldedNeedleLength(const std::u16string& needle, int matchCase);
// 1 when neither the character before the 1-based column nor the one after the match (where
// they exist) is an identifier character.
int IsWholeWordAt(const std::u16string& text, int64_t column, int64_t length);

// The session's find text, with match case and whole word from its find flags. 1 with the match
// in the out-values (both set to 0 first), 0 when none. The regex forms take a handle of the
// regular-expression wrapper and answer -1 when a match error (match or heap limit) stopped the
// search, the reason in RegexLastError().
int SearchViewLinesForward(EditorSession* session, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd,
                           int64_t* outPos, int64_t* outLen);
int SearchViewLinesBackward(EditorSession* session, int64_t fromPos, int64_t rangeStart, int64_t rangeEnd,
                            int64_t* outPos, int64_t* outLen);
// `pattern`, when given, is the expression the handle was compiled from (with the session's match
// case): the search may then visit only the lines that hold its required literal.
int SearchViewLinesRegexForward(EditorSession* session, int64_t regex, int64_t fromPos, int64_t rangeStart,
                                int64_t rangeEnd, int wholeWord, int64_t* outPos, int64_t* outLen,
                                const std::u16string* pattern = nullptr);
int SearchViewLinesRegexBackward(EditorSession* session, int64_t regex, int64_t fromPos, int64_t rangeStart,
                                 int64_t rangeEnd, int wholeWord, int64_t* outPos, int64_t* outLen,
                                 const std::u16string* pattern = nullptr);

// 1: line searches visit only the lines where the text (or an expression's literal) occurs,
// where they can; 0: every
// displayed line (the road the tests compare the other with).
inline int G_LineSearchSkipsLines = 1;
