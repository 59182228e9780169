// The export format keys of the command line (--format, --export-format), shared by the export
// runner, the convert command and the sql command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The format id of a key, compared in lower case: 1..7 for the table's keys, 100 for a plugin
// exporter's name, 0 for an empty or unknown key. The sql command's narrower table has no
// "sql_insert" (withSqlInsertKey false).
int64_t CliExportFormatOfKey(std::string_view key, bool withSqlInsertKey = true);

// The format of an export into `output`: by the key when one is given (0 when it names none);
// else CSV for standard output, else by the output's extension, a plugin exporter's first. A
// plugin's format (100) comes with the exporter's name in *exporter (cleared otherwise).
int64_t CliExportFormatFor(std::string_view key, const std::string& output, bool toStdout, std::u16string* exporter);

// The sentence for a key that names no format: the formats there are, the plugins' included.
std::string CliUnknownFormatSentence(std::string_view key, bool withSqlInsertKey = true);
