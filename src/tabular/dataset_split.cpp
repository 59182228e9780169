// Splitting one delimited file into parts; see dataset_split_merge.h.
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_case.h"
#include "core/text/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/file_calls.h"
#include "tabular/buf_writer.h"
#include "tabular/csv_fields.h"
#include "tabular/dataset_common.h"

namespace {

using namespace DatasetCommon;

// Column parts stay open between their lines; past this many the least recently used is closed
// and reopened to append when its next line comes.
constexpr size_t kMaxOpenParts = 256;
constexpr int64_t kColumnPartBuffer = 65536;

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

// The run's state: the parts made (every one of them is removed when the split does not finish).
struct Splitter {
  Splitter(const SplitOptions& o, SplitResult& result, Checkpoint c) : options(o), r(result), check(c) {}
  const SplitOptions& options;
  SplitResult& r;
  Checkpoint check;
  std::string folder, base, ext, header, delimiter;
  bool hasHeader = false;
  LineInput in;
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

  int ByCount() {
    const int64_t limit = options.sizePerPartMb * 1048576;
    int64_t number = 1;
    Part& part = current;
    auto start = [&] {
      part = Part{};
      part.path = folder + base + "_part_" + PartNumber(number) + ext;
      return Begin(part, false, kBufferBytes);
    };
    if (!start()) return Fail(1, "Failed to create chunk file: " + part.path);
    const char* line = nullptr;
    int64_t length = 0;
    int got = 0;
    while ((got = in.Next(&line, &length)) > 0) {
      part.Line(line, length);
      ++part.lines;
      ++r.totalLines;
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
    if (got < 0) return Fail(1, TooLongMessage(in.lineNumber, options.inputPath));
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
  const int opened = s.in.Open(options.inputPath);
  if (opened == 1) return s.Fail(1, "Failed to open input file: " + options.inputPath);
  if (opened == 2) return s.Fail(1, "Failed to initialize stream reader");
  if (s.hasHeader) {
    const char* line = nullptr;
    int64_t length = 0;
    const int got = s.in.Next(&line, &length);
    if (got < 0) return s.Fail(1, TooLongMessage(1, options.inputPath));
    if (got > 0) s.header.assign(line, size_t(length));
  }
  const int code = options.column.empty() ? s.ByCount() : s.ByColumn();
  if (code != 0) return code;
  s.in.Close();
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
