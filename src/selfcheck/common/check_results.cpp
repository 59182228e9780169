// Shared check helpers; see check_results.h.
#include "selfcheck/common/check_results.h"

#include <cstdio>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "view/carets/word_motion.h"

// Turns the outcome of a check into report and failure text, and writes the fixture files that
// checks load. The word-motion helpers build a detail text and end in ReportTestResult, which
// touches the flag and the failure list only for a failed case, so one flag can run through a
// whole suite. The file writers report success only after the close, when the content has been
// handed over in full.
void ReportTestResult(std::string_view name, int64_t passed, std::string_view detail, int64_t* allPassed,
                      std::string* report, std::string* failures) {
  if (report) {
    report->append("test=").append(name).append(" status=").append(passed ? "PASS\r\n" : "FAIL\r\n");
  }
  if (passed) return;
  if (allPassed) *allPassed = 0;
  if (failures) failures->append(name).append(": ").append(detail.empty() ? std::string_view("failed") : detail).append("\r\n");
}

std::u16string EscapeForLogLine(std::u16string_view text, int64_t maxLength) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\r') out += u"\\r";
    else if (c == u'\n') out += u"\\n";
    else out.push_back(c);
  }
  // The limit counts escaped units, so a CR uses two of them. The dots come on top: "abcdef" with
  // limit 4 gives "abcd...", 7 units.
  const size_t limit = size_t(maxLength < 1 ? 1 : maxLength);
  if (out.size() > limit) {
    out.resize(limit);
    out += u"...";
  }
  return out;
}

void ReportWordStartCase(std::string_view motion, std::u16string_view text, int64_t position, int64_t answer,
                         int64_t expected, std::string_view name, int64_t* allPassed, std::string* report,
                         std::string* failures) {
  std::string detail;
  // The detail is built only for a mismatch, for example prev("ab cd",4)=3 expected=0.
  if (answer != expected) {
    detail = std::string(motion) + "(\"" + Utf16ToUtf8(text) + "\"," + std::to_string(position) +
             ")=" + std::to_string(answer) + " expected=" + std::to_string(expected);
  }
  ReportTestResult(name, answer == expected ? 1 : 0, detail, allPassed, report, failures);
}

void CheckPrevWordStart(std::u16string_view text, int64_t position, int64_t expected, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures) {
  const int64_t answer = FindPrevWordStart(text, position);
  ReportWordStartCase("prev", text, position, answer, expected, name, allPassed, report, failures);
}

std::string WriteBuildTestFile(std::string_view fileName, std::u16string_view content) {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return {};
  return WriteBuildTestFile(nullptr, cwd, fileName, content);
}

std::string WriteBuildTestFile(EditorSession* session, std::string_view baseFolder, std::string_view fileName,
                               std::u16string_view content) {
  const std::string path = std::string(baseFolder) + "/build/" + std::string(fileName);
  // O_CREAT makes the file but not the build folder, so a missing folder ends here with an empty
  // path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  const std::string bytes = Utf16ToUtf8(content);
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before any byte went out; the same rest is then tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure too, since repeating it could loop forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  // Close can still report a write error that was delayed, so its result decides as well.
  if (::close(fd) != 0) ok = false;
  if (!ok) return {};
  if (session) {
    session->path = path;
    TableState& t = TableModeOf(session);  // the JSON-grid badge cache
    t.jsonHintChecked = 0;
    t.jsonHintIsArrayOfObjects = 0;
    // No file has size -1, so the remembered size cannot match the new file.
    t.jsonHintFileSize = -1;
    t.jsonHintFileDate = 0;
  }
  return path;
}

bool WriteCheckFixture(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs after a short write too; it also flushes the buffer, so a
  // full disk may show only here.
  return std::fclose(f) == 0 && ok;
}
