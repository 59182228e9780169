// The export format keys of the command line (--format, --export-format), shared by the export
// runner, the convert command and the sql command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The format id of a key, compared in lower case: 1..7 for the table's keys, 100 for a plugin
// exporter's name, 0 for an empty or unknown key (the callers write CSV then). The sql command's
// narrower table has no "sql_insert" (withSqlInsertKey false).
int64_t CliExportFormatOfKey(std::string_view key, bool withSqlInsertKey = true);
