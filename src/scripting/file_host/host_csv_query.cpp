// csv.query: the SQL bar's runner over the script's tab, its result file read back as an array
// of objects whose values are all strings (see file_host.h).
//
// The result file is mapped and turned into JSON text in one pass, copying whole runs of plain
// bytes. Every field's bytes reach the answer at least once, so a result file larger than
// kCsvQueryAnswerLimit is refused before it is read; past the limit the call gives up (a SELECT *
// over a huge file would otherwise end the program) and tells the user why on the status bar.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/text/text_utf.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/file_host/file_host.h"

namespace {

// Bytes that end an unquoted field or need an escape in a JSON string.
struct ByteClasses {
  bool special[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    special[int('"')] = special[int('\\')] = special[int(',')] = true;
  }
};
constexpr ByteClasses kBytes;

inline bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void AppendEscapedByte(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
      static const char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, sizeof escape);
    }
  }
}

// The bytes as the inside of a JSON string.
void AppendEscaped(std::string& out, std::string_view text) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!NeedsEscape(c)) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    AppendEscapedByte(out, c);
  }
  out.append(text.data() + run, text.size() - run);
}

// Fields of a CSV text with "," and double quotes (a quoted field may hold "," and line breaks,
// "" inside one is one quote), each handed over as JSON string text.
class ResultCsv {
 public:
  ResultCsv(const char* begin, const char* end) : p_(begin), end_(end) {}
  bool AtEnd() const { return p_ >= end_; }
  const char* Position() const { return p_; }
  // Steps over the line ends before a record; false at the end.
  bool SkipEmptyLines() {
    while (p_ < end_ && (*p_ == '\n' || *p_ == '\r')) ++p_;
    return p_ < end_;
  }
  // Appends the next field as a JSON string; answers false when it ended its record.
  bool Field(std::string& out) {
    out += '"';
    if (p_ < end_ && *p_ == '"') {
      ++p_;
      for (;;) {
        const char* quote = static_cast<const char*>(std::memchr(p_, '"', size_t(end_ - p_)));
        if (!quote) quote = end_;
        AppendEscaped(out, std::string_view(p_, size_t(quote - p_)));
        p_ = quote < end_ ? quote + 1 : end_;
        if (p_ < end_ && *p_ == '"') {
          out += "\\\"";
          ++p_;
          continue;
        }
        break;
      }
    }
    // The unquoted rest in one pass: plain runs are copied whole.
    const char* run = p_;
    while (p_ < end_) {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (!kBytes.special[c]) {
        ++p_;
        continue;
      }
      if (c == ',' || c == '\n' || c == '\r') break;
      out.append(run, size_t(p_ - run));
      AppendEscapedByte(out, c);
      run = ++p_;
    }
    out.append(run, size_t(p_ - run));
    out += '"';
    if (p_ < end_ && *p_ == ',') {
      ++p_;
      return true;
    }
    if (p_ < end_ && *p_ == '\r') ++p_;
    if (p_ < end_ && *p_ == '\n') ++p_;
    return false;
  }

 private:
  const char* p_;
  const char* end_;
};

// After the first row (of the header and it, `read` bytes): room for the whole answer as that row
// predicts it, within the limit, so the text is not copied again and again as it grows.
void ReserveForRows(std::string& out, size_t read, size_t total, int64_t limit) {
  if (read == 0) return;
  const double predicted = double(out.size()) * double(total) / double(read) * 1.05;
  out.reserve(size_t(std::min(predicted, double(limit) + 1)));
}

// The answer of a mapped result text; 0 when it grew past the limit.
int ResultTextToJson(const char* begin, const char* end, int64_t limit, std::string& out) {
  if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
  ResultCsv csv(begin, end);
  out = "[";
  if (!csv.SkipEmptyLines()) return out += "]", 1;
  std::vector<std::string> names;
  bool more = true;
  while (more) {
    names.emplace_back();
    more = csv.Field(names.back());
    names.back() += ':';
  }
  bool first = true;
  while (csv.SkipEmptyLines()) {
    out += first ? "{" : ",{";
    bool inRecord = true;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += ',';
      out += names[i];
      if (inRecord) inRecord = csv.Field(out);
      else out += "\"\"";
    }
    while (inRecord) {  // fields past the header's count are dropped
      std::string extra;
      inRecord = csv.Field(extra);
    }
    out += '}';
    if (int64_t(out.size()) > limit) return 0;
    if (first) ReserveForRows(out, size_t(csv.Position() - begin), size_t(end - begin), limit);
    first = false;
  }
  out += ']';
  return 1;
}

}  // namespace

int CsvResultFileToJson(const std::string& path, int64_t limit, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (st.st_size > limit) {
    ::close(fd);
    return 0;
  }
  if (st.st_size == 0) {
    ::close(fd);
    out = "[]";
    return 1;
  }
  void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return -1;
  ::madvise(map, size_t(st.st_size), MADV_SEQUENTIAL);
  const char* text = static_cast<const char*>(map);
  const int result = ResultTextToJson(text, text + st.st_size, limit, out);
  ::munmap(map, size_t(st.st_size));
  if (result == 0) {
    out.clear();
    out.shrink_to_fit();
  }
  return result;
}

const char* HostCsvQuery(void* host, const char* sql) {
  if (!host || !sql || !*sql) return EditorHost::AnswerUtf8("[]");
  std::u16string error, resultPath;
  const int ok = RunSqlOnSession(EditorHost::SessionOf(host), Utf8ToUtf16(sql), &error, nullptr, false, nullptr, 1024,
                                 &resultPath, nullptr, nullptr);
  if (!ok || resultPath.empty()) return EditorHost::AnswerUtf8("[]");
  const std::string path = Utf16ToUtf8(resultPath);
  std::string answer;
  const int read = CsvResultFileToJson(path, kCsvQueryAnswerLimit, answer);
  RemoveSqlResultFile(path);
  if (read == 0) EditorHostStatus(u"csv.query: the result is too large; add a LIMIT.");
  if (read != 1) return EditorHost::AnswerUtf8("[]");
  return EditorHost::AnswerUtf8(std::move(answer));
}
