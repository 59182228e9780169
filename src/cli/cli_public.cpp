// The public dispatcher, the envelope writer and the JSON helpers.
#include "cli/cli_public.h"

#include <cstring>

#include "cli/console/cli_console.h"
#include "core/archive/archive_kinds.h"
#include "core/text/ascii_text.h"
#include "core/text/program_version.h"
#include "core/text/text_utf.h"

namespace {

// The handler table. Each row is one handler; the dispatcher matches the first word of a row or
// one of its aliases.
struct CommandRow {
  // Lower case, because FindCommand compares exact bytes and RunPublicCliCommand lowers what the
  // user typed before looking it up.
  const char* word;
  // Null when the command has no second name.
  const char* alias;
  // Empty until Cli_RegisterCommand fills it; an empty handler is what marks the word as known but
  // not built.
  CliCommandHandler handler;
};

// The array is a function-local static, so it is built on the first call and lives until the
// process ends. That is why FindCommand may hand out pointers into it, and why a handler stored
// through one of them is still there on the next lookup.
CommandRow* CommandTable(size_t* count) {
  static CommandRow rows[] = {
      {"convert", nullptr, {}},
      {"sql", nullptr, {}},
      {"join", nullptr, {}},
      {"diff", nullptr, {}},
      {"script", nullptr, {}},
      {"split", nullptr, {}},
      {"merge", nullptr, {}},
      {"filter", nullptr, {}},
      {"stream-replace", "replace", {}},
      {"log-report", nullptr, {}},
      {"correlate-logs", "correlate", {}},
  };
  *count = sizeof rows / sizeof rows[0];
  return rows;
}

// A linear search over primary words and aliases; null means the word is not in the table. The
// match is case-sensitive, so callers pass lower case.
CommandRow* FindCommand(std::string_view word) {
  size_t count = 0;
  CommandRow* rows = CommandTable(&count);
  for (size_t i = 0; i < count; ++i) {
    // The alias is tested for null first, because comparing a string_view with a null char pointer
    // is undefined behaviour.
    if (word == rows[i].word || (rows[i].alias && word == rows[i].alias)) return &rows[i];
  }
  return nullptr;
}

// The command line's contract: its version and the envelope format's, which scripts rely on and
// which change only with the contract; the program's own version is beside them.
#define QUORVEX_CLI_CONTRACT_VERSION "1.0.0"
#define QUORVEX_CLI_ENVELOPE_VERSION "1.0"
// Joined from string literals at compile time and placed in the envelope's data unescaped, so the
// version strings must hold no double quote or backslash.
const char kVersionData[] = "{\"cli_version\": \"" QUORVEX_CLI_CONTRACT_VERSION "\", \"app_name\": \"Quorvex\", "
                            "\"app_version\": \"" QUORVEX_VERSION "\"}";

}  // namespace

// Hands the code back unchanged so that a caller can report and leave in one statement: return
// CliReportError(...). The JSON form has empty metrics; a command that wants its elapsed time in a
// failure calls CliWriteEnvelope itself.
int CliReportError(const CliOptions& options, std::string_view command, int code, const std::string& message) {
  if (options.Json) {
    CliWriteEnvelope(command, "error", code, "{}", CliJsonStringArray(message), "", "[]");
  } else {
    CliPrintLine("Error: " + message);
  }
  return code;
}

// A nonzero answer means the refusal is already printed and is the exit code to return. Call it
// before the first byte of data is written, or the envelope would follow that data on the same
// stream.
int CliRefuseDataOnStdoutUnderJson(const CliOptions& options, std::string_view command) {
  if (!options.Json) return 0;
  return CliReportError(options, command, 2,
                        "With --json, standard output holds only the JSON result: give --out <file> for the data.");
}

// Replaces whatever handler the row had. An alias reaches the same row as its primary word, so
// registering "replace" also sets "stream-replace". The handler is moved only after the row is
// found.
bool Cli_RegisterCommand(std::string_view word, CliCommandHandler handler) {
  CommandRow* row = FindCommand(word);
  if (!row) return false;
  row->handler = std::move(handler);
  return true;
}

bool Cli_IsCommandBuilt(std::string_view word) {
  const CommandRow* row = FindCommand(word);
  return row && row->handler;
}

// The two refusals differ in their code: a word outside the table is a usage error (2), a table
// word with an empty handler is a failed run (1). Otherwise the handler's own code is returned as
// it is.
int Cli_RunCommand(std::string_view word, CliOptions& options) {
  CommandRow* row = FindCommand(word);
  if (!row) return CliReportError(options, word, 2, "Unknown command: " + std::string(word));
  if (!row->handler) return CliReportError(options, word, 1, std::string(word) + " is not available in this build.");
  return row->handler(options);
}

namespace {

int RunPublicCliCommand(CliOptions& options);

}  // namespace

int RunPublicCli(CliOptions& options) {
  // The command has to finish first, because the check below asks about everything it printed.
  const int result = RunPublicCliCommand(options);
  // Output that could not be written is a failed run, whatever the command answered.
  if (const int error = CliStdoutError(); error != 0) {
    // Goes through CliPrintError, since standard output is the stream that just failed.
    CliPrintError(std::string("Standard output could not be written: ") + std::strerror(error) + ".");
    // A command's own failure code is kept: 2 stays 2, while a success of 0 becomes 1.
    return result != 0 ? result : 1;
  }
  return result;
}

namespace {

// The order of the tests decides which request wins: version, then help, then a parse error, then
// the command. So --version together with a bad option still prints the version and ends with 0.
int RunPublicCliCommand(CliOptions& options) {
  if (options.VersionRequested) {
    if (options.Json) CliWriteEnvelope("version", "success", 0, "{}", "[]", kVersionData, "[]");
    else CliPrintVersion();
    return 0;
  }
  if (options.HelpRequested) {
    if (options.Json) CliWriteEnvelope("help", "success", 0, "{}", "[]", "", "[]");
    else CliPrintHelp();
    return 0;
  }
  if (options.ParseStatus == 2 && !options.ParseError.empty()) {
    return CliReportError(options, options.CommandName, 2, options.ParseError);
  }
  // Command names are accepted in any ASCII case: "SQL" finds the row "sql".
  const std::string word = AsciiLowerBytes(options.CommandName);
  // Looked up here although Cli_RunCommand looks again, so that an unknown name is reported below
  // in the spelling the user typed instead of the lowered one.
  if (FindCommand(word)) return Cli_RunCommand(word, options);
  if (!word.empty()) return CliReportError(options, options.CommandName, 2, "Unknown command: " + options.CommandName);
  // No command at all: nothing is printed and the run counts as a success.
  return 0;
}

}  // namespace

std::string CliJsonEscape(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Only a starting guess: it leaves room for a few escapes, and the string grows when there are
  // more.
  out.reserve(text.size() + 8);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const int64_t end = int64_t(text.size());
  for (int64_t i = 0; i < end; ++i) {
    const char ch = text[size_t(i)];
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      // Whole UTF-8 characters pass; any other byte (a name that is not UTF-8) is escaped as
      // the character of its value, so the output stays valid JSON.
      const int n = Utf8SequenceLength(bytes, i, end);
      if (n > 1) {
        out.append(text.substr(size_t(i), size_t(n)));
        // The loop adds the last step itself: for a three-byte character i moves by 2 here and by
        // 1 in the loop header.
        i += n - 1;
      } else {
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      }
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;  // kept: a file name may hold one
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

std::string CliJsonStringArray(std::string_view text) {
  // Empty text means no entry, not one empty entry, so a handler can pass its warning straight
  // through whether or not there is one.
  if (text.empty()) return "[]";
  return "[\"" + CliJsonEscape(text) + "\"]";
}

std::string CliMetricsJson(int64_t elapsedMs, int64_t bytesOut) {
  std::string out = "{\"elapsed_ms\": " + std::to_string(elapsedMs);
  // Zero or less leaves the member out: (12, 0) gives {"elapsed_ms": 12}, while (12, 340) gives
  // {"elapsed_ms": 12, "bytes_out": 340}.
  if (bytesOut > 0) out += ", \"bytes_out\": " + std::to_string(bytesOut);
  return out + "}";
}

// Only command and status are escaped here. Metrics, errors, data and warnings are inserted as raw
// JSON, so one badly built argument makes the whole envelope invalid.
void CliWriteEnvelope(std::string_view command, std::string_view status, int64_t exitCode,
                      std::string_view metrics, std::string_view errors, std::string_view data,
                      std::string_view warnings) {
  std::string text = "{\n";
  text += "  \"version\": \"" QUORVEX_CLI_ENVELOPE_VERSION "\",\n";
  text += "  \"command\": \"" + CliJsonEscape(command) + "\",\n";
  text += "  \"status\": \"" + CliJsonEscape(status) + "\",\n";
  text += "  \"exit_code\": " + std::to_string(exitCode) + ",\n";
  text += "  \"metrics\": " + std::string(metrics.empty() ? "{}" : metrics) + ",\n";
  text += "  \"warnings\": " + std::string(warnings.empty() ? "[]" : warnings) + ",\n";
  // Each member before the last carries its own comma and errors always closes the object, so
  // leaving data out does not leave a stray comma.
  if (!data.empty()) text += "  \"data\": " + std::string(data) + ",\n";
  text += "  \"errors\": " + std::string(errors.empty() ? "[]" : errors) + "\n";
  text += "}";
  // The envelope is built whole and printed with one call.
  CliPrintLine(text);
}

void CliPrintVersion() {
  CliPrintLine("Quorvex CLI v" QUORVEX_CLI_CONTRACT_VERSION " (Contract v" QUORVEX_CLI_ENVELOPE_VERSION ")");
  CliPrintLine(std::string("Quorvex ") + kProgramVersionText);
}

// This text is written by hand and is not derived from the handler table, so a new command or
// option needs its own line here.
void CliPrintHelp() {
  static const char* const kLines[] = {
      "Quorvex CLI v" QUORVEX_CLI_CONTRACT_VERSION " - High-performance tabular data and text engine",
      "Quorvex " QUORVEX_VERSION,
      "Usage: quorvex <command> [options] [--in <file>] [--out <file>]",
      "",
      "Commands:",
      "  --sql <query>      Execute analytical or filtering SQL query",
      "  --join             Join two datasets on key columns (--in <f1> --file2 <f2> --on <k1=k2>)",
      "  --diff             Compare two tables by key columns (--left <f1> --right <f2> --key <cols>)",
      "  --convert          Convert between formats (CSV, TSV, JSONL, Parquet, Markdown, SQL, XLSX)",
      "  --script <file.js> Execute automation script via embedded SpiderMonkey",
      "  --recipe <file.js> Execute saved recipe pipeline via embedded SpiderMonkey",
      "  --split            Split dataset by lines (--lines N), size (--size MB), or column (--by-col C)",
      "  --merge            Merge multiple files into one (--in <glob|list> --out <f> [--schema-mode strict|union])",
      "  --filter <regex>   Filter rows by regular expression or column value",
      "  --log-report       Analyze log file and generate statistical diagnostic report",
      "  --correlate-logs   Merge two or more logs into one by time (--in <a.log,b.log,...> [--out <f>])",
      "  --stream-replace   Replace regex matches in a file (--in <f> --pattern <regex> --replace-pattern <text>)",
      "  --help, -h         Show this help summary",
      "  --version, -v      Show the CLI contract version and the program's version",
      "",
      "Global Options:",
      "  --in, -i <file>    Input file path (or '-' for stdin, or glob for --merge)",
      "  --out, -o <file>   Output file path (or stdout if omitted)",
      "  --format <fmt>     Target format: csv, tsv, jsonl, parquet, markdown, sql, xlsx",
      "  --encoding, -e <e> Text encoding: utf-8, utf-16le, cp1251, latin1, ascii",
      "  --delimiter, -d <c>Field delimiter character for delimited text",
      "  --column, -c <col> Column name or 1-based index for --filter or --split",
      "  --invert           Invert matching logic for --filter",
      "  --time-col <col>   Column containing timestamp for --log-report",
      "  --table <name>     Table name for SQL INSERT statements",
      "  --parquet-infer-types Infer numeric types when exporting to Parquet",
      "  --lines, -l <N>    Number of lines per split chunk file",
      "  --size, -s <MB>    Target chunk size in MB (splits on line boundaries)",
      "  --by-col <col>     Split by unique values of specified column",
      "  --out-dir <dir>    Output directory for generated chunks",
      "  --header           Treat first line as header (default for CSV/TSV)",
      "  --no-header        Treat first line as data",
      "  --schema-mode <m>  Schema validation for --merge: strict (default) or union",
      "  --limit, -n <N>    Maximum output rows",
      "  --quiet, -q        Suppress informational messages to stderr",
      "  --json             Output structured JSON status envelope",
  };
  for (const char* line : kLines) CliPrintLine(line);
}

int CliRejectArchiveInput(std::string_view command, const std::string& inputPath, const CliOptions& options) {
  // An empty path or "-" (standard input) has no file name to judge.
  if (inputPath.empty() || inputPath == "-") return 0;
  const int64_t kind = Platform_Archive::ArchiveKindByExtension(inputPath);
  if (kind == Platform_Archive::kArchiveNone) return 0;
  // The kind's name is UTF-16, while the message is built in UTF-8.
  const std::string name = Utf16ToUtf8(Platform_Archive::ArchiveKindName(kind));
  CliReportError(options, command, 1, "Unsupported archive format (" + name + "): " + inputPath);
  // Already reported at this point; the caller only returns 1 and must not report again.
  return 1;
}
