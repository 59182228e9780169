// Streaming replace over one file; see stream_replace.h.
#include "search/stream/stream_replace.h"

#include <chrono>
#include <sys/stat.h>

#include "core/files/stream/line_replace_stream.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"

namespace {

using Clock = std::chrono::steady_clock;

// Replaces the matches of an expression in one file, line by line, writing to a pending file that
// takes the destination's place only at the end. The order is to check the input, compile the
// expression, open the pending file, stream the lines, then commit or abort. A dry run takes the
// same path without opening or committing any output. Counts, error text and elapsed time go into
// the caller's summary.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// An empty file counts as finished, which also avoids dividing by zero. Position 50 of 200 gives
// 25, and a position past the size is held at 100.
int Percent(int64_t position, int64_t size) {
  if (size <= 0) return 100;
  const int64_t p = position * 100 / size;
  return int(p > 100 ? 100 : p);
}

// A text that holds none of `specials` stands for itself: a pattern without the expression's
// special characters (and no line break) matches just its own text, a replacement without `$` and
// `\` is put in as it is.
bool Plain(const std::string& text, std::string_view specials) {
  return text.find_first_of(specials) == std::string::npos && Utf8FirstInvalid(text) < 0;
}

// Where a single line is to blame the message gives its number; otherwise it names the path or
// carries the expression's own error text.
std::string StreamError(const LineReplaceStats& stats, const std::string& inputPath, const std::string& tempPath) {
  switch (stats.error) {
    case LineReplaceError::None: return {};
    case LineReplaceError::Unreadable: return "Could not read input file: " + inputPath;
    case LineReplaceError::Match: return "The expression stopped with an error: " + Utf16ToUtf8(stats.errorText);
    case LineReplaceError::Encode:
      return "Line " + std::to_string(stats.errorLine) + " cannot be written in the file's encoding after the replacement";
    case LineReplaceError::Write: return "Could not write temporary file: " + tempPath;
    case LineReplaceError::LineTooLong: return "Line " + std::to_string(stats.errorLine) + " is longer than 256 MiB";
  }
  return {};
}

}  // namespace

int ExecuteStreamReplace(const std::string& inputPath, const std::string& outputPath, const std::string& pattern,
                         const std::string& replacement, int matchCase, int wholeWord, const int32_t* cancelFlag,
                         const StreamReplaceProgress& progress, int dryRun, StreamReplaceSummary* result) {
  const Clock::time_point start = Clock::now();
  // Stands in when the caller passes no summary, so the code below can write to r without testing
  // for null.
  StreamReplaceSummary local;
  StreamReplaceSummary& r = result ? *result : local;
  r = StreamReplaceSummary{};
  r.dryRun = dryRun ? 1 : 0;
  auto fail = [&](std::string message) {
    r.error = std::move(message);
    r.elapsedMs = MsSince(start);
    return 0;
  };
  if (inputPath.empty() || pattern.empty()) return fail("Missing required input path or regex pattern");
  struct stat st {};
  if (stat(inputPath.c_str(), &st) != 0) return fail("Input file does not exist: " + inputPath);
  const std::string refusal = InputFileRefusal(inputPath, "Could not open input file: " + inputPath);
  if (!refusal.empty()) return fail(refusal);
  const bool inPlace = outputPath.empty() || outputPath == inputPath;
  r.inPlace = inPlace ? 1 : 0;
  const std::string destination = inPlace ? inputPath : outputPath;

  // The group keeps both boundaries around the whole pattern: without it, "a|b" would become
  // "\ba|b\b", with one boundary for each alternative. It does not capture, so the group numbers
  // used by the replacement stay the same.
  const std::string source = wholeWord ? "\\b(?:" + pattern + ")\\b" : pattern;
  // Compiled before the pending file is opened, so a bad pattern leaves nothing to clean up.
  const int64_t regex = RegexCompile(Utf8ToUtf16(source), matchCase ? 0 : Regex_NoCase, 1);
  if (!regex) return fail("Failed to compile regex: " + pattern);
  const std::u16string replacement16 = Utf8ToUtf16(replacement);

  Platform_Files::PendingReplacement pending;
  bool destinationExisted = false;
  if (!dryRun) {
    struct stat dst {};
    destinationExisted = stat(destination.c_str(), &dst) == 0;
    // Passes on the input file's permission bits, also when the destination is another file.
    if (!Platform_Files::BeginReplacement(destination, pending, st.st_mode & 07777, ".qv_stream_tmp").ok) {
      RegexFree(regex);
      return fail("Could not create temporary write file: " + destination + ".qv_stream_tmp");
    }
  }

  LineReplaceRun run;
  run.regexHandle = regex;
  run.replacement = replacement16;
  run.out = dryRun ? nullptr : &pending;
  run.cancel = cancelFlag;
  // Whole word only narrows the matches of the pattern: its required literal still holds.
  run.requiredLiteral = RegexRequiredLiteral(Utf8ToUtf16(pattern), !matchCase);
  run.literalCaseless = !matchCase;
  // The plain texts are set only when literal replacement means the same as the expression: "foo"
  // to "bar" qualifies, while "a.b" or a replacement of "$1" does not. Ignored case or whole word
  // rules it out too.
  if (matchCase && !wholeWord && Plain(pattern, "\\^$.|?*+()[]{}\r\n") &&
      Plain(replacement, "$\\")) {
    run.plainFrom = pattern;
    run.plainTo = replacement;
  }
  int lastPercent = -1;
  Clock::time_point lastCall = start;
  int64_t sinceClock = 0;
  if (progress) {
    run.progress = [&](int64_t position, int64_t size, int64_t changed) {
      const int percent = Percent(position, size);
      // A new percentage is reported at once. While it stays the same, 255 calls return here and
      // the 256th reads the clock, reporting only if 50 ms have passed since the last report.
      if (percent == lastPercent && ++sinceClock < 256) return;  // the clock is asked now and then
      sinceClock = 0;
      const Clock::time_point now = Clock::now();
      if (percent == lastPercent && now - lastCall < std::chrono::milliseconds(50)) return;
      lastPercent = percent;
      lastCall = now;
      progress(percent, position, size, changed);
    };
  }
  LineReplaceStats stats;
  const bool mapped = StreamReplaceLines(inputPath, run, stats);
  // Freed before the outcome is examined, so none of the exits below has to release it.
  RegexFree(regex);
  // Copied before the error checks, so a cancelled or failed run still tells how far it came.
  r.linesRead = stats.linesRead;
  r.bytesProcessed = stats.position;
  r.linesChanged = stats.linesChanged;
  r.replacements = stats.replacements;
  // For failures after the pending file was opened: it is aborted before the error is recorded. A
  // dry run has none to abort.
  auto abandon = [&](std::string message) {
    if (!dryRun) Platform_Files::AbortReplacement(pending);
    return fail(std::move(message));
  };
  if (!mapped) return abandon("Could not open input file: " + inputPath);
  if (stats.canceled) {
    r.canceled = 1;
    return abandon("Operation canceled by user");
  }
  if (stats.error != LineReplaceError::None) return abandon(StreamError(stats, inputPath, pending.tempPath));
  // Sent before the commit, so a report of 100 does not yet mean the destination was replaced.
  if (progress) progress(100, stats.size, stats.size, stats.linesChanged);

  if (!dryRun) {
    // Only an in-place run may skip the commit. A separate destination is committed even with no
    // changed line, since the caller expects a file there.
    if (inPlace && stats.linesChanged == 0) {
      Platform_Files::AbortReplacement(pending);  // nothing to change: the file keeps its bytes and time
    } else if (!Platform_Files::CommitReplacement(pending).ok) {
      return fail(inPlace              ? "Failed to atomically replace original file with stream output"
                  : destinationExisted ? "Failed to atomically rename temporary file to destination"
                                       : "Failed to move temporary file to destination");
    }
  }
  // Tells whether replaced content was written, so it stays 0 for a dry run and for an unchanged
  // copy to another path.
  r.fileChanged = stats.linesChanged > 0 && !dryRun ? 1 : 0;
  r.elapsedMs = MsSince(start);
  return 1;
}
