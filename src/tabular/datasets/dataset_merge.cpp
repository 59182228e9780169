// Merging delimited files into one; see dataset_split_merge.h.
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/output_file.h"
#include "core/files/path_masks.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_open.h"
#include "tabular/buf_writer.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/datasets/dataset_common.h"

namespace {

using namespace DatasetCommon;

std::string TrimSpaces(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

// The inputs a pattern names: a comma list of literal paths, a wildcard over one folder, or one path.
std::vector<std::string> ExpandPattern(const std::string& pattern) {
  std::vector<std::string> out;
  if (pattern.empty()) return out;
  if (pattern.find(',') != std::string::npos) {
    size_t from = 0;
    while (from <= pattern.size()) {
      const size_t comma = std::min(pattern.find(',', from), pattern.size());
      const std::string piece = TrimSpaces(pattern.substr(from, comma - from));
      if (!piece.empty()) out.push_back(piece);
      from = comma + 1;
    }
    return out;
  }
  if (pattern.find_first_of("*?") == std::string::npos) return {pattern};
  const size_t slash = pattern.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
  const std::u16string mask = Utf8ToUtf16(slash == std::string::npos ? pattern : pattern.substr(slash + 1));
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !WildcardMatch(Utf8ToUtf16(name), mask)) continue;
    struct stat st {};
    if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(folder + name);
  }
  ::closedir(dir);
  return out;
}

struct Merger {
  Merger(const MergeOptions& o, MergeResult& result, Checkpoint c) : options(o), r(result), check(c) {}
  const MergeOptions& options;
  MergeResult& r;
  Checkpoint check;
  std::string delimiter;
  std::u16string delim16;
  OutputFile out;
  BufWriter writer;
  bool begun = false;

  ~Merger() {
    BufWriter_Free(&writer);
    if (begun) OutputFileAbort(out);
  }
  int Fail(int code, std::string message) {
    if (begun) OutputFileAbort(out);
    begun = false;
    r.exitCode = code;
    r.errorMessage = std::move(message);
    return code;
  }
  bool Begin() {
    if (!OutputFileBegin(out, options.outputPath)) return false;
    begun = true;
    return BufWriter_Init(&writer, out.fd, kBufferBytes) == 1;
  }
  void WriteRow(const std::u16string& row) {
    const std::string bytes = Utf16ToUtf8(row);
    BufWriter_WriteBytes(&writer, bytes);
    BufWriter_WriteCrLf(&writer);
    ++r.totalLines;
    r.totalBytes += int64_t(bytes.size()) + 2;
  }
  // Opens an input and reads its header line into `fields`; "" or the failure message.
  std::string OpenWithHeader(LineInput& in, const std::string& path, std::vector<std::u16string>& fields) {
    if (in.Open(path) != 0) return "Failed to open file: " + path;
    const char* line = nullptr;
    int64_t length = 0;
    const int got = in.Next(&line, &length);
    if (got < 0) return TooLongMessage(1, path);
    CsvSplitLine(got > 0 ? Utf8ToUtf16(std::string_view(line, size_t(length))) : std::u16string(), delim16, fields);
    return {};
  }

  int Raw(const std::vector<std::string>& inputs) {
    if (!Begin()) return Fail(1, "Failed to create output file: " + options.outputPath);
    std::vector<char> block(static_cast<size_t>(kBufferBytes));
    for (const std::string& path : inputs) {
      if (check.Canceled()) return check.canceled = true, 0;
      const int fd = Platform_Files::OpenRegularForRead(path);
      if (fd < 0) return Fail(1, "Failed to open file: " + path);
      // A file's UTF-8 mark is not data: the merged file carries none between two inputs.
      if (const int64_t mark = FileUtf8MarkLength(fd)) ::lseek(fd, off_t(mark), SEEK_SET);
      for (;;) {
        if (check.Canceled()) {
          ::close(fd);
          return check.canceled = true, 0;
        }
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          ::close(fd);
          return Fail(1, "Failed to read file: " + path);
        }
        if (n == 0) break;
        BufWriter_Write(&writer, block.data(), n);
        r.totalBytes += n;
        if (writer.error) break;
      }
      ::close(fd);
      if (writer.error) break;
    }
    return 0;
  }

  int Strict(const std::vector<std::string>& inputs) {
    std::vector<std::u16string> reference, fields;
    std::string headerBytes;
    for (size_t i = 0; i < inputs.size(); ++i) {
      LineInput in;
      const std::string failed = OpenWithHeader(in, inputs[i], i == 0 ? reference : fields);
      if (!failed.empty()) return Fail(1, failed);
      if (i == 0) continue;
      if (fields.size() != reference.size())
        return Fail(1, "Schema mismatch in file '" + inputs[i] + "': expected " + std::to_string(reference.size()) +
                           " columns, found " + std::to_string(fields.size()));
      for (size_t c = 0; c < fields.size(); ++c)
        if (HeaderKey(fields[c]) != HeaderKey(reference[c]))
          return Fail(1, "Schema mismatch in file '" + inputs[i] + "': column mismatch ('" + Utf16ToUtf8(fields[c]) +
                             "' vs expected '" + Utf16ToUtf8(reference[c]) + "')");
    }
    if (!Begin()) return Fail(1, "Failed to create output file: " + options.outputPath);
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (check.Canceled()) return check.canceled = true, 0;
      LineInput in;
      if (in.Open(inputs[i]) != 0) return Fail(1, "Failed to open file: " + inputs[i]);
      const char* line = nullptr;
      int64_t length = 0;
      int got = in.Next(&line, &length);
      if (i == 0 && got > 0) {  // the reference header, as written
        BufWriter_Write(&writer, line, length);
        BufWriter_WriteCrLf(&writer);
        ++r.totalLines;
        r.totalBytes += length + 2;
      } else if (i == 0) {
        WriteRow({});
      }
      while (got > 0 && (got = in.Next(&line, &length)) > 0) {
        BufWriter_Write(&writer, line, length);
        BufWriter_WriteCrLf(&writer);
        ++r.totalLines;
        r.totalBytes += length + 2;
        if (writer.error || check.Step(r.totalLines, r.totalBytes)) break;
      }
      if (got < 0) return Fail(1, TooLongMessage(in.lineNumber, inputs[i]));
      if (writer.error || check.canceled) break;
    }
    return 0;
  }

  int Union(const std::vector<std::string>& inputs) {
    std::vector<std::u16string> header, fields;
    std::vector<std::u16string> seen;  // lower-cased trimmed names, by union position
    for (const std::string& path : inputs) {
      LineInput in;
      const std::string failed = OpenWithHeader(in, path, fields);
      if (!failed.empty()) return Fail(1, failed);
      for (const std::u16string& f : fields) {
        const std::u16string name(TrimSpacesAndTabs(f));
        const std::u16string key = HeaderKey(name);
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
          seen.push_back(key);
          header.push_back(name);
        }
      }
    }
    if (!Begin()) return Fail(1, "Failed to create output file: " + options.outputPath);
    auto join = [&](const std::vector<std::u16string>& values) {
      std::u16string row;
      for (size_t i = 0; i < values.size(); ++i) {
        if (i) row += CsvDelimiterChar(delim16);
        AppendCsvQuotedField(row, values[i], CsvDelimiterChar(delim16));
      }
      return row;
    };
    WriteRow(join(header));
    std::vector<std::u16string> values(header.size());
    std::vector<size_t> position;
    for (const std::string& path : inputs) {
      if (check.Canceled()) return check.canceled = true, 0;
      LineInput in;
      const std::string failed = OpenWithHeader(in, path, fields);
      if (!failed.empty()) return Fail(1, failed);
      position.clear();
      for (const std::u16string& f : fields)
        position.push_back(size_t(std::find(seen.begin(), seen.end(), HeaderKey(f)) - seen.begin()));
      const char* line = nullptr;
      int64_t length = 0;
      int got = 0;
      while ((got = in.Next(&line, &length)) > 0) {
        const std::u16string text = Utf8ToUtf16(std::string_view(line, size_t(length)));
        for (std::u16string& v : values) v.clear();
        for (size_t c = 0; c < position.size(); ++c) {
          int64_t at = 0, len = 0, quoted = 0;
          if (CsvLocateField(text, delim16, int64_t(c), &at, &len, &quoted))
            values[position[c]] = CsvFieldText(text, at, len, quoted);
        }
        WriteRow(join(values));
        if (writer.error || check.Step(r.totalLines, r.totalBytes)) break;
      }
      if (got < 0) return Fail(1, TooLongMessage(in.lineNumber, path));
      if (writer.error || check.canceled) break;
    }
    return 0;
  }
};

}  // namespace

int MergeDatasets(const MergeOptions& options, DatasetProgress progress, const std::atomic<int64_t>* cancelFlag,
                  MergeResult* result, void* user) {
  const auto start = std::chrono::steady_clock::now();
  MergeResult local;
  MergeResult& r = result ? *result : local;
  r = MergeResult{};
  Merger m{options, r, Checkpoint{progress, cancelFlag, user}};
  if (options.outputPath.empty()) return m.Fail(2, "Missing required output option --out <file>");
  std::string mode = AsciiLowerBytes(options.schemaMode);
  if (mode.empty()) mode = "strict";
  if (mode != "strict" && mode != "union" && mode != "raw")
    return m.Fail(2, "Invalid schema mode: must be 'strict', 'union', or 'raw'");
  std::vector<std::string> inputs = options.inputList.empty() ? ExpandPattern(options.inputPattern) : options.inputList;
  // The output is never one of its own inputs (a wildcard over its folder matches it).
  std::erase_if(inputs, [&](const std::string& p) { return p == options.outputPath || SameFile(p, options.outputPath); });
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) return m.Fail(1, "No matching input files found for pattern");
  for (const std::string& path : inputs) {
    const std::string refusal = InputFileRefusal(path, "Input file not found: " + path);
    if (!refusal.empty()) return m.Fail(1, refusal);
  }
  const bool header = mode != "raw" && HasHeader(options.headerMode, options.outputPath);
  m.delimiter = Delimiter(options.delimiter, options.outputPath);
  m.delim16 = Utf8ToUtf16(m.delimiter);
  const int code = !header ? m.Raw(inputs) : mode == "union" ? m.Union(inputs) : m.Strict(inputs);
  if (code != 0) return code;
  if (m.check.canceled) {
    m.Fail(130, "Operation canceled by user");
    r.canceled = 1;
    r.totalLines = r.totalBytes = 0;
    r.elapsedMs = MsSince(start);
    return 130;
  }
  if (!BufWriter_Flush(&m.writer) || m.writer.error) return m.Fail(1, "Failed to write output file: " + options.outputPath);
  m.begun = false;
  if (!OutputFileCommit(m.out)) return m.Fail(1, "Failed to write output file: " + options.outputPath);
  r.success = 1;
  r.exitCode = 0;
  r.files = int64_t(inputs.size());
  r.elapsedMs = MsSince(start);
  return 0;
}
