// csv.query: the SQL bar's runner over the script's tab, its result file read back as an array
// of objects whose values are all strings (see file_host.h).
//
// The result file is read in blocks and turned into JSON text as it goes, so memory holds the
// answer only; past kCsvQueryAnswerLimit the call gives up (a SELECT * over a huge file would
// otherwise end the program) and tells the user why on the status bar.
#include <cstdio>
#include <vector>

#include "core/text/text_utf.h"
#include "logtools/sqlrun/sql_run.h"
#include "logtools/sqlrun/sql_temp_files.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/file_host/file_host.h"

namespace {

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// Records of a CSV file with "," and double quotes (a quoted field may hold "," and line breaks,
// "" inside one is one quote), read in blocks.
class ResultCsvReader {
 public:
  explicit ResultCsvReader(FILE* file) : file_(file), buffer_(1 << 20) {}
  // The next record's fields; false at the end of the file.
  bool Next(std::vector<std::string>& fields, bool* emptyLine) {
    fields.clear();
    std::string field;
    bool quoted = false, any = false, wasQuoted = false;
    int c;
    while ((c = Get()) >= 0) {
      any = true;
      if (quoted) {
        if (c == '"') {
          if (Peek() == '"') Get(), field += '"';
          else quoted = false;
        } else {
          field += char(c);
        }
      } else if (c == '"') {
        quoted = wasQuoted = true;
      } else if (c == ',') {
        fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && Peek() == '\n') Get();
        break;
      } else {
        field += char(c);
      }
    }
    if (!any) return false;
    *emptyLine = fields.empty() && field.empty() && !wasQuoted;
    fields.push_back(std::move(field));
    return true;
  }

 private:
  bool Fill() {
    if (at_ < size_) return true;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    at_ = 0;
    return size_ > 0;
  }
  int Get() { return Fill() ? static_cast<unsigned char>(buffer_[at_++]) : -1; }
  int Peek() { return Fill() ? static_cast<unsigned char>(buffer_[at_]) : -1; }

  FILE* file_;
  std::vector<char> buffer_;
  size_t at_ = 0, size_ = 0;
};

}  // namespace

int CsvResultFileToJson(FILE* file, int64_t limit, std::string& out) {
  ResultCsvReader reader(file);
  std::vector<std::string> header, fields;
  bool empty = false;
  out = "[";
  if (!reader.Next(header, &empty)) return out += "]", 1;
  if (!header.empty() && header[0].compare(0, 3, "\xEF\xBB\xBF") == 0) header[0].erase(0, 3);
  std::vector<std::string> names;
  for (const std::string& name : header) {
    names.emplace_back();
    AppendJsonString(names.back(), name);
    names.back() += ':';
  }
  bool first = true;
  while (reader.Next(fields, &empty)) {
    if (empty) continue;
    out += first ? "{" : ",{";
    first = false;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += ',';
      out += names[i];
      if (i < fields.size()) AppendJsonString(out, fields[i]);
      else out += "\"\"";
    }
    out += '}';
    if (int64_t(out.size()) > limit) return 0;
  }
  out += ']';
  return 1;
}

const char* HostCsvQuery(void* host, const char* sql) {
  if (!host || !sql || !*sql) return EditorHost::AnswerUtf8("[]");
  std::u16string error, resultPath;
  const int ok = RunSqlOnSession(EditorHost::SessionOf(host), Utf8ToUtf16(sql), &error, nullptr, false, nullptr, 1024,
                                 &resultPath, nullptr, nullptr);
  if (!ok || resultPath.empty()) return EditorHost::AnswerUtf8("[]");
  const std::string path = Utf16ToUtf8(resultPath);
  std::string answer;
  bool fits = true;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    fits = CsvResultFileToJson(file, kCsvQueryAnswerLimit, answer) == 1;
    std::fclose(file);
  } else {
    answer = "[]";
  }
  RemoveSqlResultFile(path);
  if (!fits) {
    answer.clear();
    answer.shrink_to_fit();
    EditorHostStatus(u"csv.query: the result is too large; add a LIMIT.");
    return EditorHost::AnswerUtf8("[]");
  }
  return EditorHost::AnswerUtf8(std::move(answer));
}
