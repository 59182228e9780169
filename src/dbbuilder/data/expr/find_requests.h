// Find requests: what a form collects in find mode, turned into one SQL condition.
//
// A request maps field keys (a column name, matched exactly, or a column index written in
// decimal) to criterion texts. All criteria of a request must hold (AND); a record is found when
// any request holds (OR). The criterion syntax depends on the column's declared type: "==" exact,
// "=" equal (case-insensitive for texts), comparisons and ".." ranges on numbers and dates, "!"
// negation, "*" wildcards, otherwise "contains". "//" on a date column is today's date.
//
// The condition is written without WHERE, names go through QuoteSqlIdent and values are only
// ever bound: the result goes to DbbTableSource_Find as it is.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"

namespace Dbb {

struct DbbTableSource;

struct FindRequest {
  std::map<std::u16string, std::u16string> criteria;  // field key -> criterion text
};

struct FindCriterionSql {
  std::u16string sql;             // the condition on one column; empty for none
  std::vector<SqlParam> params;   // in the order of the "?" in sql
};

// True when at least one request gave a condition; whereOut and params are then that condition
// and its values. False with both cleared otherwise; false and nothing done without whereOut.
bool DBB_BuildFindWhereClause(const std::vector<FindRequest>& requests, DbbTableSource* source,
                              std::u16string* whereOut, std::vector<SqlParam>* params);

// The condition of one request over the visible, stored columns in table order.
bool BuildFindRequestClause(const std::map<std::u16string, std::u16string>& criteria, DbbTableSource* source,
                            std::u16string* clauseOut, std::vector<SqlParam>* params);

// False only without out; a criterion that gives no condition leaves out->sql empty.
bool BuildFindCriterion(std::u16string_view columnName, std::u16string_view declType,
                        std::u16string_view criterion, FindCriterionSql* out);

// Appends value typed by the declared type: leading integer for INT, leading real for
// REAL/FLOAT/DOUB, text otherwise.
void AddFindParam(std::vector<SqlParam>* params, std::u16string_view value, std::u16string_view declType);

// Tests on the declared type, trimmed and upper-cased.
bool IsNumericDeclType(std::u16string_view declType);
bool IsNumericOrDateDeclType(std::u16string_view declType);
bool IsDateDeclType(std::u16string_view declType);
bool IsBoolOrChoiceDeclType(std::u16string_view declType);

}  // namespace Dbb
