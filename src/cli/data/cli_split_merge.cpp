// The split and merge commands (see cli_split_merge.h).
#include "cli/data/cli_split_merge.h"

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_public.h"
#include "core/text/ascii_text.h"
#include "tabular/datasets/dataset_split_merge.h"

// Fills a request from the options, calls the dataset engine synchronously and reports what its
// result record says. Split opens its input first, because that may be standard input, while merge
// hands its pattern to the engine unexpanded. An engine failure becomes the command's exit code
// and message. On success --json takes precedence over --quiet, which silences only the plain
// lines.
int CliCommandSplit(CliOptions& options) {
  constexpr const char* kWord = "split";
  CliInputFile in;
  // Any nonzero code ends the command as it stands, before a request is built.
  if (const int code = CliOpenInput(options, kWord, "Failed to read stream from stdin", in)) return code;
  SplitOptions request;
  request.inputPath = in.path;
  request.outputDir = options.OutputDir;
  request.linesPerPart = options.SplitLines;
  request.sizePerPartMb = options.SplitSizeMb;
  request.column = options.SplitByColumn;
  request.headerMode = options.HeaderMode;
  request.delimiter = options.Delimiter;
  SplitResult result;
  SplitDataset(request, nullptr, nullptr, &result, nullptr);
  // The input is let go before the outcome is looked at, so the failure return and the reports
  // below need no cleanup of their own. Nothing after this may read in.path.
  in.Drop();
  if (!result.success) return CliReportError(options, kWord, int(result.exitCode), result.errorMessage);
  if (options.Json) {
    std::string files;
    for (const SplitPartFile& part : result.files) {
      // The separator depends on the text built so far, so the first part gets none and an empty
      // list stays [].
      if (!files.empty()) files += ", ";
      files += "{\"path\": \"" + CliJsonEscape(part.path) + "\", \"lines\": " + std::to_string(part.lines) +
               ", \"bytes\": " + std::to_string(part.bytes) + "}";
    }
    const std::string data = "{\"total_files\": " + std::to_string(result.files.size()) +
                             ", \"total_lines\": " + std::to_string(result.totalLines) + ", \"files\": [" + files +
                             "]}";
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(result.elapsedMs, result.totalBytes), "[]", data, "[]");
  } else if (!options.Quiet) {
    CliPrintLine("Split complete: created " + std::to_string(result.files.size()) + " files (" +
                 std::to_string(result.totalLines) + " total lines) in " + std::to_string(result.elapsedMs) + " ms.");
    for (const SplitPartFile& part : result.files)
      CliPrintLine("  " + part.path + " (" + std::to_string(part.lines) + " lines, " + std::to_string(part.bytes) +
                   " bytes)");
  }
  return 0;
}

// Only the presence of the input and output options is checked here; whether the pattern matches
// any file is left to the engine, whose exit code and message are passed on.
int CliCommandMerge(CliOptions& options) {
  constexpr const char* kWord = "merge";
  MergeOptions request;
  request.inputPattern = CliInputPath(options);
  if (request.inputPattern.empty())
    return CliReportError(options, kWord, 2, "Missing required input option --in <glob_or_files>");
  // The general output option wins; the export output path is used only when that one is empty.
  request.outputPath = !options.OutputPath.empty() ? options.OutputPath : options.ExportOutPath;
  if (request.outputPath.empty()) return CliReportError(options, kWord, 2, "Missing required output option --out <file>");
  request.schemaMode = options.SchemaMode;
  request.headerMode = options.HeaderMode;
  request.delimiter = options.Delimiter;
  MergeResult result;
  MergeDatasets(request, nullptr, nullptr, &result, nullptr);
  if (!result.success) return CliReportError(options, kWord, int(result.exitCode), result.errorMessage);
  if (options.Json) {
    // Here result.files is a number, unlike the list of parts that split gets back.
    const std::string data = "{\"files_merged\": " + std::to_string(result.files) +
                             ", \"total_lines\": " + std::to_string(result.totalLines) + ", \"schema_mode\": \"" +
                             CliJsonEscape(options.SchemaMode) + "\", \"out_file\": \"" +
                             CliJsonEscape(request.outputPath) + "\"}";
    // The mode is compared in lower case, so "UNION" also brings the warning, while schema_mode in
    // the data repeats the option as it was typed. With 3 files merged the warning ends in "across
    // 3 files".
    const std::string warning = AsciiLowerBytes(options.SchemaMode) == "union"
                                    ? "Merged files using schema-mode union across " + std::to_string(result.files) +
                                          " files"
                                    : "";
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(result.elapsedMs, result.totalBytes), "[]", data,
                     CliJsonStringArray(warning));
  } else if (!options.Quiet) {
    CliPrintLine("Merge complete: merged " + std::to_string(result.files) + " files (" +
                 std::to_string(result.totalLines) + " rows) into " + request.outputPath + " in " +
                 std::to_string(result.elapsedMs) + " ms.");
  }
  return 0;
}
