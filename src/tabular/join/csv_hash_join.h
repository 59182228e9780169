// The hash join of two CSV tables on one key column per side: inner, left, right or full outer.
//
// The right side's keys go into a hash map (buckets keep right row order); every left row probes
// it in order, so the output follows the left table, then (right and full joins) the unmatched
// right rows in their order. Keys are the unquoted field with spaces (code 32) trimmed, compared
// as exact text. The output is CSV text, header first, rows separated by LF, no LF after the
// last; every field is quoted for the output delimiter (the left side's) only where needed. It
// is gathered as UTF-8 (the sides' own form, half the memory of UTF-16) in chunks of about
// 1,048,576 bytes. A worst-case estimate above the row cap
// refuses the join before any row is made; the cap also stops a join that reaches it.
//
// The core keeps no state; it reads the active tab's background-operation token when given one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"

enum CsvJoinType : int64_t { CsvJoin_Inner = 1, CsvJoin_Left = 2, CsvJoin_Right = 3, CsvJoin_Full = 4 };
// The join command's word for a type: "inner" (any other value too), "left", "right" or "full".
const char16_t* CsvJoinTypeWord(int64_t type);

enum CsvJoinError : int64_t {
  CsvJoinError_None = 0,
  CsvJoinError_ResultTooLarge = 1,  // the row cap, or memory running out
  CsvJoinError_MissingInput = 2,
  CsvJoinError_KeyOutOfRange = 3,
};

inline constexpr int64_t kCsvJoinChunkBytes = 1048576;
inline constexpr int64_t kCsvJoinMaxRows = 5000000;

struct CsvJoinResult {
  int64_t ok = 0;
  int64_t warning = 0;    // 1: one key column numeric, the other not (keys compared as text)
  int64_t errorCode = 0;  // CsvJoinError
  int64_t rowCount = 0;   // output rows, header not counted
  int64_t columnCount = 0;
  std::u16string delimiter;
  std::u16string text;                // the whole output when it is one chunk
  std::vector<std::string> chunks;    // the output in order, UTF-8
};

// Answers non-zero to cancel before the left row with this 0-based index.
using CsvJoinCancelCallback = int64_t (*)(int64_t leftRow);

// 1 when result->ok. token > 0: the join stops (error 0) once the tab's running operation is not
// kind 9 with this token or the token is stale or canceled.
int CsvBuildHashJoinFromLines(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvJoinLines& leftLines,
                              const CsvTableInfo* rightInfo, int64_t rightKey, const CsvJoinLines& rightLines,
                              int64_t joinType, CsvJoinResult* result, int64_t token,
                              CsvJoinCancelCallback cancelCallback, int64_t maxRows);
// Loads both sides from their info's path (an open tab's text when one holds it) and joins.
int CsvBuildHashJoin(const CsvTableInfo* leftInfo, int64_t leftKey, const CsvTableInfo* rightInfo, int64_t rightKey,
                     int64_t joinType, CsvJoinResult* result, int64_t token, CsvJoinCancelCallback cancelCallback,
                     int64_t maxRows);

// The header: colliding non-key names get the suffixes; a side without names gets left1.. or
// right1.. placeholders.
std::u16string CsvJoin_BuildHeader(const CsvTableInfo& leftInfo, int64_t leftKey, const CsvTableInfo& rightInfo,
                                   int64_t rightKey, std::u16string_view delimiter, std::u16string_view leftSuffix,
                                   std::u16string_view rightSuffix);
// One output row: exactly leftColumns then rightColumns fields (extra fields dropped, missing
// ones empty; the right ones empty without hasRight).
std::u16string CsvJoin_FormatRow(std::u16string_view leftLine, std::u16string_view leftDelimiter,
                                 int64_t leftColumns, std::u16string_view rightLine,
                                 std::u16string_view rightDelimiter, int64_t rightColumns, int64_t hasRight,
                                 std::u16string_view outDelimiter);
// The whole output text of a result (its chunks joined, else its text).
std::u16string CsvJoinResultText(const CsvJoinResult& result);
