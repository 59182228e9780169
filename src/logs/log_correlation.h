// Log correlation by time: the lines of several logs interleaved into one log ordered by their
// timestamps, each written as "[" + tag + "] " + the line's bytes as read + CR LF, so that a request
// can be followed across services. Sources are files or open documents.
//
// Order: the next line written is the current line with the smallest timestamp over all sources,
// the source listed first winning ties; a line without a timestamp of its own is a continuation
// and follows the line before it from the same source at once (a stack trace stays under its
// entry); lines before a source's first timestamp carry 0 and so come first. Each source is
// taken to be in time order: the merge never looks ahead inside a source.
//
// Bytes. File lines are copied as read, so bytes that are not UTF-8 come through unchanged;
// document lines are written as UTF-8. A file line longer than 256 MiB fails the merge. The
// output goes through a temp beside it, renamed on success, and may not be one of the sources.
// Runs on its caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"
#include "tabular/buf_line_reader.h"

struct EditorSession;

struct LogCorrelationSource {
  std::string path;                 // the file to read (UTF-8 path); empty for a document source
  EditorSession* document = nullptr;  // read when path is empty
  // A document's lines copied beforehand (UTF-8), read in place of `document` when set, so that
  // a merge on a worker thread never reads a session.
  std::shared_ptr<const std::vector<std::string>> copiedLines;
  std::string tag;                  // written in brackets; the default tag when empty (UTF-8)
  // Engine state.
  int file = -1;
  BufLineReader reader;
  std::string spill;
  int64_t lineIndex = 0;            // next document line (0-based)
  int64_t lineCount = 0;            // lines of the document
  int64_t hasLine = 0;
  // The current line's bytes: in the reader's buffer (valid until this source reads again) or,
  // for a document source, in lineText.
  std::string_view line;
  std::string lineText;
  int64_t timestamp = 0;            // what ordering uses for the current line
  int64_t lastTimestamp = 0;        // the most recent timestamp of this source
  int64_t continuation = 0;         // the current line has no timestamp of its own
  int64_t linesRead = 0;
  int64_t tooLong = 0;              // the current file line is longer than the limit
  CivilDate day{};                  // the day of date-less timestamps (year 0: today, asked per line)
};

struct LogCorrelationContext {
  int64_t windowMs = 2000;                  // smoothing window; the order does not depend on it
  const std::atomic<int>* cancel = nullptr;  // set by another thread: stop after the current line
  void* progressTarget = nullptr;           // reserved
};

struct LogCorrelationResult {
  int64_t totalLines = 0;
  int64_t charactersWritten = 0;  // per line: the tagged line in UTF-16 units, plus 2
  int64_t sourceCount = 0;
  int64_t elapsedMs = 0;
  double throughputMbs = 0;       // characters / 1048576 / seconds
  double linesPerSecond = 0;
  int64_t outOfOrderLines = 0;
  int64_t continuationLines = 0;
  std::u16string errorText;
};

// File lines longer than this fail the merge (tests lower it).
inline int64_t G_LogCorrelationMaxLineBytes = int64_t(256) << 20;

// The file name of the path without folder and extension, or "src" + number when that is empty.
std::string LogSourceDefaultTag(std::string_view path, int64_t number);

// Advances the source to its next line and reads its timestamp; 1 when a line is there.
int ReadNextCorrelationLine(LogCorrelationSource& source);

// Whether `outputPath` names the file of one of the sources (links and relative names resolved).
bool LogCorrelationOutputIsSource(const std::vector<LogCorrelationSource>& sources, const std::string& outputPath);

// Merges into the file at outputPath; 1 on success, 0 with the error text in the result: "Invalid source list or output path", "The output file is
// one of the sources: " + path, "Failed to create output file: " + path, "Failed to open source
// file: " + path, "Line N of <path> is longer than 256 MiB.", "Failed to write output file: " + path.
// A stop through the cancel flag answers 1 with the lines merged so far but leaves no output:
// the temp is dropped and a file already at outputPath stays as it was.
int CorrelateLogsByTime(std::vector<LogCorrelationSource>& sources, const std::string& outputPath,
                        const LogCorrelationContext* context, LogCorrelationResult* result);

// The same merge into a writer of bytes (standard output); `write` answers false to stop with
// the error "Failed to write output file: " + name.
int CorrelateLogsByTimeTo(std::vector<LogCorrelationSource>& sources,
                          const std::function<bool(std::string_view bytes)>& write, const std::string& name,
                          const LogCorrelationContext* context, LogCorrelationResult* result);
