// The one-source road: a query that reads one table gets that table replaced by the engine's
// reader of one file, or a FROM clause added when it has none; and the GROUP BY columns that are
// to be read as text (so the keys 007 and 7 stay two groups).
//
// The scans run on the query with its quoted parts blanked, so text inside literals is never
// taken for a keyword or a table; the query's own text (line breaks included, so a "--" comment
// ends where it did) is what comes out around the replacement.
#pragma once

#include "sql/run/sql_source_rewrite.h"

#include <string>
#include <string_view>
#include <vector>

// Where the table of the query's FROM clause stands: [start, end) in the query. A parenthesised
// token (a subquery) is no table: the search goes on with the next " FROM " inside it. false
// when the query has no " FROM " (or only subqueries that read no table).
bool FindSingleSourceToken(std::u16string_view query, size_t& start, size_t& end, bool* hasFrom = nullptr);

// The query with its FROM table replaced by the source expression of the file (header option
// "header=1" or "header=0"), or with " FROM <source>" inserted before the first WHERE, GROUP BY,
// ORDER BY or LIMIT (or at the end) when it has no FROM.
std::u16string RewriteSqlSources(std::u16string_view query, std::u16string_view path, std::u16string_view delimiter,
                                 bool header, const std::vector<std::u16string>& textColumns, SqlSourceKind kind);

// Fills columns (cleared first) with the plain names of the GROUP BY list: no calls, no
// ordinal positions, quotes removed; a qualified name such as e.dept is kept whole.
void CollectGroupByColumns(std::u16string_view query, std::vector<std::u16string>& columns);
