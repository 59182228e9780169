// The sql command: one query over a CSV file through the analytical engine, the result written
// as CSV or converted by the export writers. The join command builds a query and hands over here.
#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_options.h"

int CliCommandSql(CliOptions& options);

// The query the command runs: with a limit of 1 or more and no LIMIT word outside quoted parts,
// the trailing ";" (and blanks) removed and "\nLIMIT <n>" appended; otherwise as given.
std::string CliSqlWithLimit(const std::string& query, int64_t limit);
