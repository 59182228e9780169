// The convert command (see cli_convert.h).
#include "cli/data/cli_convert.h"

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "cli/data/cli_convert_input.h"
#include "cli/data/cli_export_formats.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "tabular/export/export_job.h"
#include "tabular/writers/export_sanitizer.h"

namespace {

constexpr const char* kWord = "convert";

// The first argument wins unless it is empty; nested calls make a longer chain of fallbacks.
std::string FirstOf(const std::string& a, const std::string& b) { return a.empty() ? b : a; }

}  // namespace

// Case is ignored. An empty or unknown name gives 1 and is not refused, unlike an unknown format
// key.
int64_t CliEncodingOfName(std::string_view name) {
  const std::string n = AsciiLowerBytes(name);
  if (n == "utf-16le" || n == "utf16le" || n == "utf16") return 2;
  if (n == "utf-16be" || n == "utf16be") return 3;
  if (n == "cp1251" || n == "windows-1251") return 11;
  // Linux has no system code page: ANSI means Windows-1252 here.
  if (n == "cp1252" || n == "windows-1252" || n == "ascii" || n == "ansi") return 12;
  if (n == "latin1" || n == "iso-8859-1") return 22;
  return 1;
}

int CliCommandConvert(CliOptions& options) {
  CliInputFile input;
  const std::string stdinFailure =
      options.Json ? "Failed to read from standard input (stdin)" : "Failed to read from stdin";
  if (const int code = CliOpenInput(options, kWord, stdinFailure, input)) return code;
  // Read as the editor reads the file: a UTF-16 or 8-bit input through a UTF-8 copy; binary
  // data (a Parquet file named .csv) is refused.
  CliRemovedTempFile decodedInput;
  std::string readable;
  // From here on, readable is the path to read: the input itself or its UTF-8 copy. The copy's
  // path goes straight into decodedInput, so the copy is removed on every return, a refusal after
  // its creation included.
  if (const std::string refusal = CliConvertInputAsUtf8(input.path, &readable, &decodedInput.path); !refusal.empty())
    return CliReportError(options, kWord, 1, refusal);

  std::string output = FirstOf(options.OutputPath, options.ExportOutPath);
  // No output path and "-" both mean standard output. This is settled before output is given the
  // temp file's path, as later steps still need to know it.
  const bool toStdout = output.empty() || output == "-";
  if (toStdout && CliRefuseDataOnStdoutUnderJson(options, kWord)) return 2;
  const std::string key = FirstOf(options.Format, options.ExportFormat);
  // A mistyped key is refused: writing CSV under the name asked for would pass for success.
  std::u16string exporter;
  const int64_t format = CliExportFormatFor(key, output, toStdout, &exporter);
  // Refused before the export runs, so a mistyped key leaves an existing output file as it was.
  if (format == 0) return CliReportError(options, kWord, 2, CliUnknownFormatSentence(key));
  CliRemovedTempFile stdoutCopy;
  if (toStdout) {
    // The export writes to a path, so data for standard output goes to a private file first and is
    // copied out only after success. A failed export therefore puts no partial data on standard
    // output.
    stdoutCopy.path = CliCreatePrivateTempFile("qv_stdout_");
    if (stdoutCopy.path.empty()) return CliReportError(options, kWord, 1, "Failed to create a temporary file.");
    output = stdoutCopy.path;
  }

  ExportJob job;
  job.targetPath = output;
  // The export reads the decoded copy where there is one; messages keep naming input.path, which
  // the user knows.
  job.sourcePath = readable;
  job.format = format;
  job.exporterName = exporter;
  job.typeInference = options.ParquetInferTypes;
  // The general option wins over the export one, and a comma comes last: an empty Delimiter with
  // ExportDelimiter ";" gives ";".
  job.delimiter = Utf8ToUtf16(FirstOf(FirstOf(options.Delimiter, options.ExportDelimiter), ","));
  job.tableName = Utf8ToUtf16(FirstOf(FirstOf(options.TableName, options.ExportTable), "data_table"));

  const bool sanitizing = !options.SanitizeRules.empty();
  // Taken before a generated salt is stored in the same option; afterwards the two could not be
  // told apart, and the report below must hide one and show the other.
  const bool saltGiven = !options.SanitizeSalt.empty();
  if (sanitizing) {
    if (!saltGiven) options.SanitizeSalt = Utf16ToUtf8(GenerateExportSalt());
    job.sanitizeRules = Utf8ToUtf16(options.SanitizeRules);
    job.salt = Utf8ToUtf16(options.SanitizeSalt);
  }
  job.encoding = CliEncodingOfName(options.Encoding);

  const int64_t start = ProgramMilliseconds();
  const int result = ExportDataset(&job);
  int64_t elapsed = ProgramMilliseconds() - start;
  // Keeps the reported time from going negative should the clock step back: -5 becomes 0.
  if (elapsed < 0) elapsed = 0;
  // Dropped only after the export, as readable may be the input's own path.
  input.Drop();

  // Only 1 is success. The report gives the job's own error text when there is one, and the exit
  // code is 1 in both output forms.
  if (result != 1) {
    std::string message = "Export / conversion failed";
    if (!job.errorText.empty()) message += ": " + Utf16ToUtf8(job.errorText);
    if (options.Json) {
      CliWriteEnvelope(kWord, "error", 1, CliMetricsJson(elapsed, 0), CliJsonStringArray(message), "", "[]");
    } else {
      CliPrintLine("Error: " + message);
    }
    return 1;
  }
  // Must run before the return, when stdoutCopy removes the file.
  if (toStdout) CliWriteStdout(stdoutCopy.path);

  // A salt the user chose is a secret of theirs: never echoed. A generated one is shown, as the
  // pseudonyms can only be made again with it.
  const std::string shownSalt = saltGiven ? "(given)" : options.SanitizeSalt;
  if (options.Json) {
    const int64_t bytes = toStdout ? 0 : CliRegularFileSize(output);
    const std::string warnings =
        options.ParquetInferTypes
            ? CliJsonStringArray("Parquet type inference active; non-string column types inferred from data values")
            : "[]";
    // The rules and the salt are escaped because a quote or backslash in them would break the
    // JSON. Without sanitizing, the data part stays empty.
    const std::string data = sanitizing ? "{\"sanitize_rules\": \"" + CliJsonEscape(options.SanitizeRules) +
                                              "\", \"sanitize_salt\": \"" + CliJsonEscape(shownSalt) + "\"}"
                                        : std::string();
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, bytes), "[]", data, warnings);
  } else if (!toStdout && !options.Quiet) {
    // Printed only when the result went to a file: on standard output this line would end up
    // inside the converted data.
    std::string line = "Converted '" + input.path + "' -> '" + output + "' in " + std::to_string(elapsed) + " ms.";
    if (sanitizing) line += " [Sanitization active: " + options.SanitizeRules + " | Salt: " + shownSalt + "]";
    CliPrintLine(line);
  }
  return 0;
}
