// Which road a query of the SQL bar takes: the in-place filter of the active CSV tab, or the
// analytical engine (whose result opens as a new tab).
//
// The engine gets every query that needs real SQL: grouping, HAVING, DISTINCT, joins, set
// operations, CASE, function calls, and the words the in-place filter refuses (OR, NOT,
// BETWEEN, OFFSET, EXISTS; a closing "IS NOT NULL" is the filter's own). Quoted text never
// counts, nor does a comment: "code = 'JOIN'" stays in place. Any thread.
#pragma once

#include <string_view>

// 1 when the query must go to the analytical engine, else 0 (an empty query: 0).
int SqlNeedsAnalyticalEngine(std::u16string_view query);
