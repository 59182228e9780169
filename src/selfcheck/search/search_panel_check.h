// The search results panel self-check (--test-search-panel): the panel's model at the scale it is
// built for (a million matches in a thousand files: projection, viewport reads, collapse and
// expand, the quick filter), the streaming CSV export, separate result sets, the scroll overview
// with a million results held, and the ASCII fast path of the case-insensitive search against
// its reference scan on three fixtures and the log corpus. Fixtures live in one private temp
// folder per run, removed at the end; the corpus is bench/corpus/log_100mb.log under
// $QUORVEX_DEVROOT when set, else under the current folder.
#pragma once

#include <string>

// 1 when all eleven cases passed; the key=value report goes to *details when it is not null.
int RunSearchPanelTests(std::string* details);
