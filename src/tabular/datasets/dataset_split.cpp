// Splitting one delimited file into parts; see dataset_split_merge.h.
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_case.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/buf_writer.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/datasets/dataset_common.h"

namespace {

using namespace DatasetCommon;

// Column parts stay open between their lines; past this many the least recently used is closed
// and reopened to append when its next line comes.
constexpr size_t kMaxOpenParts = 256;
constexpr int64_t kColumnPartBuffer = 65536;
// A mapped input's pages are given back every this many bytes read, so the resident set stays small.
constexpr int64_t kReleaseBytes = int64_t(16) << 20;

// One part file being written.
struct Part {
  std::string path;
  int fd = -1;
  BufWriter writer;
  int64_t lines = 0;
  int64_t bytes = 0;
  int64_t lastUse = 0;
  bool failed = false;

  bool Open(bool append, int64_t buffer) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd = Platform_Files::FileOpen(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    if (!BufWriter_Init(&writer, fd, buffer)) {
      Close();
      return false;
    }
    return true;
  }
  void Line(const char* data, int64_t length) {
    BufWriter_Write(&writer, data, length);
    BufWriter_WriteCrLf(&writer);
    bytes += length + 2;
  }
  // Flushes and closes; false when anything written was lost.
  bool Close() {
    if (fd < 0) return !failed;
    if (!BufWriter_Flush(&writer)) failed = true;
    BufWriter_Free(&writer);
    writer = BufWriter{};
    if (::close(fd) != 0) failed = true;
    fd = -1;
    return !failed;
  }
  bool IsOpen() const { return fd >= 0; }
};

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return text.size() < 18;
}

std::string PartNumber(int64_t n) {
  std::string digits = std::to_string(n);
  return digits.size() < 4 ? std::string(4 - digits.size(), '0') + digits : digits;
}

// The lines and size modes read the input mapped: line ends are found in place and each line
// goes straight into its part's buffer with its CR LF, a batch of lines per call. Lines follow
// the line reader's rules (only LF ends a line; a CR before it or at the very end is left out).
// Every touch of the view runs inside the SIGBUS guard, so a file cut short under us ends the
// split with an error instead of a crash.
struct MappedInput {
  Platform_Files::MappedFileView view;
  int64_t position = 0;
  int64_t released = 0;  // the view's pages before this are given back
  int64_t lineNumber = 0;
  // The view from after a UTF-8 mark (never data). A file whose lines end in a lone CR, and UTF-16
  // text, are left to the line reader, which reads them as the editor does.
  bool Open(const std::string& path) {
    if (!Platform_Files::MapFileView(path, view)) return false;
    bool leftToReader = false;
    const bool read = Platform_Files::GuardedMappedRead([&] {
      position = Utf8MarkLength(view.viewAddress, view.size);
      leftToReader = LinesEndInLoneCr(Data() + position, std::min<int64_t>(view.size - position, kBufferBytes)) ||
                     Utf16MarkEncoding(view.viewAddress, view.size) != 0;
    });
    if (read && !leftToReader) return true;
    Close();
    return false;
  }
  void Close() {
    Platform_Files::UnmapFileView(view);
    position = released = 0;
  }
  ~MappedInput() { Close(); }
  const char* Data() const { return reinterpret_cast<const char*>(view.viewAddress); }
  // The line at `from`: its length without its end, and where the next line begins.
  static void LineAt(const char* data, int64_t size, int64_t from, int64_t* length, int64_t* next) {
    const void* lf = std::memchr(data + from, '\n', size_t(size - from));
    const int64_t end = lf ? static_cast<const char*>(lf) - data : size;
    *length = end - from - (end > from && data[end - 1] == '\r' ? 1 : 0);
    *next = lf ? end + 1 : size;
  }
  // 1 with the first line copied into `line`, 0 at the end, -1 too long, -2 the file went short.
  int First(std::string& line) {
    if (position >= view.size) return 0;
    int64_t length = 0, next = 0;
    if (!Platform_Files::GuardedMappedRead([&] { LineAt(Data(), view.size, position, &length, &next); })) return -2;
    ++lineNumber;
    if (length > kMaxLineBytes) return -1;
    line.resize(size_t(length));
    if (!Platform_Files::CopyMappedBytes(line.data(), view.viewAddress + position, length)) return -2;
    position = next;
    return 1;
  }
};

// Appends bytes, flushing the buffer each time it fills (a line longer than it passes in steps).
void PutBytes(BufWriter* w, const char* bytes, int64_t n) {
  while (n > 0 && !w->error) {
    const int64_t room = w->capacity - (w->writePosition - w->buffer);
    if (room == 0) {
      BufWriter_Flush(w);
      continue;
    }
    const int64_t step = std::min(room, n);
    std::memcpy(w->writePosition, bytes, size_t(step));
    w->writePosition += step;
    bytes += step;
    n -= step;
  }
}

// One batch: lines into a part until maxLines of them, the line that brings `bytes` to
// byteLimit, the input's end, a line over the limit, or a write error. Runs inside the guard;
// holds nothing that would need releasing when a fault cuts it short.
struct LineBatch {
  const char* data = nullptr;
  int64_t size = 0;
  int64_t position = 0;
  BufWriter* writer = nullptr;
  int64_t maxLines = 1;
  int64_t byteLimit = 0;
  int64_t bytes = 0;  // the part's bytes, header included
  int64_t lines = 0;
  bool tooLong = false;

  void Run() {
    BufWriter* w = writer;
    while (position < size && !w->error) {
      int64_t length = 0, next = 0;
      MappedInput::LineAt(data, size, position, &length, &next);
      if (length > kMaxLineBytes) {
        tooLong = true;
        return;
      }
      if (length + 2 <= w->capacity - (w->writePosition - w->buffer)) {
        std::memcpy(w->writePosition, data + position, size_t(length));
        w->writePosition[length] = '\r';
        w->writePosition[length + 1] = '\n';
        w->writePosition += length + 2;
      } else {
        PutBytes(w, data + position, length);
        PutBytes(w, "\r\n", 2);
      }
      position = next;
      bytes += length + 2;
      if (++lines >= maxLines || bytes >= byteLimit) return;
    }
  }
};

// The run's state: the parts made (every one of them is removed when the split does not finish).
struct Splitter {
  Splitter(const SplitOptions& o, SplitResult& result, Checkpoint c) : options(o), r(result), check(c) {}
  const SplitOptions& options;
  SplitResult& r;
  Checkpoint check;
  std::string folder, base, ext, header, delimiter;
  bool hasHeader = false;
  LineInput in;          // column mode, and the other modes when the input cannot be mapped
  MappedInput mapped;
  std::string readFailure;
  std::vector<Part> parts;  // column mode, in the order made
  Part current;             // lines and size mode
  std::vector<std::string> made;

  void RemoveMade() {
    for (Part& p : parts) p.Close();
    current.Close();
    for (const std::string& path : made) ::unlink(path.c_str());
  }
  int Fail(int code, std::string message) {
    in.Close();
    mapped.Close();
    RemoveMade();
    r.exitCode = code;
    r.errorMessage = std::move(message);
    return code;
  }
  bool Begin(Part& part, bool append, int64_t buffer) {
    if (!part.Open(append, buffer)) return false;
    if (!append) {
      made.push_back(part.path);
      if (!header.empty()) part.Line(header.data(), int64_t(header.size()));
    }
    return true;
  }

  // Lines of the input into `part`: answers how many (at least 1, at most maxLines, the last
  // one the first to bring its bytes to byteLimit), 0 at the end, or -1 with `readFailure` set.
  int64_t NextLines(Part& part, int64_t maxLines, int64_t byteLimit) {
    if (mapped.view.fileHandle < 0) {
      const char* line = nullptr;
      int64_t length = 0;
      const int got = in.Next(&line, &length);
      if (got < 0) readFailure = TooLongMessage(in.lineNumber, options.inputPath);
      if (got <= 0) return got;
      part.Line(line, length);
      return 1;
    }
    if (mapped.position >= mapped.view.size) return 0;
    LineBatch batch{mapped.Data(), mapped.view.size, mapped.position, &part.writer, maxLines, byteLimit, part.bytes};
    if (!Platform_Files::GuardedMappedRead([&] { batch.Run(); })) {
      readFailure = "Failed to read input file: " + options.inputPath;
      return -1;
    }
    mapped.position = batch.position;
    mapped.lineNumber += batch.lines;
    part.bytes = batch.bytes;
    if (batch.tooLong) {
      readFailure = TooLongMessage(mapped.lineNumber + 1, options.inputPath);
      return -1;
    }
    if (mapped.position - mapped.released >= kReleaseBytes)
      mapped.released = Platform_Files::ReleaseMappedPages(mapped.view, mapped.released, mapped.position);
    return batch.lines;
  }

  int ByCount() {
    const int64_t limit = options.sizePerPartMb * 1048576;
    const int64_t byteLimit = options.linesPerPart > 0 ? std::numeric_limits<int64_t>::max() : limit;
    int64_t number = 1;
    Part& part = current;
    auto start = [&] {
      part = Part{};
      part.path = folder + base + "_part_" + PartNumber(number) + ext;
      return Begin(part, false, kBufferBytes);
    };
    if (!start()) return Fail(1, "Failed to create chunk file: " + part.path);
    int64_t got = 0;
    for (;;) {
      // A batch ends at the part's last line or at the next checkpoint, so what follows runs
      // after the same lines as it would after each line.
      const int64_t toCheckpoint = 512 - check.lines % 512;
      const int64_t maxLines =
          options.linesPerPart > 0 ? std::min(options.linesPerPart - part.lines, toCheckpoint) : toCheckpoint;
      if ((got = NextLines(part, maxLines, byteLimit)) <= 0) break;
      part.lines += got;
      r.totalLines += got;
      check.lines += got - 1;
      const bool full = options.linesPerPart > 0 ? part.lines >= options.linesPerPart : part.bytes >= limit;
      if (full) {
        if (!part.Close()) return Fail(1, "Failed to write chunk file: " + part.path);
        r.totalBytes += part.bytes;
        r.files.push_back({part.path, part.lines, part.bytes});
        ++number;
        if (!start()) return Fail(1, "Failed to create chunk file: " + part.path);
      }
      if (part.writer.error) return Fail(1, "Failed to write chunk file: " + part.path);
      if (check.Step(r.totalLines, r.totalBytes)) break;
    }
    if (got < 0) return Fail(1, readFailure);
    if (!part.Close()) return Fail(1, "Failed to write chunk file: " + part.path);
    if (check.canceled) return 0;
    if (part.lines > 0 || (number == 1 && !header.empty())) {
      r.totalBytes += part.bytes;
      r.files.push_back({part.path, part.lines, part.bytes});
    } else {
      ::unlink(part.path.c_str());  // no empty last part
      made.pop_back();
    }
    return 0;
  }

  int ByColumn() {
    int64_t column = -1;
    const std::u16string delim16 = Utf8ToUtf16(delimiter);
    if (!header.empty()) {
      std::vector<std::u16string> names;
      CsvSplitLine(Utf8ToUtf16(header), delim16, names);
      const std::u16string wanted = HeaderKey(Utf8ToUtf16(options.column));
      for (size_t i = 0; i < names.size() && column < 0; ++i)
        if (HeaderKey(names[i]) == wanted) column = int64_t(i);
    }
    const std::string trimmed = Trimmed(options.column);
    if (column < 0 && IsNumber(trimmed)) column = std::stoll(trimmed);
    if (column < 0) return Fail(2, "Column not found in header: " + options.column);
    const std::string prefix = folder + base + "_" + SanitizeSplitFileName(options.column) + "=";
    std::map<std::string, size_t> byKey;  // lists the parts in key order
    size_t open = 0;
    int64_t use = 0;
    const char* line = nullptr;
    int64_t length = 0;
    int got = 0;
    while ((got = in.Next(&line, &length)) > 0) {
      const std::u16string text = Utf8ToUtf16(std::string_view(line, size_t(length)));
      int64_t at = 0, len = 0, quoted = 0;
      const std::string key = CsvLocateField(text, delim16, column, &at, &len, &quoted)
                                  ? SanitizeSplitFileName(Utf16ToUtf8(CsvFieldText(text, at, len, quoted)))
                                  : "empty";
      auto found = byKey.find(key);
      if (found == byKey.end()) {
        found = byKey.emplace(key, parts.size()).first;
        parts.emplace_back();
        parts.back().path = prefix + key + ext;
      }
      Part& part = parts[found->second];
      if (!part.IsOpen()) {
        if (open >= kMaxOpenParts) {
          Part* oldest = nullptr;
          for (Part& p : parts)
            if (p.IsOpen() && (!oldest || p.lastUse < oldest->lastUse)) oldest = &p;
          if (!oldest->Close()) return Fail(1, "Failed to write chunk file: " + oldest->path);
          --open;
        }
        const bool append = part.bytes > 0;
        if (!Begin(part, append, kColumnPartBuffer)) return Fail(1, "Failed to create chunk file: " + part.path);
        ++open;
      }
      part.lastUse = ++use;
      part.Line(line, length);
      ++part.lines;
      ++r.totalLines;
      if (part.writer.error) return Fail(1, "Failed to write chunk file: " + part.path);
      if (check.Step(r.totalLines, r.totalBytes)) break;
    }
    if (got < 0) return Fail(1, TooLongMessage(in.lineNumber, options.inputPath));
    for (Part& p : parts)
      if (!p.Close()) return Fail(1, "Failed to write chunk file: " + p.path);
    if (check.canceled) return 0;
    for (const auto& [key, index] : byKey) {
      const Part& p = parts[index];
      r.totalBytes += p.bytes;
      r.files.push_back({p.path, p.lines, p.bytes});
    }
    return 0;
  }
};

}  // namespace

std::string SanitizeSplitFileName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r') continue;
    const bool reserved = c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos;
    out += reserved ? '_' : ch;
  }
  out = Trimmed(out);
  if (out == "." || out == "..") out = std::string(out.size(), '_');  // never a folder's own name
  return out.empty() ? "unnamed" : out;
}

int SplitDataset(const SplitOptions& options, DatasetProgress progress, const std::atomic<int64_t>* cancelFlag,
                 SplitResult* result, void* user) {
  const auto start = std::chrono::steady_clock::now();
  SplitResult local;
  SplitResult& r = result ? *result : local;
  r = SplitResult{};
  Splitter s{options, r, Checkpoint{progress, cancelFlag, user}};
  const std::string refusal = InputFileRefusal(options.inputPath, "Input file not found: " + options.inputPath);
  if (!refusal.empty()) return s.Fail(1, refusal);
  const int modes = (options.linesPerPart > 0) + (options.sizePerPartMb > 0) + !options.column.empty();
  if (modes != 1)
    return s.Fail(2, "Exactly one split mode must be specified: --lines <N>, --size <MB>, or --by-col <column>");
  s.folder = options.outputDir.empty() ? "./split_out" : options.outputDir;
  ::mkdir(s.folder.c_str(), 0755);  // one level; a failure shows when the first part cannot be made
  if (s.folder.back() != '/') s.folder += '/';
  const size_t slash = options.inputPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? options.inputPath : options.inputPath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  s.base = dot == std::string::npos ? name : name.substr(0, dot);
  s.ext = dot == std::string::npos ? "" : name.substr(dot);
  s.hasHeader = HasHeader(options.headerMode, options.inputPath);
  s.delimiter = Delimiter(options.delimiter, options.inputPath);
  if (!options.column.empty() || !s.mapped.Open(options.inputPath)) {
    const int opened = s.in.Open(options.inputPath);
    if (opened == 1) return s.Fail(1, "Failed to open input file: " + options.inputPath);
    if (opened == 2) return s.Fail(1, "Failed to initialize stream reader");
  }
  if (s.hasHeader) {
    const char* line = nullptr;
    int64_t length = 0;
    const int got = s.mapped.view.fileHandle >= 0 ? s.mapped.First(s.header) : s.in.Next(&line, &length);
    if (got == -2) return s.Fail(1, "Failed to read input file: " + options.inputPath);
    if (got < 0) return s.Fail(1, TooLongMessage(1, options.inputPath));
    if (got > 0 && line) s.header.assign(line, size_t(length));
  }
  const int code = options.column.empty() ? s.ByCount() : s.ByColumn();
  if (code != 0) return code;
  s.in.Close();
  s.mapped.Close();
  if (s.check.canceled) {
    s.RemoveMade();
    r = SplitResult{};
    r.canceled = 1;
    r.exitCode = 130;
    r.errorMessage = "Operation canceled by user";
    r.elapsedMs = MsSince(start);
    return 130;
  }
  r.success = 1;
  r.exitCode = 0;
  r.elapsedMs = MsSince(start);
  return 0;
}
