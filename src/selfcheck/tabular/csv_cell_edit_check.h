// `--test-csv-cell-edit` (after the main window exists): drives the grid's cell editor through
// ten named tests: open, cancel, commit, editing after a column move, after hiding a column and
// after a join with suffixed names, hidden columns kept in the sidecar, the focus-loss guard, and
// two save round trips through the disk.
#pragma once

#include <cstdint>
#include <string>

int64_t RunCsvCellEditTests(std::string* detail);
