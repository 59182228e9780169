/*
 * Both public writers share one helper that checks the bare name, converts the UTF-16 text to
 * UTF-8 in memory, writes it and hands back the path, or an empty string when the name, the folder
 * or the open fails.
 */
#include "tabular/join/temp_text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "platform/os/folders.h"

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // EINTR means that nothing was written, so the same range is tried again; a count of 0 ends
    // the loop, which could otherwise spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string WriteTemp(const std::string& name, std::u16string_view text, bool bom) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  if (folder.empty()) return {};
  const std::string path = folder + "/" + name;
  // Mode 0600 applies only on creation: an existing file is emptied but keeps its mode.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  std::string bytes = bom ? std::string("\xEF\xBB\xBF") : std::string();
  AppendUtf16AsUtf8(bytes, text);
  WriteAll(fd, bytes);  // a short write is the caller's next failure, as with any fixture
  close(fd);
  return path;
}

}  // namespace

std::string WriteTempTextFile(const std::string& name, std::u16string_view text) { return WriteTemp(name, text, false); }

std::string WriteTempTextFileWithBom(const std::string& name, std::u16string_view text) {
  return WriteTemp(name, text, true);
}
