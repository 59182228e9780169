// Streaming replace over one file: one regular-expression replacement applied to every line of
// a text file of any size without loading it, written to a temp beside the destination and moved
// into place in one atomic step (in place, or to a separate output), or only counted (dry run).
//
// The lines are streamed by the line streamer (core/files/stream/line_replace_stream.h): what
// does not change stays byte for byte, in the file's detected encoding, with its own breaks and
// byte-order mark; a separate output without changes is a byte copy of the input. An in-place
// run without a change leaves the file untouched (same bytes, same modification time). Every
// failure leaves the destination as it was and removes the temp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct StreamReplaceSummary {
  int64_t linesChanged = 0;
  int64_t replacements = 0;  // matches replaced; a changed line may hold several
  int64_t linesRead = 0;
  int64_t bytesProcessed = 0;  // read position when the run ended, the byte-order mark included
  int64_t fileChanged = 0;     // 1 when lines changed and it was not a dry run
  int64_t elapsedMs = 0;
  int64_t canceled = 0;
  int64_t dryRun = 0;
  int64_t inPlace = 0;
  std::string error;  // a whole sentence; empty on success
};

// (percent, bytes read, total bytes, lines changed); rate-limited to a change of the percentage
// or 50 ms.
using StreamReplaceProgress = std::function<void(int percent, int64_t bytesRead, int64_t totalBytes,
                                                 int64_t linesChanged)>;

// 1 on success, 0 on failure or cancellation (the reason in result->error). `outputPath` empty
// or equal to `inputPath` writes in place; `pattern` is PCRE2 syntax (UTF-8), `replacement`
// PCRE2's extended substitution syntax. A non-zero *cancelFlag stops the run before the next
// line.
int ExecuteStreamReplace(const std::string& inputPath, const std::string& outputPath, const std::string& pattern,
                         const std::string& replacement, int matchCase, int wholeWord, const int32_t* cancelFlag,
                         const StreamReplaceProgress& progress, int dryRun, StreamReplaceSummary* result);
