// Translation of compiled expressions into SQL expressions over the columns of one table, so
// that SQLite computes a calculated field in the page query instead of the evaluator.
//
// Purely textual: no data is read; the connection is needed only to resolve relationships, whose
// field references and aggregates become correlated subqueries on the related table. Every
// composite form is fully parenthesised, every name is written with QuoteSqlIdent and every
// literal as an SQL literal, so the output never depends on SQLite's precedence and no text of
// the expression can end the SQL it is placed in. Globals and system variables have no SQL form.
// A failure leaves the output empty and names the first node that could not be translated.
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/data/expr/expr_tree.h"

struct sqlite3;

namespace Dbb {

bool ExprCompiledToSql(const Expression* expr, const std::u16string& table, const std::vector<std::u16string>& columns,
                       std::u16string& sqlOut, std::u16string* errorOut, sqlite3* db);
bool ExprToSql(const ExprNode* node, const std::u16string& table, const std::vector<std::u16string>& columns,
               std::u16string& sqlOut, std::u16string* errorOut, sqlite3* db);

// A real literal: ten decimals at most, trailing zeros and a trailing point removed.
std::u16string ExprRealToSql(double value);

}  // namespace Dbb
