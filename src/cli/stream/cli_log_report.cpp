// The log-report command (see cli_log_report.h).
#include "cli/stream/cli_log_report.h"

#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_public.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "logs/report/log_report.h"
#include "platform/os/files/fd_io.h"

namespace {

// Runs the log analysis once, which fills every rendering the command may need, then picks where
// one of them goes. The JSON envelope is tried first, then standard output, then a file that is
// begun, written and committed. The input stays open only for the length of the analysis.
constexpr const char* kWord = "log-report";

// Returns a reference into r, so r must outlive its use. Case is ignored, and an empty or unknown
// format falls through to the text rendering.
const std::u16string& Rendering(const LogReportResult& r, const std::string& format) {
  const std::string f = AsciiLowerBytes(format);
  if (f == "markdown" || f == "md") return r.markdown;
  if (f == "html" || f == "htm") return r.html;
  return r.text;
}

std::string OutputPathOf(const CliOptions& o) {
  if (!o.OutputPath.empty()) return o.OutputPath;
  if (!o.ExportOutPath.empty()) return o.ExportOutPath;
  return o.BenchOutPath;
}

// A whole number, or 0 for any other text.
int64_t TimeColumnOf(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // Blanks around the number are cut first, so " 3 " gives 3, while "abc" gives 0.
  return ParseInt(t).value_or(0);
}

}  // namespace

int CliCommandLogReport(CliOptions& options) {
  CliInputFile in;
  if (const int code = CliOpenInput(options, kWord, "Failed to read input data from stdin", in)) return code;
  const std::string& input = in.path;

  LogReportRequest request;
  request.inPath = input;
  if (!options.TimeColumn.empty()) request.timeCol = TimeColumnOf(options.TimeColumn);
  request.format = AsciiLowerBytes(options.Format.empty() ? std::string("text") : options.Format);
  LogReportResult result;
  const int ok = RunLogReport(&request, nullptr, nullptr, &result, nullptr);
  // Dropped ahead of the check on ok, so that success and failure both pass through here.
  in.Drop();
  if (!ok) {
    // A failed run that left its exit code at 0 still exits with 1, so a caller can't take it for
    // success.
    const int code = result.exitCode != 0 ? int(result.exitCode) : 1;
    return CliReportError(options, kWord, code, Utf16ToUtf8(result.errorMessage));
  }

  if (options.Json) {
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(result.elapsedMs, result.totalBytes), "[]",
                     Utf16ToUtf8(result.json), "[]");
    return 0;
  }
  const std::string rendering = Utf16ToUtf8(Rendering(result, options.Format));
  const std::string out = OutputPathOf(options);
  if (out.empty() || out == "-") {
    CliPrintText(rendering);
    // The empty test comes first because back() on an empty string is undefined. An empty report
    // still prints one line end.
    if (rendering.empty() || (rendering.back() != '\n' && rendering.back() != '\r')) CliPrintLine("");
    return 0;
  }
  CliOutputFile file;
  std::string error = CliOutputBegin(file, out);
  // The write runs before the commit, as its argument, and its outcome tells the commit whether
  // the bytes arrived. If the begin failed, neither runs and its error is kept.
  if (error.empty()) error = CliOutputCommit(file, Platform_Files::WriteAllBytes(file.fd, rendering.data(), rendering.size()));
  if (!error.empty()) return CliReportError(options, kWord, 1, error);
  return 0;
}
