// The statement language of the SQL bar's in-place filter: a select list of columns, conditions
// joined by AND, one ORDER BY column and a LIMIT, over the header of the active CSV tab.
//
//   [SELECT] cols [FROM name] [WHERE cond [AND cond ...]] [ORDER BY col [ASC|DESC]] [LIMIT n]
//
// Parsing is cheap and runs on the GUI thread; it only reads the header row. The parsed query is
// then read, never written, by the evaluator on any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/text/like_pattern.h"

struct EditorSession;

enum class InPlaceSqlOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, In, IsNull, IsNotNull };

struct InPlaceSqlCondition {
  int64_t Column = 0;                    // data column, 0-based
  std::u16string Operator;               // "=", "!=", "<", ">", "<=", ">=", "LIKE", "IN", "IS NULL", "IS NOT NULL"
  std::u16string Value;                  // the literal, quotes removed ("" for IS [NOT] NULL and IN)
  int Numeric = 0;                       // 1: an unquoted number, compared as a number
  std::vector<std::u16string> InValues;  // the members of an IN list, quotes removed
  // Prepared once for the evaluator.
  InPlaceSqlOp op = InPlaceSqlOp::Equal;
  double number = 0;                     // Value read as a number when Numeric
  std::u16string loweredValue;
  std::vector<std::u16string> loweredInValues;
  LikePattern like;
};

struct InPlaceSqlQuery {
  std::vector<int64_t> Columns;          // the select list's data columns; empty: all
  std::u16string ColumnsText;            // Columns as decimal numbers joined by ","
  std::vector<InPlaceSqlCondition> Conditions;
  int64_t OrderColumn = -1;
  int OrderAscending = 1;
  int64_t Limit = 0;                     // 0: no limit
};

// A refusal: the message and the stretch of the query it marks (1-based, 0 and 0 for none).
struct InPlaceSqlError {
  std::u16string message;
  int64_t position = 0;
  int64_t length = 0;
  // The statement is SQL this language does not read (an expression, an alias, a function, a
  // list to order by, OR …): the analytical engine answers it instead of the message.
  bool engine = false;
};

// Parses the query against the header cells (row 0); a name also resolves to the column of the
// same place in `names` (a grid whose header cells add the type to the name). Comments are
// read as spaces. False with the error filled.
bool ParseInPlaceSqlText(const std::vector<std::u16string>& header, std::u16string_view query, InPlaceSqlQuery& out,
                         InPlaceSqlError& error, const std::vector<std::u16string>& names = {});
// The session's checks ("No active session.", "CSV mode not active.") and its header row, then
// ParseInPlaceSqlText. Nothing in the session changes.
bool ParseInPlaceSqlQuery(EditorSession* session, std::u16string_view query, InPlaceSqlQuery& out,
                          InPlaceSqlError& error);

// The edit distance of the column suggestion, ignoring case (UTF-16 code units).
int64_t LevenshteinDistance(std::u16string_view a, std::u16string_view b);
// The same, but only up to `limit`: any greater distance answers limit + 1. It looks at a band of
// 2 x limit + 1 cells per row, so long texts cost their length, not its square.
int64_t LevenshteinDistanceUpTo(std::u16string_view a, std::u16string_view b, int64_t limit);
