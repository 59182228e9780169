// Find and replace in one piece table: plain text and regular expressions.
//
// Searches without a limit over a big mapped document (Find All, counts, the line filter, Find in
// Files) split it into parts searched on up to 8 cores (core/buffer/scan_parts.h) and give the
// matches in document order; limited searches (Find Next from the caret) run on one core.
//
// Plain search reads the pieces in chunks with an overlap of needle length - 1 characters, so
// matches across piece and chunk boundaries are found; a document that is one piece of a mapped
// file is searched in the file's bytes instead (core/text/byte_literal.h), with the same answers. For documents of at
// least G_FindCacheMinLength characters the complete match list of a needle is computed once
// and kept in the table's find cache (keyed by its generation), so repeated Find Next calls are
// binary searches. Regular expressions go through core/regex.h. Every Replace All is one undo
// step. GUI thread only, like the table; background searches work on their own tables.
//
// Positions are 0-based character (UTF-16 unit) offsets; ranges are clamped into the document
// and swapped when reversed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/buffer/piece_table.h"

namespace Document_Core {

// Find flags.
inline constexpr int64_t kFindMatchCase = 1;
inline constexpr int64_t kFindWholeWord = 2;
inline constexpr int64_t kFindRegex = 4;

// Tunables (tests force chunk splits and the cache with small values).
inline int64_t G_FindChunkUnits = 65536;          // characters read per chunk of a plain scan
inline int64_t G_FindCacheMinLength = 1048576;    // documents this long scan once per needle
inline int64_t G_RegexLineModeMinLength = 262144; // mapped ranges this long match line by line
inline int64_t G_RegexLineBlockUnits = 262144;    // ... reading whole lines about this much at a time
// 1: a mapped document is searched in its bytes where that gives the same answers; 0: always in
// decoded text (the road the tests compare the byte road with).
inline int G_FindByteRoad = 1;
// A scan of a mapped document polls the cancel flag every this many bytes.
inline int64_t G_FindSliceBytes = 1048576;

// A search running on a worker points this (on its own thread) at its cancel flag, the
// background-operation token's, for as long as it runs: the scans poll it and stop soon after it
// becomes non-zero. The matches found until then are given, and the find cache is not filled;
// the caller, which set the flag, knows the answer is cut short. Null: nothing to poll.
inline thread_local const std::atomic<int>* G_FindCancelFlag = nullptr;

struct FindMatch {
  int64_t position = 0;
  int64_t length = 0;
  bool operator==(const FindMatch&) const = default;
};

// Result of FindMatches / FindRegexMatches when a match error (match limit, ...) stopped the
// search: the records found before it stay in the list, the reason is in RegexLastError().
inline constexpr int64_t kFindMatchError = -2;

// Start positions of `needle` in [start, end), overlapping ones included, ascending, into
// `results` (cleared first). maxCount > 0 stops after that many; lastOnly keeps only the last;
// useCache answers from and fills the find cache. Returns the number given.
int64_t FindInRange(PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t start,
                    int64_t end, std::vector<int64_t>& results, int64_t maxCount, int lastOnly, int useCache);

// 1 with *outPos = the first match at or after `from`, or (wrap, from >= 1) the first in [0, from).
int FindNext(PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord, int64_t from, int wrap,
             int64_t* outPos);

// Replaces every match of the plain `find` (left to right, not overlapping) in one undo step.
// 1 with *outCount = the count when something was replaced, else 0.
int ReplaceAll(PieceTable* pt, std::u16string_view find, std::u16string_view replacement, int caseSensitive,
               int wholeWord, int64_t* outCount);

// Matches of `pattern` in [start, end) as {position, length} records; a regular expression when
// flags has kFindRegex (empty matches are skipped), else plain text. Returns the number of
// records, -1 when the expression does not compile, kFindMatchError (-2) on a match error.
int64_t FindMatches(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t start, int64_t end,
                    std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly);
int64_t FindRegexMatches(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t start, int64_t end,
                         std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly);
int64_t FindPlainMatches(PieceTable* pt, std::u16string_view needle, int64_t flags, int64_t start, int64_t end,
                         std::vector<FindMatch>& matches, int64_t maxCount, int lastOnly);

// The next match from `from`: forwards, or backwards when direction is -1; wrap goes round the
// document once. 1 with position and length, else 0 (also for a bad expression or a match error;
// *matchError, when given, is 1 after a match error, the reason in RegexLastError(), else 0).
int FindNextEx(PieceTable* pt, std::u16string_view pattern, int64_t flags, int64_t from, int direction, int wrap,
               int64_t* outPos, int64_t* outLen, int* matchError = nullptr);

// Replaces every match in [start, end), plain or regular expression, in one undo step; the
// search goes on after each replacement, so a replacement is never searched again. Returns 1
// when something was replaced (*outCount the count), 0 when nothing matched or the expression
// does not compile (the document unchanged), -1 when a match error stopped the search before
// anything was replaced (the document unchanged; the reason in RegexLastError()).
int ReplaceAllEx(PieceTable* pt, std::u16string_view pattern, std::u16string_view replacement, int64_t flags,
                 int64_t start, int64_t end, int64_t* outCount);

// The text that replaces the match [matchStart, matchStart + matchLength) of `subject`: the
// replacement itself without kFindRegex; with it, the replacement expanded (groups, names, case
// forcing) against that match in the whole subject. 1 with `out`, 0 when the pattern does not
// compile or the replacement is malformed.
int ExpandReplacement(std::u16string_view pattern, std::u16string_view replacement, int64_t flags,
                      std::u16string_view subject, int64_t matchStart, int64_t matchLength, std::u16string* out);

// Find cache helpers.
int IsFindCacheValid(const PieceTable* pt, std::u16string_view needle, int caseSensitive, int wholeWord);
void FreezeFindCache(PieceTable* pt);
int64_t ExtractFromFindCache(const PieceTable* pt, int64_t start, int64_t end, std::vector<int64_t>& results,
                             int64_t maxCount, int lastOnly);

// Word tests: 0-9, A-Z, a-z, "_" and every code of 128 or more are word characters.
int IsWordChar(int64_t code);
int64_t CharAt(const PieceTable* pt, int64_t pos);  // 0 outside [0, length)
int IsWholeWordAt(const PieceTable* pt, int64_t pos, int64_t len);
// 0 with kFindMatchCase, else the caseless compile option.
uint32_t RegexCaseOption(int64_t flags);
// 1 when the pattern holds CR or LF or the escapes \n, \r or \R.
int PatternMentionsLineBreak(std::u16string_view pattern);

}  // namespace Document_Core
