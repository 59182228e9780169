// The join command (see cli_join.h).
#include "cli/data/cli_join.h"

#include "cli/cli_files.h"
#include "cli/cli_public.h"
#include "cli/data/cli_sql.h"
#include "core/files/path_identity.h"
#include "core/text/ascii_text.h"

namespace {

constexpr const char* kWord = "join";

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

std::string DoubleQuoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A bare name (blanks, keywords and quotes included) is quoted and given its side's alias; a name
// with "." is the user's own qualified (and possibly quoted) reference.
std::string ColumnReference(const std::string& alias, const std::string& column) {
  if (column.find('.') != std::string::npos) return column;
  return alias + "." + DoubleQuoted(column);
}

// " FROM current AS t1 <KIND> JOIN "<right path>" AS t2 ON <left> = <right>".
std::string JoinSource(const std::string& rightPath, const std::string& left, const std::string& right,
                       const std::string& type) {
  const std::string kind = AsciiLowerBytes(type);
  const char* keyword = kind == "left" ? "LEFT" : kind == "right" ? "RIGHT" : kind == "full" ? "FULL" : "INNER";
  return std::string(" FROM current AS t1 ") + keyword + " JOIN " + DoubleQuoted(rightPath) + " AS t2 ON " + left +
         " = " + right;
}

}  // namespace

std::string CliBuildJoinQuery(const std::string& rightPath, const std::string& condition, const std::string& type) {
  const size_t eq = condition.find('=');
  const std::string left = Trimmed(condition.substr(0, eq));
  const std::string right = eq == std::string::npos ? std::string() : Trimmed(condition.substr(eq + 1));
  return "SELECT *" + JoinSource(rightPath, ColumnReference("t1", left), ColumnReference("t2", right), type);
}

std::string CliBuildNamedJoinQuery(const std::string& rightPath, const std::string& leftColumn,
                                   const std::string& rightColumn, const std::string& type,
                                   const std::vector<std::string>& names) {
  std::string select = "SELECT ";
  for (size_t i = 0; i < names.size(); ++i)
    select += (i ? ", #" : "#") + std::to_string(i + 1) + " AS " + DoubleQuoted(names[i]);
  if (names.empty()) select += "*";
  return select + JoinSource(rightPath, "t1." + DoubleQuoted(leftColumn), "t2." + DoubleQuoted(rightColumn), type);
}

int CliCommandJoin(CliOptions& options) {
  const std::string left = !options.InputPath.empty() ? options.InputPath : options.FilePath;
  const std::string& right = options.SecondInputPath;
  if (left.empty() || right.empty() || options.JoinKey.empty())
    return CliReportError(options, kWord, 2, "Missing required --in <file1>, --file2 <file2>, or --on <col1=col2>");
  if (CliRegularFileSize(left) < 0) return CliReportError(options, kWord, 1, "Input file 1 not found: " + left);
  if (CliRegularFileSize(right) < 0) return CliReportError(options, kWord, 1, "Input file 2 not found: " + right);
  if (CliRejectArchiveInput(kWord, left, options) || CliRejectArchiveInput(kWord, right, options)) return 1;
  if (options.JoinKey.find('=') == std::string::npos)
    return CliReportError(options, kWord, 2, "Invalid --on clause format; expected col1=col2");

  // --file2 is a path: written absolute, it can never be taken for a table name ("current",
  // "tab2", or the left file's own name when both files are called data.csv).
  options.SqlText = CliBuildJoinQuery(Document_Core::LexicalAbsolutePath(right), options.JoinKey, options.JoinType);
  // The sql command reads the input option first: the left file is the current table.
  options.InputPath = left;
  return CliCommandSql(options);
}
