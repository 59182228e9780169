// The SQL query UX self-check ("--test-sql-ux"): seven cases over the conveniences of the SQL
// bar: the history (most recent first, no duplicates, at most 100), saved queries, the fuzzy
// score, completion candidates and the stretch they replace, error positions (in characters),
// the popup's state machine, and the tokenizer with its colours, two engine queries and the grid's
// row cache. The field's colour (7f) is checked only while the query field exists. GUI thread.
#pragma once

#include <string>

// 1 when no case failed; the key=value report goes to *details when it is not null.
int RunSqlQueryUxTests(std::string* details);
