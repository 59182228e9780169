// bench_cli_statement <the arguments of quorvex --sql or --join>
//
// Prints the statement the sql or join command sends to the analytical engine for these
// arguments, written to --out itself (the command writes to a temp beside it), so that
// bench/compare-cli.sh runs the engine alone on the very statement. Nothing is run. Exit 0 with
// the statement on one or more lines ending in ";", 2 when the arguments name no query.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/data/cli_join.h"
#include "cli/data/cli_sql.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_run.h"

int main(int argc, char** argv) {
  CliOptions options;
  ParseCommandLineArgs(&options, std::vector<std::string>(argv + 1, argv + argc));
  const std::string input = !options.InputPath.empty() ? options.InputPath : options.FilePath;
  std::string query = options.SqlText;
  if (options.CommandName == "join" && options.JoinKey.find('=') != std::string::npos)
    query = CliBuildJoinQuery(options.SecondInputPath, options.JoinKey, options.JoinType);
  if (query.empty() || input.empty() || options.OutputPath.empty()) {
    std::fprintf(stderr, "usage: bench_cli_statement --sql Q --in F --out O | --join --in F --file2 G --on a=b --out O\n");
    return 2;
  }
  std::u16string error;
  const std::u16string statement = SqlStatementOnCsvFile(Utf8ToUtf16(input), Utf8ToUtf16(CliSqlWithLimit(query, options.Limit)),
                                                         options.OutputPath, &error);
  if (statement.empty()) {
    std::fprintf(stderr, "%s\n", Utf16ToUtf8(error).c_str());
    return 1;
  }
  std::printf("%s\n", Utf16ToUtf8(statement).c_str());
  return 0;
}
