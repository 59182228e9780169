// Log correlation by time (see log_correlation.h).
#include "logs/log_correlation.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/session/editor_session.h"
#include "core/files/output_file.h"
#include "core/files/output_file_writer.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/text/text_utf.h"
#include "platform/os/files/regular_open.h"

namespace {

constexpr int64_t kReaderBytes = 262144;
constexpr size_t kWriteBlock = size_t(1) << 20;

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Can be called on any source, opened or not: file is -1 whenever there is no reader to free, and
// is set back to -1 here so a second call does nothing.
void CloseSource(LogCorrelationSource& s) {
  if (s.file >= 0) {
    BufLineReader_Free(&s.reader);
    ::close(s.file);
  }
  s.file = -1;
}

}  // namespace

// Only the last extension goes: "/var/log/app.1.log" gives "app.1". A dot in first place is kept,
// so ".trace" stays whole, and a path that is empty or ends in a slash gives "src" and the number.
std::string LogSourceDefaultTag(std::string_view path, int64_t number) {
  const size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (name.empty()) return "src" + std::to_string(number);
  return std::string(name);
}

int ReadNextCorrelationLine(LogCorrelationSource& s) {
  // Cleared first, so that each early return below leaves the source without a line and the merge
  // passes it over.
  s.hasLine = 0;
  s.line = {};
  // A path wins over copied lines, and those win over the document. A path whose file was not
  // opened counts as a source without lines.
  if (!s.path.empty()) {
    if (s.file < 0) return 0;
    const char* bytes = nullptr;
    int64_t length = 0;
    const int got = BufLineReader_NextWhole(&s.reader, s.spill, G_LogCorrelationMaxLineBytes, &bytes, &length);
    if (got < 0) s.tooLong = 1;
    if (got != 1) return 0;
    s.line = std::string_view(bytes, size_t(length));
  } else if (s.copiedLines) {
    if (s.lineIndex >= s.lineCount) return 0;
    const std::string& text = (*s.copiedLines)[size_t(s.lineIndex++)];
    // lineIndex has already moved on, so equality means this was the last line. Empty lines
    // further up are kept.
    if (s.lineIndex == s.lineCount && text.empty()) return 0;  // the empty line after the last break
    s.line = text;
  } else if (s.document) {
    if (s.lineIndex >= s.lineCount) return 0;
    const std::u16string text = GetSessionLine(s.document, s.lineIndex++);
    if (s.lineIndex == s.lineCount && text.empty()) return 0;  // the empty line after the last break
    s.lineText = Utf16ToUtf8(text);
    // The view points into lineText, which has to live in the source because the local text is
    // gone on return.
    s.line = s.lineText;
  } else {
    return 0;
  }
  s.hasLine = 1;
  ++s.linesRead;
  int64_t ms = 0;
  const CivilDate today = s.day.year != 0 ? s.day : G_TimestampToday();
  if (ParseLineTimestampBytes(s.line, today, &ms, nullptr) == 1) {
    s.timestamp = s.lastTimestamp = ms;
    s.continuation = 0;
  } else {
    // Takes over the source's last timestamp, or 0 when there was none yet. A source that opens
    // with two undated lines gives both 0.
    s.timestamp = s.lastTimestamp;
    s.continuation = 1;
  }
  return 1;
}

bool LogCorrelationOutputIsSource(const std::vector<LogCorrelationSource>& sources, const std::string& outputPath) {
  // Equal strings are compared first, which also catches a path whose file does not exist.
  for (const LogCorrelationSource& s : sources)
    if (!s.path.empty() && (s.path == outputPath || SameFile(s.path, outputPath))) return true;
  return false;
}

namespace {

// The merge into `out`, which `flush` hands on whole (leaving it empty) every kWriteBlock bytes
// and at the end; `flush` answers false to stop with the write error.
int MergeByTime(std::vector<LogCorrelationSource>& sources, std::string& out, const std::function<bool()>& flush,
                const std::string& name, const LogCorrelationContext* context, LogCorrelationResult* result) {
  LogCorrelationResult r;
  // Closes the sources, also those not reached yet, and reports the counts gathered so far along
  // with the error text.
  auto fail = [&](const std::string& text) {
    for (LogCorrelationSource& s : sources) CloseSource(s);
    if (result) {
      *result = r;
      result->errorText = Utf8ToUtf16(text);
    }
    return 0;
  };
  if (sources.empty()) return fail("Invalid source list or output path");
  CompileLogTimestampRegexes();
  const auto started = std::chrono::steady_clock::now();
  const CivilDate today = G_TimestampToday();  // one day for the whole merge

  for (size_t i = 0; i < sources.size(); ++i) {
    LogCorrelationSource& s = sources[i];
    // Numbers count from 1, so an untagged document in second place becomes "src2".
    if (s.tag.empty()) s.tag = LogSourceDefaultTag(s.path, int64_t(i + 1));
    s.file = -1;
    s.spill.clear();
    // The engine state starts afresh, so a list that was merged before can be merged again.
    s.lineIndex = s.lineCount = s.hasLine = s.timestamp = s.lastTimestamp = s.continuation = s.linesRead = 0;
    s.tooLong = 0;
    s.day = today;
    if (!s.path.empty()) {
      // A missing file gives no lines; one that is there but cannot be read is an error.
      if (IsRegularFile(s.path)) {
        s.file = Platform_Files::OpenRegularForRead(s.path);
        if (s.file < 0 || !BufLineReader_Init(&s.reader, s.file, kReaderBytes)) {
          if (s.file >= 0) ::close(s.file);
          s.file = -1;
          return fail("Failed to open source file: " + s.path);
        }
        BufLineReader_BeginText(&s.reader);  // a mark is not part of the first line
      }
    } else if (s.copiedLines) {
      s.lineCount = int64_t(s.copiedLines->size());
    } else if (s.document) {
      s.lineCount = GetSessionLineCountOrZero(s.document);
    }
  }
  auto tooLong = [&](const LogCorrelationSource& s) {
    return fail("Line " + std::to_string(s.linesRead + 1) + " of " + s.path + " is longer than 256 MiB.");
  };
  // Every source needs its first line loaded before the loop, because the choice below compares
  // current lines only.
  for (LogCorrelationSource& s : sources) {
    ReadNextCorrelationLine(s);
    if (s.tooLong) return tooLong(s);
  }

  std::vector<std::string> prefixes;  // "[" + tag + "] " per source
  for (const LogCorrelationSource& s : sources) prefixes.push_back("[" + s.tag + "] ");
  int64_t lastWritten = 0;
  // The list's size stands for "no source", here and in chosen.
  size_t previous = sources.size();
  for (;;) {
    // A stop leaves the loop rather than failing: the pending bytes are still flushed and the
    // answer is 1. CorrelateLogsByTime checks the flag again to drop its file.
    if (context && context->cancel && context->cancel->load(std::memory_order_relaxed)) break;
    size_t chosen = sources.size();
    // A continuation keeps its source chosen without comparing times. With A holding 1000, an
    // undated line and 3000, and B holding 2000, the output is A 1000, A undated, B 2000, A 3000.
    // The strict comparison below lets the source listed first win a tie.
    if (previous < sources.size() && sources[previous].hasLine && sources[previous].continuation) {
      chosen = previous;
    } else {
      for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].hasLine && (chosen == sources.size() || sources[i].timestamp < sources[chosen].timestamp))
          chosen = i;
    }
    if (chosen == sources.size()) break;
    LogCorrelationSource& s = sources[chosen];
    out += prefixes[chosen];
    // Copied before the source reads on, since that read may overwrite the bytes the view points
    // at.
    out += s.line;
    out += "\r\n";
    ++r.totalLines;
    if (s.continuation) {
      ++r.continuationLines;
    } else {
      // Counts steps back in the output: a source that gives 5000 and then 4000 adds one if both
      // lines are written in a row. Zero means nothing dated was written yet.
      if (lastWritten > 0 && s.timestamp < lastWritten) ++r.outOfOrderLines;
      lastWritten = s.timestamp;
    }
    if (out.size() >= kWriteBlock) {
      // Counted per block: every line ends in ASCII, so the block decodes to the sum of its lines.
      r.charactersWritten += Utf8DecodedLength(out);
      // The flush empties the buffer, so the length has to be added before it.
      if (!flush()) return fail("Failed to write output file: " + name);
    }
    previous = chosen;
    ReadNextCorrelationLine(s);
    if (s.tooLong) return tooLong(s);
  }
  // The rest below one block, possibly nothing; after a stop this is what was merged since the
  // last flush.
  r.charactersWritten += Utf8DecodedLength(out);
  if (!flush()) return fail("Failed to write output file: " + name);
  for (LogCorrelationSource& s : sources) CloseSource(s);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  r.sourceCount = int64_t(sources.size());
  r.elapsedMs = int64_t(seconds * 1000.0);
  // Keeps the two rates at 0 rather than dividing by a time close to zero.
  if (seconds > 0.000001) {
    r.throughputMbs = double(r.charactersWritten) / 1048576.0 / seconds;
    r.linesPerSecond = double(r.totalLines) / seconds;
  }
  if (result) *result = r;
  return 1;
}

}  // namespace

int CorrelateLogsByTimeTo(std::vector<LogCorrelationSource>& sources,
                          const std::function<bool(std::string_view bytes)>& write, const std::string& name,
                          const LogCorrelationContext* context, LogCorrelationResult* result) {
  std::string out;
  out.reserve(kWriteBlock + 4096);
  return MergeByTime(
      sources, out,
      [&] {
        // An empty rest is not handed to write and counts as written. The buffer is cleared on
        // failure too, as MergeByTime expects it empty after a flush.
        const bool written = out.empty() || write(out);
        out.clear();
        return written;
      },
      name, context, result);
}

int CorrelateLogsByTime(std::vector<LogCorrelationSource>& sources, const std::string& outputPath,
                        const LogCorrelationContext* context, LogCorrelationResult* result) {
  // Replaces the whole result, so errors reported from here carry no counts, unlike those from
  // inside the merge.
  auto fail = [&](const std::string& text) {
    if (result) {
      *result = LogCorrelationResult();
      result->errorText = Utf8ToUtf16(text);
    }
    return 0;
  };
  if (sources.empty() || outputPath.empty()) return fail("Invalid source list or output path");
  // Checked before the output is begun, while no output file has been touched.
  if (LogCorrelationOutputIsSource(sources, outputPath))
    return fail("The output file is one of the sources: " + outputPath);
  OutputFile out;
  if (!OutputFileBegin(out, outputPath)) return fail("Failed to create output file: " + outputPath);
  // The file is written on a worker while the merge goes on (a big output's writes and its
  // writeback wait on the disk; the merge need not).
  OutputFileWriter writer(out, kWriteBlock + 4096);
  int ok = MergeByTime(
      sources, writer.Block(), [&writer] { return writer.Submit(); }, outputPath, context, result);
  // Finish runs even after a failed merge, so the worker is done with the file before it is
  // aborted or committed. Testing ok second keeps the merge's own error text.
  if (!writer.Finish() && ok) ok = fail("Failed to write output file: " + outputPath);
  // The flag is read once more here, so a stop that arrives after the last line was merged still
  // drops the output.
  if (!ok || (context && context->cancel && context->cancel->load())) {
    OutputFileAbort(out);  // a failed or stopped merge leaves nothing behind
    return ok;
  }
  if (!OutputFileCommit(out)) return fail("Failed to write output file: " + outputPath);
  return 1;
}
