// Temporary folders and source copies of the SQL runner; see sql_temp_files.h.
#include "logtools/sqlrun/sql_temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/document/editor_session.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/file_calls.h"
#include "platform/os/folders.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Platform_Files::FileWrite(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string MakeSqlTempFolder(const std::string& prefix) {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return "";
  std::string pattern = base + "/" + prefix + FormatInt(NowMs()) + "_XXXXXX";
  if (!::mkdtemp(pattern.data())) return "";
  return pattern;
}

void RemoveSqlTempFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void RemoveSqlResultFile(const std::string& resultPath) {
  if (resultPath.empty()) return;
  RemoveSqlTempFolder(std::filesystem::path(resultPath).parent_path().string());
}

int WriteSessionToTempCsv(EditorSession* session, const std::string& path) {
  if (!session || path.empty()) return 0;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder)) ::mkdir(folder.c_str(), 0700);
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  // Line by line through one buffer: a big tab is never copied into one string.
  constexpr size_t kFlushBytes = 1 << 20;
  std::string buffer;
  buffer.reserve(kFlushBytes + 4096);
  bool ok = true;
  // A final empty line is the break after the last row, not a row of its own: written, the
  // engine would read it as one more row of NULLs.
  int64_t lines = GetSessionLineCount(session);
  if (lines > 1 && GetSessionLineLength(session, lines - 1) == 0) --lines;
  for (int64_t line = 0; ok && line < lines; ++line) {
    AppendUtf16AsUtf8(buffer, GetSessionLine(session, line));
    buffer += "\r\n";
    if (buffer.size() >= kFlushBytes) {
      ok = WriteAll(fd, buffer);
      buffer.clear();
    }
  }
  if (ok && !buffer.empty()) ok = WriteAll(fd, buffer);
  ::close(fd);
  struct stat st {};
  if (!ok || ::stat(path.c_str(), &st) != 0 || st.st_size <= 0) {
    ::unlink(path.c_str());
    return 0;
  }
  return 1;
}
