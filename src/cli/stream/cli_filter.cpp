// The filter command (see cli_filter.h).
#include "cli/stream/cli_filter.h"

#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "core/archive/archive_kinds.h"
#include "core/buffer/line_feed_scan.h"
#include "core/text/byte_literal.h"
#include "core/text/file_extension.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/text_case.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"
#include "platform/os/files/regular_open.h"
#include "tabular/buf_line_reader.h"
#include "tabular/fields/csv_fields.h"

namespace {

constexpr const char* kWord = "filter";
constexpr int64_t kReaderBytes = 262144;

std::string OutputPathOf(const CliOptions& o) {
  if (!o.OutputPath.empty()) return o.OutputPath;
  if (!o.ExportOutPath.empty()) return o.ExportOutPath;
  return o.BenchOutPath;
}

// Plain ASCII text without a character that means something to PCRE2: it matches exactly where
// its bytes occur (ASCII characters decode one to one, and no other bytes decode to them).
bool IsPlainLiteral(const std::string& pattern) {
  if (pattern.empty()) return false;
  for (const unsigned char c : pattern)
    if (c < 0x20 || c >= 0x7F || std::strchr("\\^$.|?*+()[]{}", c)) return false;
  return true;
}

std::u16string TrimmedLower(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
  return Utf16ToLower(text.substr(b, e - b));
}

// The lines of the input: a mapped regular file, or a stream read as it arrives.
struct Lines {
  bool mapped = false;
  const unsigned char* base = nullptr;
  int64_t size = 0;
  int64_t at = 0;           // mapped: the next unread byte
  BufLineReader reader;     // streamed
  std::string spill;

  // 1 a line, 0 the end, -1 a streamed line longer than G_CliMaxLineBytes.
  int Next(const char** line, int64_t* length) {
    if (!mapped) return BufLineReader_NextWhole(&reader, spill, G_CliMaxLineBytes, line, length);
    if (at >= size) return 0;
    const unsigned char* from = base + at;
    const void* lf = std::memchr(from, '\n', size_t(size - at));
    const int64_t end = lf ? static_cast<const unsigned char*>(lf) - base : size;
    int64_t n = end - at;
    at = lf ? end + 1 : size;
    if (n >= 1 && from[n - 1] == '\r') --n;
    *line = reinterpret_cast<const char*>(from);
    *length = n;
    return 1;
  }
};

struct Counts {
  int64_t rowsIn = 0, rowsOut = 0, bytesOut = 0;
};

struct Filter {
  const CliOptions& options;
  Lines& lines;
  CliDataSink& sink;
  Counts& counts;
  int64_t regex = 0;
  // Non-empty: the literal every match contains, looked for in the bytes first (the byte road).
  // When it is the whole pattern a hit is a match; otherwise the expression runs on its line only.
  std::string literal;
  bool literalIsPattern = false;
  ByteLiteral prepared;
  int64_t column = -1;  // 0-based; -1: the whole line
  // Whether the byte road counts the lines between hits: only the envelope's rows_in and the
  // sentence of a match that stopped name a line number.
  bool countLines = true;
  std::u16string delimiter;
  std::u16string subject;
  std::vector<std::u16string> fields;

  bool LimitReached() const { return options.Limit > 0 && counts.rowsOut >= options.Limit; }

  bool Keep(const char* line, int64_t length) {
    counts.rowsOut += 1;
    counts.bytesOut += length + 2;
    return sink.Append(line, size_t(length)) && sink.Append("\r\n", 2);
  }

  // 1 the line matches, 0 it does not, -1 the match stopped (limit; reason in RegexLastError()).
  int Matches(const char* line, int64_t length) {
    if (column < 0 && !literal.empty()) {
      if (FindByteLiteral(prepared, reinterpret_cast<const unsigned char*>(line), 0, length, 0, length, nullptr) < 0)
        return 0;
      if (literalIsPattern) return 1;
    }
    subject.clear();
    if (column < 0) {
      AppendUtf8AsUtf16(subject, std::string_view(line, size_t(length)));
    } else {
      const std::u16string decoded = Utf8ToUtf16(std::string_view(line, size_t(length)));
      CsvSplitLine(decoded, delimiter, fields);
      if (size_t(column) < fields.size()) subject = fields[size_t(column)];
    }
    return RegexMatchRange(regex, subject, 0, nullptr, nullptr);
  }

  // The line by line road. -1 a streamed line was too long (its number is rowsIn + 1); -2 the match
  // stopped on line rowsIn (a line taken as unmatched would be dropped or, inverted, kept wrongly).
  int ByLines() {
    const char* line = nullptr;
    int64_t length = 0;
    while (!LimitReached() && sink.state == 1) {
      const int got = lines.Next(&line, &length);
      if (got == 0) break;
      if (got < 0) return -1;
      counts.rowsIn += 1;
      const int matched = Matches(line, length);
      if (matched < 0) return -2;
      if ((matched == 1) != (options.Invert != 0)) Keep(line, length);
    }
    return 1;
  }

  // The byte road over a mapped file: the pattern is searched in the bytes, and only the lines
  // around its hits are looked at; the lines in between are only counted.
  int ByHits() {
    const unsigned char* base = lines.base;
    const int64_t size = lines.size;
    int64_t at = lines.at;
    while (at < size && !LimitReached() && sink.state == 1) {
      int64_t ignored = 0;
      const int64_t h = FindByteLiteral(prepared, base, 0, size, at, size, &ignored);
      if (h < 0) {
        if (countLines)
          counts.rowsIn += LargeFile_Buffer::CountLineFeeds(base, at, size) + (base[size - 1] != '\n' ? 1 : 0);
        at = size;
        break;
      }
      const void* before = memrchr(base + at, '\n', size_t(h - at));
      const int64_t start = before ? static_cast<const unsigned char*>(before) - base + 1 : at;
      if (countLines) counts.rowsIn += LargeFile_Buffer::CountLineFeeds(base, at, start) + 1;
      const void* lf = std::memchr(base + h, '\n', size_t(size - h));
      const int64_t end = lf ? static_cast<const unsigned char*>(lf) - base : size;
      int64_t n = end - start;
      if (n >= 1 && base[start + n - 1] == '\r') --n;
      const char* line = reinterpret_cast<const char*>(base + start);
      at = lf ? end + 1 : size;
      const int matched = literalIsPattern ? 1 : Matches(line, n);
      if (matched < 0) {
        lines.at = at;
        return -2;
      }
      if (matched == 1) Keep(line, n);
    }
    lines.at = at;
    return 1;
  }
};

// Flushes standard output before the reader waits for more input.
void FlushBeforeRead(void* sink) { static_cast<CliDataSink*>(sink)->Flush(); }

}  // namespace

int CliCommandFilter(CliOptions& options) {
  const int64_t started = ProgramMilliseconds();
  if (options.FilterPattern.empty()) return CliReportError(options, kWord, 2, "Missing required filter pattern");
  const std::string input = CliInputPath(options);
  if (input.empty()) return CliReportError(options, kWord, 2, "Missing required input option --in <file>");
  const bool stream = input == "-";
  if (!stream) {
    const std::string refusal = InputFileRefusal(input, "Input file not found: " + input);
    if (!refusal.empty()) return CliReportError(options, kWord, 1, refusal);
    if (CliRejectArchiveInput(kWord, input, options)) return 1;
    // The filter reads raw lines: searching compressed bytes would answer "no match" silently.
    if (Platform_Archive::IsCompressedFile(input))
      return CliReportError(options, kWord, 1, "Compressed input is not supported; decompress it first: " + input);
  } else if (::fcntl(STDIN_FILENO, F_GETFD) < 0) {
    // No standard input at all (closed): there is nothing to read, which is no empty input.
    return CliReportError(options, kWord, 1, "Failed to read input data from stdin");
  }
  const int64_t regex = RegexCompile(Utf8ToUtf16(options.FilterPattern), 0, 1);
  if (!regex) return CliReportError(options, kWord, 2, "Invalid regular expression: " + options.FilterPattern);

  Lines lines;
  Platform_Files::MappedFileView view;
  int inputFd = -1;  // a UTF-16 file, read through the line reader, which decodes it
  const auto readLines = [&](int fd) {
    BufLineReader_Init(&lines.reader, fd, kReaderBytes);
    BufLineReader_BeginText(&lines.reader, false);  // a mark is not data; lines end in LF
  };
  if (stream) {
    readLines(STDIN_FILENO);
    lines.reader.streaming = 1;
  } else if (Platform_Files::MapFileView(input, view)) {
    int utf16 = 0;
    Platform_Files::GuardedMappedRead([&] { utf16 = Utf16MarkEncoding(view.viewAddress, view.size); });
    if (!utf16) {
      lines.mapped = true;
      lines.base = view.viewAddress;
      lines.size = view.size;
      lines.at = Utf8MarkLength(lines.base, lines.size);
    } else {
      Platform_Files::UnmapFileView(view);
      inputFd = Platform_Files::OpenRegularForRead(input);
      if (inputFd >= 0) readLines(inputFd);
    }
  }
  if (!stream && !lines.mapped && inputFd < 0) {
    RegexFree(regex);
    return CliReportError(options, kWord, 1, "Failed to open input file: " + input);
  }
  auto closeInput = [&] {
    if (lines.mapped) Platform_Files::UnmapFileView(view);
    else BufLineReader_Free(&lines.reader);
    if (inputFd >= 0) ::close(inputFd);
    RegexFree(regex);
  };

  const std::string outPath = OutputPathOf(options);
  const bool toStdout = outPath.empty() || outPath == "-";
  CliOutputFile file;
  CliDataSink sink;
  if (!toStdout) {
    const std::string error = CliOutputBegin(file, outPath);
    if (!error.empty()) {
      closeInput();
      return CliReportError(options, kWord, 1, error);
    }
    sink.fd = file.fd;
    sink.output = &file;
  } else if (options.Json) {
    sink.discard = true;  // the envelope is the output: kept lines are counted, not printed
  } else if (stream) {
    lines.reader.beforeRead = FlushBeforeRead;
    lines.reader.beforeReadUser = &sink;
  }

  Counts counts;
  Filter filter{options, lines, sink, counts, regex, {}, false, {}, -1, true, {}, {}, {}};
  filter.literalIsPattern = IsPlainLiteral(options.FilterPattern);
  filter.countLines = options.Json || !filter.literalIsPattern;
  const std::u16string required = filter.literalIsPattern ? Utf8ToUtf16(options.FilterPattern)
                                                          : RegexRequiredLiteral(Utf8ToUtf16(options.FilterPattern), false);
  if (!required.empty() && PrepareByteLiteral(required, 1, filter.prepared) && filter.prepared.fixedBytes)
    filter.literal = Utf16ToUtf8(required);
  std::u16string delimiter = Utf8ToUtf16(options.Delimiter);
  if (delimiter.empty()) delimiter = !stream && Document_Core::LowerExtension(input) == "tsv" ? u"\t" : u",";
  filter.delimiter = delimiter.substr(0, 1);

  // The column: a whole number above 0 written back unchanged is a 1-based index, any other text
  // a header name.
  bool byName = false;
  if (!options.Column.empty()) {
    const std::optional<int64_t> n = ParseInt(std::string_view(options.Column));
    if (n && *n > 0 && std::to_string(*n) == options.Column) filter.column = *n - 1;
    else byName = true;
  }

  // Every line is one search: a pattern that backtracks on each of many short lines stops as one
  // that backtracks on one long line does, with the match limit's error.
  const RegexBudgetScope budget;
  int result = 1;
  std::string failure;
  int failureCode = 1;
  const bool read = [&] {
    auto body = [&] {
      if (byName) {
        const char* line = nullptr;
        int64_t length = 0;
        const int got = lines.Next(&line, &length);
        if (got < 0) {
          result = -1;
          return;
        }
        if (got == 1) {
          counts.rowsIn = 1;
          const std::u16string want = TrimmedLower(Utf8ToUtf16(options.Column));
          const std::u16string header = Utf8ToUtf16(std::string_view(line, size_t(length)));
          std::vector<std::u16string> names;
          CsvSplitLine(header, filter.delimiter, names);
          for (size_t i = 0; i < names.size() && filter.column < 0; ++i)
            if (TrimmedLower(names[i]) == want) filter.column = int64_t(i);
          if (filter.column < 0) {
            failure = "Column '" + options.Column + "' not found in input header";
            failureCode = 2;
            return;
          }
          if (options.HeaderMode != 2) {
            sink.Append(line, size_t(length));
            sink.Append("\r\n", 2);
            counts.bytesOut += length + 2;
          }
        }
      }
      const bool byHits = lines.mapped && filter.literal.size() && filter.column < 0 && !options.Invert;
      result = byHits ? filter.ByHits() : filter.ByLines();
    };
    if (!lines.mapped) {
      body();
      return true;
    }
    return Platform_Files::GuardedMappedRead([&] { body(); });
  }();
  sink.Flush();
  const int sinkState = sink.state;
  const bool readFailed = !lines.mapped && lines.reader.readFailed;
  closeInput();

  if (!read) failure = "Failed to read input file: " + input;
  // A failed read ends the lines like the end of the input would: what was kept is no answer.
  if (readFailed) failure = stream ? "Failed to read input data from stdin" : "Failed to read input file: " + input;
  if (result == -1) failure = "Line " + std::to_string(counts.rowsIn + 1) + " of " + input + " is longer than 256 MiB.";
  if (result == -2)
    failure = "The pattern could not be matched on line " + std::to_string(counts.rowsIn) + " of " + input + ": " +
              Utf16ToUtf8(RegexLastError()) + ".";
  if (!failure.empty()) {
    CliOutputAbort(file);
    return CliReportError(options, kWord, failureCode, failure);
  }
  if (!toStdout) {
    const std::string error = CliOutputCommit(file, sinkState == 1);
    if (!error.empty()) return CliReportError(options, kWord, 1, error);
  } else if (sinkState == 0) {
    return 0;  // the reader of standard output went away: nothing more to say
  } else if (sinkState == -1) {
    return CliReportError(options, kWord, 1, "Failed to write output file: -");
  }

  if (options.Json) {
    const int64_t elapsed = std::max<int64_t>(0, ProgramMilliseconds() - started);
    const std::string data = "{\"rows_in\": " + std::to_string(counts.rowsIn) + ", \"rows_out\": " +
                             std::to_string(counts.rowsOut) + ", \"bytes_out\": " + std::to_string(counts.bytesOut) +
                             ", \"out_file\": \"" + CliJsonEscape(options.OutputPath) + "\"}";
    const std::string warning =
        options.Limit > 0 && counts.rowsOut >= options.Limit ? "Output rows capped by --limit " + std::to_string(options.Limit)
                                                              : std::string();
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, counts.bytesOut), "[]", data,
                     CliJsonStringArray(warning));
  }
  return 0;
}
