// The diff command (see cli_diff.h).
#include "cli/data/cli_diff.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "core/text/text_utf.h"
#include "sql/diff/csv_row_match.h"
#include "sql/diff/tabular_diff_run.h"
#include "platform/os/folders.h"
#include "tabular/fields/csv_table_info.h"

namespace {

// Checks the options, runs the diff engine into a result file and reports the counts.
// CliCommandDiff needs a path to write to, so standard output goes through an empty file from
// MakeStdoutResultFile, which is copied out and then removed. SchemaDiffJson and NameList serve
// only the JSON report, and they read the two inputs again after the diff has run. Missing options
// end with exit code 2, missing files and a failed run with 1.
constexpr const char* kWord = "diff";

// A new, empty "qv_diff_out_<ms>_<rand>.csv" in the private temp folder, made with O_EXCL so no
// other process can have placed it first; "" when none can be made.
std::string MakeStdoutResultFile() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return "";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pick(0, 999999);
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The time and the random number only make a clash unlikely; O_EXCL is what detects one, and
    // the next attempt then draws a new name.
    const std::string path = base + "/qv_diff_out_" + std::to_string(ProgramMilliseconds()) + "_" +
                             std::to_string(pick(random)) + ".csv";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      // The descriptor is already closed: the file stays behind as a reserved name that the diff
      // is given by path, and the caller has to unlink it.
      return path;
    }
  }
  return "";
}

// Builds a JSON array of strings: the names a and b give ["a", "b"], and an empty list gives [].
std::string NameList(const std::vector<std::u16string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    out += (i ? ", \"" : "\"") + CliJsonEscape(Utf16ToUtf8(names[i])) + "\"";
  }
  return out + "]";
}

std::string SchemaDiffJson(const std::string& left, const std::string& right) {
  CsvTableInfo leftInfo, rightInfo;
  std::vector<std::u16string> leftOnly, rightOnly;
  // Both sides must be readable here; if either peek fails, both lists stay empty and the report
  // still goes out.
  if (PeekTabularDiffSide(left, &leftInfo) && PeekTabularDiffSide(right, &rightInfo)) {
    CsvDiffSchemaColumns(&leftInfo, &rightInfo, &leftOnly, &rightOnly);
  }
  return "{\"left_only\": " + NameList(leftOnly) + ", \"right_only\": " + NameList(rightOnly) + "}";
}

}  // namespace

int CliCommandDiff(CliOptions& options) {
  const int64_t started = ProgramMilliseconds();
  const std::string left = CliInputPath(options);
  const std::string right = options.SecondInputPath;
  if (left.empty() || right.empty()) {
    return CliReportError(options, kWord, 2,
                          "Missing required input files: provide --left <file1> and --right <file2>");
  }
  if (options.JoinKey.empty()) return CliReportError(options, kWord, 2, "Missing required option --key <columns>");
  if (CliRegularFileSize(left) < 0) return CliReportError(options, kWord, 1, "Left input file not found: " + left);
  if (CliRegularFileSize(right) < 0) return CliReportError(options, kWord, 1, "Right input file not found: " + right);

  std::string outPath = options.OutputPath.empty() ? options.ExportOutPath : options.OutputPath;
  const bool toStdout = outPath.empty() || outPath == "-";
  // This refusal comes before the temporary file is made, so returning here leaves nothing to
  // remove.
  if (toStdout && CliRefuseDataOnStdoutUnderJson(options, kWord)) return 2;
  if (toStdout) {
    outPath = MakeStdoutResultFile();
    if (outPath.empty()) return CliReportError(options, kWord, 1, "Diff execution failed: no temporary file could be made.");
  }

  TabularDiffResult counts;
  std::u16string error;
  const std::u16string delimiter = Utf8ToUtf16(options.Delimiter);
  const int ok = RunTabularDiff(left, right, Utf8ToUtf16(options.JoinKey), delimiter, delimiter, outPath, false,
                                &counts, &error, 1024);
  // Taken before the result is copied to standard output and before the schema is read, so the
  // reported time covers the checks and the diff alone. A clock that steps back gives 0.
  const int64_t elapsed = std::max<int64_t>(0, ProgramMilliseconds() - started);
  if (!ok) {
    // Only the command's own temporary file is removed after a failure; a path the user named is
    // left as the engine left it.
    if (toStdout) ::unlink(outPath.c_str());
    return CliReportError(options, kWord, 1, "Diff execution failed: " + Utf16ToUtf8(error));
  }

  // A negative size means no regular file at that path, so it is reported as 0 bytes.
  const int64_t bytesOut = toStdout ? 0 : std::max<int64_t>(0, CliRegularFileSize(outPath));
  if (toStdout) {
    CliWriteStdout(outPath);
    ::unlink(outPath.c_str());
  }
  if (options.Json) {
    const std::string schema = SchemaDiffJson(left, right);
    const std::string data = "{\"total_rows\": " + std::to_string(counts.TotalRows) + ", \"added\": " +
                             std::to_string(counts.Added) + ", \"removed\": " + std::to_string(counts.Removed) +
                             ", \"changed\": " + std::to_string(counts.Changed) + ", \"unchanged\": " +
                             std::to_string(counts.Unchanged) + ", \"schema_diff\": " + schema + "}";
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, bytesOut), "[]", data, "[]");
  } else if (!toStdout && !options.Quiet) {
    CliPrintLine("Tabular Diff completed successfully -> " + outPath + " (Total: " + std::to_string(counts.TotalRows) +
                 ", Added: " + std::to_string(counts.Added) + ", Removed: " + std::to_string(counts.Removed) +
                 ", Changed: " + std::to_string(counts.Changed) + ", Unchanged: " + std::to_string(counts.Unchanged) +
                 ")");
  }
  return 0;
}
