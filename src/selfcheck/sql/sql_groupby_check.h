// The SQL GROUP BY self-check ("--test-sql-groupby"): six cases on the analytical road of the
// SQL bar over small CSV documents: aggregates, HAVING, COUNT(DISTINCT), group keys 007 and 7 in
// a 30,000-row file, a result opened as a new grid tab, and the same aggregation from a script.
// Without the analytical engine every case fails. A case whose procedures are not in this build
// reports FAIL with "not built: <what>".
#pragma once

#include <string>

// 1 when all six cases passed; the key=value report goes to *details when it is not null.
int RunSqlGroupByTests(std::string* details);
