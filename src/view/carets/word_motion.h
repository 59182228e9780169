// Words as the caret sees them: the three character classes, the next and previous word start on
// one line, and the run of one class around a column (what a double click selects).
//
//   class 0  blank: space and tab
//   class 1  identifier: ASCII letters, digits, underscore, and every code unit of 128 or more
//            (so both halves of a surrogate pair, Cyrillic, CJK ...)
//   class 2  everything else (punctuation, operators, other control characters)
//
// A word is a run of characters of one class; a run of punctuation is a word of its own. An
// index outside the text has class 0. Positions are UTF-16 columns of the line.
#pragma once

#include <cstdint>
#include <string_view>

struct EditorSession;

int IsIdentChar(char16_t c);
int GetWordCharClass(char16_t c);
int GetCharClassAt(std::u16string_view text, int64_t index);

// From the column (negative counts as 0): skip the run of its class (nothing for a blank), then
// blanks. The column reached, or -1 when that is the end of the text or the column was at or
// past it.
int64_t FindNextWordStart(std::u16string_view text, int64_t column);
// The column lowered to the text length; -1 at 0 or below. Back over blanks (reaching 0 gives
// 0), then back over the run of the class before the position: the start of that run.
int64_t FindPrevWordStart(std::u16string_view text, int64_t column);

// Text offsets of the run of one class around (line, column) of the session's display text; an
// empty line gives the line start twice. Both outputs 0 without a session. Either may be null.
void GetWordBoundsAt(EditorSession* session, int64_t line, int64_t column, int64_t* start, int64_t* end);
