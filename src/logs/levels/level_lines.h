// Where the lines of given levels are: the next and previous line of a level or a mask by the
// published level index (binary searches over its level lists), and the same by reading the
// text when there is no index. The answers are document lines, -1 for none.
//
// GUI thread: the index is read through the session's published reference, which only the GUI
// thread replaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct EditorSession;
struct LogLevelIndex;

// Whether a line's UTF-8 bytes carry a level of the mask (the same answer as
// LineMatchesLevelMask of its decoded text).
bool LineBytesMatchLevelMask(std::string_view bytes, int64_t mask);
// Whether document line `line` of the session carries a level of the mask.
bool SessionLineMatchesLevelMask(EditorSession* session, int64_t line, int64_t mask);

// The first line of level number 0..5 after `line` in the published index, or -1 (no index, an
// empty list, no later entry); FindLevelLineBefore the last one before it.
int64_t NextLevelLine(EditorSession* session, int64_t level, int64_t line);
int64_t FindLevelLineBefore(EditorSession* session, int64_t level, int64_t line);
// The nearest line after (before) `line` that the index lists under any level of the mask.
int64_t FindNextLineWithLevels(EditorSession* session, int64_t mask, int64_t line);
int64_t FindPrevLineWithLevels(EditorSession* session, int64_t mask, int64_t line);
// The same by reading the lines after (before, backwards) `line`; -1 without a session or lines.
int64_t FindNextMatchingLineByScan(EditorSession* session, int64_t mask, int64_t line);
int64_t FindPrevMatchingLineByScan(EditorSession* session, int64_t mask, int64_t line);

// The number of lines the index lists under ERROR and FATAL, and how many of them are at or
// before `line` ("Error N of M").
int64_t IndexedErrorLineCount(EditorSession* session);
int64_t IndexedErrorLinesUpTo(EditorSession* session, int64_t line);

// Drops the session's reference to a level index under the session's index mutex: 0 when
// released, 1 when the session or the index is missing.
int ReleaseLevelIndexLocked(EditorSession* session, std::shared_ptr<LogLevelIndex>& index);
