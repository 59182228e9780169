// The SQL JOIN self-check ("--test-sql-join"): JOIN queries of the SQL bar that name other
// open tabs: agreement with the CSV Join wizard, join keys with leading zeros, the ways of naming
// a tab (tabN, current, file name), unsaved tabs and the error for a name no tab has, and a join
// of a tab read from its file with a tab whose unsaved text is exported first. It owns the
// session list while it runs (before any window), leaving it empty. Without the analytical engine
// every case fails; a case whose procedures are not in this build reports FAIL "not built: …".
#pragma once

#include <string>

// 1 when all five cases passed; the key=value report goes to *details when it is not null.
int RunSqlJoinTests(std::string* details);
