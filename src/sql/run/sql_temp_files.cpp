// Temporary folders and source copies of the SQL runner; see sql_temp_files.h.
#include "sql/run/sql_temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/document/session/editor_session.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_tab_copy.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_open.h"
#include "platform/os/folders.h"

namespace {

// Read from the steady clock, so the number is not a time of day. It only varies the names below;
// the X's that mkdtemp and mkstemps fill in make them unique.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A write may take fewer bytes than asked, so each round goes on from `done`. A result of 0 counts
// as a failure, which keeps the loop from spinning; empty input succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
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
  // mkdtemp fills in the X's inside this string, so afterwards `pattern` is the path of the folder
  // it made.
  std::string pattern = base + "/" + prefix + FormatInt(NowMs()) + "_XXXXXX";
  if (!::mkdtemp(pattern.data())) return "";
  return pattern;
}

void RemoveSqlTempFolder(const std::string& folder) {
  if (folder.empty()) return;
  // With an error code remove_all reports a failure there instead of throwing; it is ignored, so a
  // folder may stay behind.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Deletes the whole folder holding the result, not just the file: /t/q_1/r.csv takes /t/q_1 with
// it. A path returned by MoveSqlResultOutOfFolder must not be passed here, as its parent is the
// shared temporary base.
void RemoveSqlResultFile(const std::string& resultPath) {
  if (resultPath.empty()) return;
  RemoveSqlTempFolder(std::filesystem::path(resultPath).parent_path().string());
}

std::string MoveSqlResultOutOfFolder(const std::string& resultPath) {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty() || resultPath.empty()) return "";
  std::string moved = base + "/qv_sql_res_" + FormatInt(NowMs()) + "_XXXXXX.csv";
  // The 4 is the length of ".csv", which follows the X's. The call creates an empty file, holding
  // the name until the rename replaces it.
  const int fd = ::mkstemps(moved.data(), 4);
  if (fd < 0) return "";
  ::close(fd);
  if (std::rename(resultPath.c_str(), moved.c_str()) != 0) {
    ::unlink(moved.c_str());
    return "";
  }
  // Only after the rename, since this removes the result's old folder with everything left in it.
  RemoveSqlResultFile(resultPath);
  return moved;
}

namespace {

// The line road (mapped large-file views): one document line at a time.
bool WriteLines(EditorSession* session, int fd) {
  constexpr size_t kFlushBytes = 1 << 20;
  std::string buffer;
  buffer.reserve(kFlushBytes + 4096);
  // A final empty line is the break after the last row, not a row of its own: written, the
  // engine would read it as one more row of NULLs.
  const char* newline = session->text.lineEndingKind == 2 ? "\r\n" : "\n";
  int64_t lines = GetSessionLineCount(session);
  // "a\nb\n" counts as three lines, the last empty, and two are written. A lone empty line stays
  // and gives one line break.
  if (lines > 1 && GetSessionLineLength(session, lines - 1) == 0) --lines;
  for (int64_t line = 0; line < lines; ++line) {
    AppendUtf16AsUtf8(buffer, GetSessionLine(session, line));
    buffer += newline;
    if (buffer.size() >= kFlushBytes) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
  }
  return buffer.empty() || WriteAll(fd, buffer);
}

// Opens the file, writes it with `write` and keeps it only when it holds something.
int WriteTempCsv(const std::string& path, const std::function<bool(int fd)>& write) {
  if (path.empty()) return 0;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Makes one missing level only; if that fails, the open below fails too and the answer is 0.
  if (!folder.empty() && !std::filesystem::exists(folder)) ::mkdir(folder.c_str(), 0700);
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const bool ok = write(fd);
  ::close(fd);
  struct stat st {};
  // A stopped or failed write leaves no partial file. An empty one is dropped as well, such as the
  // copy of a file holding nothing but the mark.
  if (!ok || ::stat(path.c_str(), &st) != 0 || st.st_size <= 0) {
    ::unlink(path.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

int SessionTextStoreIsTheDocument(EditorSession* session) {
  return session && !IsMappedLargeFile(session) && !session->largeFile.largeFileMode ? 1 : 0;
}

int WriteSessionToTempCsv(EditorSession* session, const std::string& path) {
  if (!session) return 0;
  const bool mappedView = !SessionTextStoreIsTheDocument(session);
  return WriteTempCsv(path, [&](int fd) { return mappedView ? WriteLines(session, fd) : WriteTextStoreCsv(session->text, fd); });
}

int WriteTextStoreToTempCsv(const Document_Core::PieceTable& text, const std::string& path,
                            const std::atomic<int>* stop) {
  return WriteTempCsv(path, [&](int fd) { return WriteTextStoreCsv(text, fd, stop); });
}

bool FileHasUtf8Mark(const std::string& path) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return false;
  const bool marked = FileUtf8MarkLength(fd) > 0;
  ::close(fd);
  return marked;
}

bool CopyFileWithoutUtf8Mark(const std::string& source, const std::string& target) {
  const int in = Platform_Files::OpenRegularForRead(source);
  if (in < 0) return false;
  const int ok = WriteTempCsv(target, [in](int out) {
    std::string block(size_t(1) << 20, '\0');
    // Reading starts just past the mark, and pread takes its offset from `at`, not from the
    // descriptor's position.
    for (off_t at = off_t(FileUtf8MarkLength(in));;) {
      const ssize_t got = ::pread(in, block.data(), block.size(), at);
      if (got < 0 && errno == EINTR) continue;
      // 0 is the end of the file and means success; a negative result makes WriteTempCsv delete
      // the target.
      if (got <= 0) return got == 0;
      if (!WriteAll(out, std::string_view(block.data(), size_t(got)))) return false;
      at += got;
    }
  });
  ::close(in);
  return ok != 0;
}

SqlMarklessSource::SqlMarklessSource(const std::string& source) : path(source) {
  if (!FileHasUtf8Mark(source)) return;  // the engine reads it as it is (or says why it cannot)
  // Stays empty unless the copy succeeds, so a failure never hands on the marked file.
  path.clear();
  folder = MakeSqlTempFolder("markless_");
  const std::string copy = folder + "/" + std::filesystem::path(source).filename().string();
  if (!folder.empty() && CopyFileWithoutUtf8Mark(source, copy)) path = copy;
}
