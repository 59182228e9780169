// The headless export runner (see cli_export_runner.h).
#include "cli/data/cli_export_runner.h"

#include <thread>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "cli/data/cli_convert_input.h"
#include "cli/data/cli_export_formats.h"
#include "core/text/text_utf.h"
#include "platform/os/process/process_memory.h"
#include "tabular/export/export_job.h"

namespace {

// Runs a single export, or a series of canceled ones, without a window and reports key=value
// lines. Both jobs take their paths through InputOf and Trimmed, fill an ExportJob and hand it to
// ExportDataset, then end in Finish, which turns the outcome into the exit code. Only the usage
// message bypasses Finish, so it never reaches the log.
std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // For text of blanks only, b meets e and the result is empty, which the callers treat as a
  // missing path.
  return text.substr(b, e - b);
}

// The file option wins over the open path, and one that holds only blanks counts as not given.
std::string InputOf(const CliOptions& o) {
  const std::string file = Trimmed(o.FilePath);
  return file.empty() ? Trimmed(o.OpenPath) : file;
}

// The result lines go to --cli-log when one is given (a failed write fails the run), then to the
// console, then the log's path. Answers the exit code.
int Finish(const CliOptions& options, std::string text, bool passed) {
  // The log is written before the console because its failure adds a line to the console text and
  // turns a passed run into exit code 1.
  if (!options.CliLogPath.empty() && !WriteCliLog(options.CliLogPath, text)) {
    text += "cli_log_write_failed=1\r\n";
    passed = false;
  }
  CliPrintText(text);
  CliPrintLine("");
  if (!options.CliLogPath.empty()) CliPrintLine("cli_log=" + CliReportValue(options.CliLogPath));
  return passed ? 0 : 1;
}

}  // namespace

int CliExportRun(CliOptions& options) {
  const std::string input = InputOf(options);
  const std::string output = Trimmed(options.ExportOutPath);
  if (input.empty() || output.empty()) {
    CliPrintLine(
        "Usage: quorvex --export <out_file> --file <in_file> [--export-format <csv|tsv|jsonl|markdown|sql>] "
        "[--export-delimiter <char>] [--export-table <name>]");
    return 1;
  }
  ExportJob job;
  job.targetPath = output;
  // The format is settled before the input is opened, so an unknown key costs no decoded copy. The
  // false says the output is a file, never standard output.
  job.format = CliExportFormatFor(options.ExportFormat, output, false, &job.exporterName);
  const auto failed = [&options](const std::string& sentence) {
    return Finish(options, "mode=test-csv-export\r\nstatus=FAIL\r\nerror=" + sentence + "\r\n", false);
  };
  if (job.format == 0) return failed(CliUnknownFormatSentence(options.ExportFormat));
  // The input is read as convert reads it: a UTF-16 or 8-bit file through a UTF-8 copy, which
  // goes when the run ends; binary data is refused.
  CliRemovedTempFile decodedInput;
  if (const std::string refusal = CliConvertInputAsUtf8(input, &job.sourcePath, &decodedInput.path); !refusal.empty())
    return failed(refusal);
  job.delimiter = Utf8ToUtf16(options.ExportDelimiter.empty() ? std::string(",") : options.ExportDelimiter);
  job.tableName = Utf8ToUtf16(options.ExportTable);
  job.encoding = 1;
  job.typeInference = options.ParquetInferTypes;
  // Kept apart from the job, which ExportDataset receives by pointer and may change; the report
  // names the format that was asked for.
  const int64_t format = job.format;

  const int64_t start = ProgramMilliseconds();
  const int result = ExportDataset(&job);
  int64_t elapsed = ProgramMilliseconds() - start;
  if (elapsed < 0) elapsed = 0;

  const bool passed = result == 1;
  std::string text = "mode=test-csv-export\r\nstatus=" + std::string(passed ? "PASS" : "FAIL") +
                     "\r\ncsv_export_elapsed_ms=" + std::to_string(elapsed) +
                     "\r\nexport_format=" + Utf16ToUtf8(ExportFormatLabel(format)) + "\r\n";
  return Finish(options, text, passed);
}

// Starts an export and cancels it at once, `repeats` times, with the process memory read before
// and after. The two readings are only printed; they do not decide between PASS and FAIL.
int CliExportCancelStress(CliOptions& options) {
  const std::string input = InputOf(options);
  const std::string output = Trimmed(options.ExportOutPath);
  if (input.empty() || output.empty()) {
    CliPrintLine(
        "Usage: quorvex --test-csv-export-cancel-stress --file <in_file> --csv-export-path <out_file> "
        "[--repeats <count>]");
    return 1;
  }
  // A count below 1 still gives one round.
  const int64_t repeats = options.BenchRepeats < 1 ? 1 : options.BenchRepeats;
  const int64_t rssStart = Platform_Process::GetProcessMemoryUsage();
  static constexpr int64_t kFormats[] = {kExportCsv, kExportTsv, kExportJsonLines, kExportMarkdown, kExportSqlInsert};
  bool passed = true;
  for (int64_t i = 1; i <= repeats && passed; ++i) {
    ExportJob job;
    job.targetPath = output;
    job.sourcePath = input;
    // The rounds walk through the five formats and start over: round 1 is CSV, round 5 SQL and
    // round 6 CSV again, so five repeats cover them all.
    job.format = kFormats[(i - 1) % 5];
    job.tableName = u"stress_table";
    job.delimiter = u",";
    job.encoding = 1;
    // Canceled as soon as the writer runs: it must stop, leave nothing and free what it took.
    try {
      std::thread worker([&job] { ExportDataset(&job); });
      // The flag is set from this thread while the worker holds a reference to the job, so the
      // join must come before the job goes out of scope at the end of the round.
      job.cancelFlag.store(1);
      worker.join();
    } catch (const std::system_error&) {
      // Reached when the thread cannot be started; the loop condition then ends the run as FAIL.
      passed = false;
    }
    ::unlink(output.c_str());
  }
  const int64_t rssEnd = Platform_Process::GetProcessMemoryUsage();
  const std::string text = "mode=test-csv-export-cancel-stress\r\nstatus=" + std::string(passed ? "PASS" : "FAIL") +
                           "\r\ncsv_export_cancel_repeats=" + std::to_string(repeats) +
                           "\r\ncsv_export_cancel_rss_start=" + std::to_string(rssStart) +
                           "\r\ncsv_export_cancel_rss_end=" + std::to_string(rssEnd) + "\r\n";
  return Finish(options, text, passed);
}
