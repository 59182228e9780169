// Copying operations as command lines (see cli_copy_command.h).
#include "cli/copy/cli_copy_command.h"

#include "core/buffer/clipboard_slot.h"
#include "core/text/ascii_text.h"

namespace {

// A list of what may stay bare, not of what is dangerous: characters outside it, such as a space,
// $, * or a non-ASCII letter, cause quoting.
bool IsShellSafe(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         std::u16string_view(u"_./:=+,-").find(c) != std::u16string_view::npos;
}

// The piece starts with its own space, so callers append it directly. Only the value is quoted;
// names are fixed text.
std::u16string Option(std::u16string_view name, std::u16string_view value) {
  return u" " + std::u16string(name) + u" " + QuoteCliArgument(value);
}

// A command's own value (--sql, --filter): the parser takes the next argument as that value only
// when it does not begin with "-", so such a value (a pattern -1, a query opening with a --
// comment) is joined to its option by "=".
std::u16string CommandValue(std::u16string_view command, std::u16string_view value) {
  // Pattern -1 gives --filter=-1 and abc gives --filter abc. An empty value has no front() to
  // read; it takes the space and is written as ''.
  const bool joined = !value.empty() && value.front() == u'-';
  return std::u16string(command) + (joined ? u"=" : u" ") + QuoteCliArgument(value);
}

}  // namespace

std::u16string QuoteCliArgument(std::u16string_view text) {
  // Empty text starts as unsafe so that it becomes ''. Written bare it would vanish, and the shell
  // would hand the next word to the option instead.
  bool safe = !text.empty();
  for (const char16_t c : text) safe = safe && IsShellSafe(c);
  if (safe) return std::u16string(text);
  std::u16string out = u"'";
  for (const char16_t c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped ' is added
    // and the quote is opened again: it's becomes 'it'\''s'.
    if (c == u'\'') out += u"'\\''";
    else out += c;
  }
  return out + u"'";
}

std::u16string BuildSqlCliCommand(std::u16string_view input, std::u16string_view query, std::u16string_view format) {
  std::u16string line = u"quorvex " + CommandValue(u"--sql", query);
  if (!input.empty()) line += Option(u"--in", input);
  if (!format.empty()) line += Option(u"--format", format);
  return line;
}

std::u16string BuildFilterCliCommand(std::u16string_view input, std::u16string_view pattern, int64_t column,
                                     int invert, std::u16string_view delimiter) {
  std::u16string line = u"quorvex " + CommandValue(u"--filter", pattern);
  if (!input.empty()) line += Option(u"--in", input);
  // Column 0 is written as --column 1, and -1 writes no option. The digits are ASCII, so widening
  // them one by one is enough.
  if (column >= 0) {
    const std::string n = std::to_string(column + 1);
    line += u" --column " + std::u16string(n.begin(), n.end());
  }
  if (invert) line += u" --invert";
  if (!delimiter.empty() && delimiter != u",") line += Option(u"--delimiter", delimiter);
  return line;
}

std::u16string BuildConvertCliCommand(std::u16string_view input, std::u16string_view output,
                                      std::u16string_view format, std::u16string_view delimiter,
                                      std::u16string_view table) {
  // Both paths are written even when empty (as ''), unlike the optional --in of the query and
  // filter lines; CopyLastExportAsCli checks them before it calls this.
  std::u16string line = u"quorvex --convert" + Option(u"--in", input) + Option(u"--out", output);
  if (!format.empty()) line += Option(u"--format", format);
  // A comma can be left out because the convert command falls back to it. A tab is not shell-safe,
  // so it appears as a literal tab between quotes.
  if (!delimiter.empty() && delimiter != u",") line += Option(u"--delimiter", delimiter);
  if (!table.empty()) line += Option(u"--table", table);
  return line;
}

std::u16string BuildJoinCliCommand(std::u16string_view first, std::u16string_view second,
                                   std::u16string_view leftColumn, std::u16string_view rightColumn,
                                   std::u16string_view joinType, std::u16string_view output) {
  // The pair is joined before it is quoted, so it stays one argument: columns id and user id give
  // --on 'id=user id'.
  std::u16string line = u"quorvex --join" + Option(u"--in", first) + Option(u"--file2", second) +
                        Option(u"--on", std::u16string(leftColumn) + u"=" + std::u16string(rightColumn));
  // Lower-cased first, so INNER is left out just like inner or an empty type, while Left gives
  // --type left.
  const std::u16string type = AsciiLowerCopy(joinType);
  if (!type.empty() && type != u"inner") line += Option(u"--type", type);
  if (!output.empty()) line += Option(u"--out", output);
  return line;
}

std::u16string CliFormatKeyOfLabel(std::u16string_view label, std::u16string_view exporterName) {
  static const struct {
    std::u16string_view label, key;
  } kKeys[] = {{u"CSV", u"csv"},           {u"TSV", u"tsv"},        {u"JSON Lines", u"jsonl"},
               {u"Markdown Table", u"md"}, {u"SQL INSERT", u"sql"}, {u"Parquet", u"parquet"},
               {u"Excel XLSX", u"xlsx"}};
  const std::u16string lower = AsciiLowerCopy(label);
  for (const auto& k : kKeys)
    if (lower == AsciiLowerCopy(k.label)) return std::u16string(k.key);
  // The exporter's name keeps its case, unlike the labels. Without a name, the lower-cased label
  // itself is returned below.
  if (lower == u"plugin custom" && !exporterName.empty()) return std::u16string(exporterName);
  return lower;
}

void RememberLastExport(std::u16string_view input, std::u16string_view output, std::u16string_view format,
                        std::u16string_view delimiter, std::u16string_view table, int64_t rowsWritten) {
  // Replaces the whole record, in the field order of LastExportInfo, so no value of an earlier
  // export survives. The views are copied into strings because the record outlives the call.
  G_LastExportInfo = {1, std::u16string(input), std::u16string(output), std::u16string(format),
                      std::u16string(delimiter), std::u16string(table), rowsWritten};
}

std::u16string CopyCliCommand(std::u16string_view command, std::u16string_view label, int modified) {
  if (command.empty()) return {};
  // Recorded before the clipboard function is looked at, so the line can be compared even where
  // none is set.
  G_LastCopiedCliCommand = std::u16string(command);
  if (Document_Core::G_SetClipboardText) Document_Core::G_SetClipboardText(std::u16string(command));
  std::u16string status = u"CLI command copied to clipboard (" + std::u16string(label) + u")";
  // The copied command reads the file on disk, so edits not yet saved would be missing from its
  // result.
  if (modified) status += u" [Notice: document has unsaved changes; CLI operates on disk file]";
  return status;
}

std::u16string CopyLastExportAsCli(int modified) {
  const LastExportInfo& e = G_LastExportInfo;
  // A convert line needs both ends: an export remembered without an input or output path counts as
  // none.
  if (!e.valid || e.inputPath.empty() || e.outputPath.empty())
    return u"No recent export operation found to copy as CLI command.";
  return CopyCliCommand(BuildConvertCliCommand(e.inputPath, e.outputPath, e.format, e.delimiter, e.tableName),
                        u"Export", modified);
}
