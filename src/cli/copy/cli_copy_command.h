// Editor operations copied as command lines: argument quoting for a POSIX shell, one builder per
// operation, the record of the last export, and the copy step (clipboard and status text).
//
// The lines are text for the user's shell: nothing here runs them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text as one POSIX shell argument: as it is when it holds only [A-Za-z0-9_./:=+,-] (and is
// not empty), else in '…' with each ' written '\''; empty is ''.
std::u16string QuoteCliArgument(std::u16string_view text);

// The query of --sql and the pattern of --filter are joined to their option by "=" when they
// begin with "-" (--filter=-1), as the parser takes only such a value from the next argument.
std::u16string BuildSqlCliCommand(std::u16string_view input, std::u16string_view query, std::u16string_view format);
// column: 0-based, below 0 = none (written 1-based).
std::u16string BuildFilterCliCommand(std::u16string_view input, std::u16string_view pattern, int64_t column,
                                     int invert, std::u16string_view delimiter);
std::u16string BuildConvertCliCommand(std::u16string_view input, std::u16string_view output,
                                      std::u16string_view format, std::u16string_view delimiter,
                                      std::u16string_view table);
std::u16string BuildJoinCliCommand(std::u16string_view first, std::u16string_view second,
                                   std::u16string_view leftColumn, std::u16string_view rightColumn,
                                   std::u16string_view joinType, std::u16string_view output);

// The format key the convert command reads for an export format's display label ("JSON Lines"
// -> "jsonl"); a plugin export gives the exporter's name; an unknown label lower-cased.
std::u16string CliFormatKeyOfLabel(std::u16string_view label, std::u16string_view exporterName);

struct LastExportInfo {
  int valid = 0;  // 1 from the first export remembered on
  std::u16string inputPath, outputPath, format, delimiter, tableName;
  int64_t rowsWritten = 0;
};
inline LastExportInfo G_LastExportInfo;
// The last line put on the clipboard (the public-command self-check compares it).
inline std::u16string G_LastCopiedCliCommand;

void RememberLastExport(std::u16string_view input, std::u16string_view output, std::u16string_view format,
                        std::u16string_view delimiter, std::u16string_view table, int64_t rowsWritten);

// Puts the line on the clipboard and answers the status text ("" for an empty line):
// "CLI command copied to clipboard (<label>)", with the unsaved-changes notice when modified.
std::u16string CopyCliCommand(std::u16string_view command, std::u16string_view label, int modified);
// The last export as a convert line, copied; or the sentence saying there is none.
std::u16string CopyLastExportAsCli(int modified);
