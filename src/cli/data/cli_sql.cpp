// The sql command (see cli_sql.h).
#include "cli/data/cli_sql.h"

#include <sys/stat.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "cli/data/cli_export_formats.h"
#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_text_scan.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_open.h"
#include "platform/os/files/replaced_file_release.h"
#include "tabular/export/export_job.h"

namespace {

constexpr const char* kWord = "sql";
constexpr int64_t kBigOutputBytes = int64_t(64) << 20;

// The engine's result: a file in a folder of its own, both removed when the record goes.
struct EngineResult {
  std::string path;
  ~EngineResult() { RemoveSqlResultFile(path); }
};

int64_t ElapsedSince(int64_t start) {
  const int64_t ms = ProgramMilliseconds() - start;
  return ms < 0 ? 0 : ms;
}

bool IsRegularOrAbsent(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// A device or FIFO output (/dev/null, a named pipe) takes the bytes as they are: renaming over it
// would destroy the node.
std::string CopyIntoOutput(const std::string& from, const std::string& to) {
  CliOutputFile out;
  std::string error = CliOutputBegin(out, to);
  if (!error.empty()) return error;
  const int in = Platform_Files::OpenRegularForRead(from);
  bool written = in >= 0;
  std::string block(65536, '\0');
  while (written) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got == 0) break;
    if (got < 0) {
      written = false;
      break;
    }
    written = Platform_Files::WriteAllBytes(out.fd, block.data(), size_t(got));
  }
  if (in >= 0) ::close(in);
  return CliOutputCommit(out, written);
}

// The result CSV becomes the output: renamed on one file system, copied beside the output and
// renamed across two; an existing output is replaced only by a whole file.
std::string PlaceResult(const std::string& result, const std::string& out) {
  if (!IsRegularOrAbsent(out)) return CopyIntoOutput(result, out);
  const Platform_Files::ReplaceResult r = Platform_Files::ReplaceWithFile(result, out);
  if (r.ok) return {};
  return "Failed to write output file: " + out;
}

// The engine's result in the output's temp takes the output's place. The engine may have put a
// new file under the temp's name (it writes its own temp and renames it): the file there is the
// one given the target's mode, flushed and renamed. false when it could not be renamed (the temp
// is then removed). The old output is let go through `old` (its blocks freed on a thread).
bool PlaceEngineTemp(CliOutputFile& direct, const std::string& out, Platform_Files::ReplacedFileRelease& old) {
  OutputFileStopFlushing(direct);
  ::close(direct.pending.fd);
  direct.fd = direct.pending.fd = -1;
  const std::string temp = direct.pending.tempPath;
  // A new output gets the mode every new output gets, not the private temp's.
  if (!direct.pending.targetExisted) (void)::chmod(temp.c_str(), mode_t(direct.pending.mode));
  old.Hold(out);
  const bool placed = Platform_Files::ReplaceWithFile(temp, out).ok;
  old.LetGo();
  if (placed) return true;
  ::unlink(temp.c_str());
  return false;
}

std::string ConversionFailure(const ExportJob& job) {
  std::string text = "Export / conversion failed";
  if (!job.errorText.empty()) text += ": " + Utf16ToUtf8(job.errorText);
  return text;
}

}  // namespace

std::string CliSqlWithLimit(const std::string& query, int64_t limit) {
  if (limit < 1) return query;
  const std::u16string text = Utf8ToUtf16(query);
  std::u16string upper = BlankSqlLiterals(text);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (ContainsSqlWord(upper, u"LIMIT")) return query;
  // Trailing blanks and semicolons go (only where the blanked copy shows them, outside quotes).
  size_t end = text.size();
  while (end > 0 && (upper[end - 1] == u' ' || upper[end - 1] == u';')) --end;
  return Utf16ToUtf8(std::u16string_view(text).substr(0, end)) + "\nLIMIT " + std::to_string(limit);
}

int CliCommandSql(CliOptions& options) {
  const std::string inputOption = CliInputPath(options);
  if (options.SqlText.empty() || inputOption.empty())
    return CliReportError(options, kWord, 2, "Missing required --sql <query> or --in <file>");

  CliInputFile input;
  input.path = inputOption;
  if (input.path == "-") {
    input.stdinCopy = CliReadStdinToTemp();
    if (input.stdinCopy.empty()) {
      if (options.Json) return CliReportError(options, kWord, 1, "Failed to read from standard input (stdin)");
      CliPrintLine("Error: Failed to read from stdin");
      return 1;
    }
    input.path = input.stdinCopy;
  } else if (CliRegularFileSize(input.path) < 0) {
    return CliReportError(options, kWord, 1, "Input file not found: " + input.path);
  }
  if (CliRejectArchiveInput(kWord, input.path, options)) return 1;

  const bool toStdout = options.OutputPath.empty() || options.OutputPath == "-";
  if (toStdout && CliRefuseDataOnStdoutUnderJson(options, kWord)) return 2;
  const int64_t format = CliExportFormatOfKey(options.Format, false);
  const std::string formatKey = AsciiLowerBytes(options.Format);
  const bool csv = formatKey.empty() || formatKey == "csv";
  // A mistyped key is refused rather than answered with CSV; "sql_insert" is this command's way
  // of asking for the CSV writer.
  if (!csv && format == 0 && formatKey != "sql_insert")
    return CliReportError(options, kWord, 2, CliUnknownFormatSentence(options.Format, false));
  // A CSV into a file: the engine writes the temp beside the output, which then takes its place
  // by a rename (no copy of the result, which may be large).
  CliOutputFile direct;
  const bool intoOutput = csv && !toStdout && IsRegularOrAbsent(options.OutputPath) &&
                          CliOutputBegin(direct, options.OutputPath).empty() && !direct.direct;
  if (!intoOutput) CliOutputAbort(direct);

  const int64_t start = ProgramMilliseconds();
  const std::string query = CliSqlWithLimit(options.SqlText, options.Limit);
  std::u16string resultPath, engineError;
  bool placed = false;  // the engine's whole result took the output's place
  // The engine's result goes to disk as it is written (the output's temp is flushed as it grows):
  // the flush that places it is then short.
  // Freeing a big old output's blocks takes a while (some 0.3 s for 650 MB on disk): that
  // happens on a thread, while the engine's database closes.
  Platform_Files::ReplacedFileRelease old;
  const auto place = [&](int ok) {
    OutputFileStopFlushing(direct);
    if (ok == 1 && CliRegularFileSize(direct.pending.tempPath) >= 0)
      placed = PlaceEngineTemp(direct, options.OutputPath, old);
  };
  // Replacing a big output frees its pages, which takes a while (some 15 ms per 100 MB): that
  // happens while the engine's database closes. A small one is replaced once it closed.
  const bool replacesBigOutput =
      intoOutput && direct.pending.targetExisted && CliRegularFileSize(options.OutputPath) >= kBigOutputBytes;
  int ran = 0;
  if (!intoOutput) {
    ran = RunSqlOnCsvFile(Utf8ToUtf16(input.path), Utf8ToUtf16(query), &resultPath, &engineError);
  } else if (replacesBigOutput) {
    ran = RunSqlOnCsvFileInto(Utf8ToUtf16(input.path), Utf8ToUtf16(query), direct.pending.tempPath, &engineError, place);
  } else {
    ran = RunSqlOnCsvFileInto(Utf8ToUtf16(input.path), Utf8ToUtf16(query), direct.pending.tempPath, &engineError);
    place(ran);
  }
  const int64_t elapsed = ElapsedSince(start);
  input.Drop();

  EngineResult result{Utf16ToUtf8(resultPath)};
  const std::string written = intoOutput ? direct.pending.tempPath : result.path;
  OutputFileStopFlushing(direct);
  old.Finish();
  if (ran != 1 || (!intoOutput && (written.empty() || CliRegularFileSize(written) < 0))) {
    CliOutputAbort(direct);
    std::string error = Utf16ToUtf8(engineError);
    if (options.Json) {
      if (error.empty()) error = "SQL execution failed";
      CliWriteEnvelope(kWord, "error", 1, CliMetricsJson(elapsed, 0), CliJsonStringArray(error), "", "[]");
    } else {
      if (error.rfind("Error: ", 0) == 0) error.erase(0, 7);
      CliPrintLine("SQL Error: " + error);
    }
    return 1;
  }

  if (intoOutput) {
    if (!placed) {
      CliOutputAbort(direct);
      return CliReportError(options, kWord, 1, "Failed to write output file: " + options.OutputPath);
    }
  } else if (csv) {
    if (toStdout) {
      CliWriteStdout(result.path);
    } else {
      const std::string error = PlaceResult(result.path, options.OutputPath);
      if (!error.empty()) return CliReportError(options, kWord, 1, error);
    }
  } else {
    CliRemovedTempFile stdoutCopy;
    ExportJob job;
    job.sourcePath = result.path;
    if (toStdout) {
      stdoutCopy.path = CliCreatePrivateTempFile("qv_sql_conv_");
      if (stdoutCopy.path.empty()) return CliReportError(options, kWord, 1, "Failed to create a temporary file.");
      job.targetPath = stdoutCopy.path;
    } else {
      job.targetPath = options.OutputPath;
    }
    job.format = format > 0 ? format : kExportCsv;
    if (format == kExportPlugin) job.exporterName = Utf8ToUtf16(formatKey);
    job.delimiter = u",";
    job.tableName = u"query_result";
    job.encoding = 1;
    job.typeInference = options.ParquetInferTypes;
    if (ExportDataset(&job) != 1) return CliReportError(options, kWord, 1, ConversionFailure(job));
    if (toStdout) CliWriteStdout(stdoutCopy.path);
  }

  if (options.Json) {
    const int64_t bytes = toStdout ? 0 : CliRegularFileSize(options.OutputPath);
    const std::string warnings =
        options.Limit >= 1 ? CliJsonStringArray("Query results capped by --limit " + std::to_string(options.Limit))
                           : "[]";
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, bytes), "[]", "", warnings);
  } else if (!toStdout && !options.Quiet) {
    CliPrintLine("SQL query executed in " + std::to_string(elapsed) + " ms -> '" + options.OutputPath + "'.");
  }
  return 0;
}
